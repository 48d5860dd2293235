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
