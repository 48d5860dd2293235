// Record identifiers bound to stations, switched on per connection by the
// database feature "AEJUNPHNI". Keys of such tables carry the network
// address of the station that made the record above a counter, so that
// stations sharing one database never make the same key.
//
// While the feature lives on a TMeridDB_Connection two objects serve it and
// are freed with it:
//   tdbh_KeyWithId  handles "4NT2OZY20" on the connection: an insert into a
//                   table with an identifier key gets a new key of this
//                   station (and the table's automatic keys their next
//                   values) inside an inner transaction;
//   thIsKeyWithID   answers "CGTM9BI82" (is the main key an identifier) and
//                   "I6EFXSQDI" (the key fields of the rights link tables).
// SetupKeyWithIdHandlers installs the application handler of "RGAQGC66"
// that creates them (counted: the first install and the last removal work).
#pragma once

#include <string>

#include "core/bus/event.h"
#include "core/bus/sbase_class.h"

class TMeridDB_Connection;
class TDBFeature;

inline constexpr char kFeatureKeyWithId[] = "AEJUNPHNI";

// Serves the feature's connection and frees itself with the feature.
class TKeyWithIdServant : public TSBaseClass {
  KALO_CLASS(TKeyWithIdServant, TSBaseClass)
 public:
  TKeyWithIdServant(TMeridDB_Connection* Connection, TDBFeature* Feature);
  ~TKeyWithIdServant() override;

 protected:
  TMeridDB_Connection* connection_;

 private:
  TDBFeature* feature_;
};

class tdbh_KeyWithId : public TKeyWithIdServant {
  KALO_CLASS(tdbh_KeyWithId, TKeyWithIdServant)
 public:
  tdbh_KeyWithId(TMeridDB_Connection* Connection, TDBFeature* Feature);
  ~tdbh_KeyWithId() override;

 private:
  void hnd_DataChange(TComEvent& event);
};

class thIsKeyWithID : public TKeyWithIdServant {
  KALO_CLASS(thIsKeyWithID, TKeyWithIdServant)
 public:
  thIsKeyWithID(TMeridDB_Connection* Connection, TDBFeature* Feature);
  ~thIsKeyWithID() override;

 private:
  void hnd_IsMainKeyWithID(TComEvent& event);
  void hnd_IsKeyWithID(TComEvent& event);
};

// Whether the table's main key is a record identifier on the connection's
// database (the answer of thIsKeyWithID).
bool IsMainKeyAnIdentifier(TMeridDB_Connection* Connection, const std::string& TableName);

void SetupKeyWithIdHandlers(bool Install);
