// Helpers of the protocol of exports: a context (connection and owner)
// that an owner object carries for the exports made from it, and the
// exported text kept with an export. Each answers its event on the object
// it is attached to and dies with that object.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class tExport;

// On the owner: answered by its protocol context with itself.
inline constexpr std::string_view kEvFindProtocolContext = "IJX336RGE";
// On an export: answered by its exported data with itself.
inline constexpr std::string_view kEvFindExportedData = "E7ZAQ9REM";

class tAProtocolContext : public TSBaseClass {
  KALO_CLASS(tAProtocolContext, TSBaseClass)
 public:
  // Attaches itself to Owner (it goes when Owner goes).
  tAProtocolContext(TCustomConnection* Connection, TSBaseClass* Owner);
  ~tAProtocolContext() override;
  TCustomConnection* Connection;
  TSBaseClass* Owner;

 private:
  void hnd_Find(TComEvent& event);
};

class tExportedData : public TSBaseClass {
  KALO_CLASS(tExportedData, TSBaseClass)
 public:
  // Attaches itself to Export (it goes when the export goes).
  tExportedData(tExport* Export, std::string Text);
  ~tExportedData() override;
  std::string Text;

 private:
  void hnd_Find(TComEvent& event);
  TSBaseClass* export_;
};

// The context Object carries, or nil.
tAProtocolContext* FindProtocolContext(TSBaseClass* Object);
// The exported data of Export, or nil.
tExportedData* FindExportedData(tExport* Export);

// The protocoler of exports: a program that keeps a protocol of what was
// exported supplies one; this library has none and nothing here calls the
// functions below.
class tAbsExportProtocoler : public TSBaseClass {
  KALO_CLASS(tAbsExportProtocoler, TSBaseClass)
 public:
  // Whether another export holds it.
  virtual bool Locked() = 0;
  virtual void Unlock() = 0;
};

// On the object, then (its default) on the application list as
// kEvAppNeedProtocolExport: should this export be protocolled?
inline constexpr std::string_view kEvNeedProtocolExport = "41MC0UPDT";
inline constexpr std::string_view kEvAppNeedProtocolExport = "4EDQ717NL";
struct TEvent_NeedProtocolExport {
  TObject* Object = nullptr;
  tExport* Target = nullptr;
  bool Result = true;
};
// On the object, then on the application list: the object's protocoler.
inline constexpr std::string_view kEvGetExportProtocoler = "655T365KH";
inline constexpr std::string_view kEvAppGetExportProtocoler = "6HX79CNU9";
struct TEvent_GetExportProtocoler {
  TObject* Object = nullptr;
  tAbsExportProtocoler* Result = nullptr;
};
// On an export: the protocoler attached to it (data: tAbsExportProtocoler**).
inline constexpr std::string_view kEvFindExportProtocoler = "C4Y57H45D";
// On the object before Source's data are pasted into it.
inline constexpr std::string_view kEvClipBeforePaste = "I8Y06F681";
struct TEvent_ClipBeforePaste {
  TObject* Object = nullptr;
  TObject* Source = nullptr;
};

// True unless a handler answers that Target's export of Object needs no
// protocol.
bool NeedProtocolExport(TSBaseClass* Object, tExport* Target);
// Object's protocoler; one that is locked is unlocked and nil answered.
tAbsExportProtocoler* GetExportProtocoler(TSBaseClass* Object);
// The protocoler attached to Target, or nil.
tAbsExportProtocoler* FindExportProtocoler(tExport* Target);
void ClipBeforePaste(TSBaseClass* Object, TObject* Source);
// Unlocks Protocoler (nil: nothing).
void UnlockExportProtocoler(tAbsExportProtocoler* Protocoler);
