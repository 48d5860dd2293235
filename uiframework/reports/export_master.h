// The master of the registered export targets: the units that provide
// targets register a creator at start (the file and clipboard targets
// first, then the page printer); the master, made on first use, offers
// them to the user in a pop-up menu and answers the one chosen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uiframework/reports/export_targets.h"

// Application event: may targets be offered at all (data: bool, preset
// true)?
inline constexpr std::string_view kEvExportAllowed = "H3UZDAR4H";
// Application event: may this target be offered for this object?
inline constexpr std::string_view kEvExportTargetAllowed = "8W2DXVHHD";
struct TEvent_ExportTargetAllowed {
  tExport* Target = nullptr;
  TObject* Object = nullptr;
  bool Refused = false;
};

class tExpMaster;
using TExportCreator = void (*)(tExpMaster* Master);

// The pop-up menu: captions in order (a caption beginning "-" stands
// between separator lines without its "-"); answers the index clicked, -1
// for none. Set by the visual layer; unset, nothing is chosen.
using TExportMenuProc = std::function<int(const std::vector<std::string>& Captions)>;
extern TExportMenuProc ExportMenuProc;

class tExpMaster : public TObject {
  KALO_CLASS(tExpMaster, TObject)
 public:
  // Takes Target (owned) as the next target.
  void Insert(tExport* Target) { targets_.emplace_back(Target); }
  int Count() const { return static_cast<int>(targets_.size()); }
  tExport* Target(int Index) const { return targets_.at(static_cast<size_t>(Index)).get(); }
  // The target the user picks for Object, or nil (none allowed, nothing
  // picked).
  virtual tExport* GetImportObj(TObject* Object);

 private:
  std::vector<Owned<tExport>> targets_;
};

// Adds a creator (once per creator); the master, when it exists already,
// gets its targets at once.
void RegisterExportCreator(TExportCreator Creator);
// The master, made on first use with every registered creator's targets.
tExpMaster* GetExpMaster();
// Frees the master (the library's end).
void FreeExpMaster();
// The file and clipboard targets.
void CreateStandardExports(tExpMaster* Master);
