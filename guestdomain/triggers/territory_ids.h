// Identifiers for the state registration system: every new record of a
// guest-domain table gets its own in "ТеррИд" (a registration also in
// "ДППТеррИд" and "МКТеррИд") before it is first written, whoever writes it.
// An identifier is a new GUID's 32 hexadecimal digits in upper case.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TDBFeature;
class TDataSet;

inline constexpr char kFldTerritoryId[] = "ТеррИд";
inline constexpr char kFldStayTerritoryId[] = "ДППТеррИд";
inline constexpr char kFldMigrationCardTerritoryId[] = "МКТеррИд";

// A new identifier. Contract: the GUID was made and has 32 digits.
std::string NewTerritoryId();

// The table trigger of one table: on an insert, DoBeforeInsert fills the
// identifiers before the record is flushed. Registered on the trigger
// container of the feature's connection (contract: it has one); frees
// itself with the feature.
class TTerritoryIdHandler : public TSBaseClass {
  KALO_CLASS(TTerritoryIdHandler, TSBaseClass)
 public:
  TTerritoryIdHandler(TDBFeature* Feature, const std::string& TableName);

 protected:
  // "ТеррИд" gets a new identifier.
  virtual void DoBeforeInsert(TDataSet* DataSet);

 private:
  void hnd_Trigger(TComEvent& event);
};

// Registrations: also "ДППТеррИд" and "МКТеррИд", each its own.
class TTerritoryIdHandler_Registry : public TTerritoryIdHandler {
  KALO_CLASS(TTerritoryIdHandler_Registry, TTerritoryIdHandler)
 public:
  using TTerritoryIdHandler::TTerritoryIdHandler;

 protected:
  void DoBeforeInsert(TDataSet* DataSet) override;
};
