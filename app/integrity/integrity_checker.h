// `TIntegrityChecker`: one run of the integrity check. The user picks the
// checks; the run takes the database for itself (the engine's exclusive
// mode, idle processing off), executes the chosen checks in order with the
// progress window, appends everything to the protocol "SFCHECK.LOG" in the
// program folder and opens the protocol where the run began. However the
// run ends, the engine is back in shared mode, idle processing is on again
// and the protocol is closed with its last line.
#pragma once

#include <string>
#include <vector>

#include "app/integrity/integrity_items.h"
#include "platform/rtl/date_time.h"

class TCustomConnection;
class tASubd;
class tProgress;

inline constexpr char kIntegrityLogName[] = "SFCHECK.LOG";
inline constexpr int kIntegrityLogWidth = 79;

// What the run needs of the program around it; the defaults are the
// program's own, tests replace single entries.
struct TIntegrityRunServices {
  // The selection dialog: sets each item's chosen flag; false for Cancel.
  bool (*SelectItems)(std::vector<TAbstractIntegrityCheckItem*>& Items);
  // The progress window over the chosen items; its progress object (the
  // caller's) or nil.
  Owned<tProgress> (*ShowProgress)(std::vector<TAbstractIntegrityCheckItem*>& Items);
  void (*EnterExclusiveMode)();
  void (*ReturnToSharedMode)();
  // Opens the protocol at Position once the interface is idle.
  void (*OpenLog)(const std::string& Path, int64_t Position);
  TDateTime (*Clock)();
};
extern TIntegrityRunServices IntegrityRunServices;

class TIntegrityChecker : public TObject {
  KALO_CLASS(TIntegrityChecker, TObject)
 public:
  // Connection must outlive the checker; Title may not be empty when the
  // run gets to its header.
  TIntegrityChecker(TCustomConnection* Connection, const std::string& Title,
                    const TAbstractIntegrityCheckArray& ItemClasses);
  ~TIntegrityChecker() override;
  TIntegrityChecker(const TIntegrityChecker&) = delete;
  TIntegrityChecker& operator=(const TIntegrityChecker&) = delete;

  // The whole run; a descriptions check that raised passes its exception
  // on after the protocol was closed and the engine reinstalled shared.
  void Run();
  // The items of the last run (owned by the checker).
  const std::vector<TAbstractIntegrityCheckItem*>& Items() const { return items_; }

 private:
  void MakeItems();
  void FreeItems();
  void WriteHeader();
  void ExecuteItems(tASubd* Database);

  TCustomConnection* connection_;
  std::string title_;
  TAbstractIntegrityCheckArray classes_;
  std::vector<TAbstractIntegrityCheckItem*> items_;
};
