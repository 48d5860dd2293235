// `tFDKSBuilder`: the data of one report node over the engine's database.
// The report executor knows nothing of tables: it sends its node's run-time
// item events (uiframework/reports/rwf_events.h), and the builder attached
// to the item answers them. The node's table, link chain and stored request
// become a root request whose limit reads the chief node's current record;
// its result fills the node's table object, read record by record.
//
// A node linked to its chief through a unique key of its own table, with no
// request and no outside set, is read in single-record mode: one key search
// in place of a selection. When that key is a whole number and the chief's
// records are many against the table's, the table is read whole once in
// the run and the records are found in memory (tKeyRecords).
//
// The builder frees itself when its item goes ("9XPB7LCKW").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "dbui/rwfexec/key_records.h"
#include "lib/objects/sobject.h"

class TComEvent;
class TKsHandler;
class TMeridDB_Connection;
class TObject;
class tFDItem;
class tFDItemDS;
class tMAB;
class tRWFExec;
class tTabSelect;

// Provider events on a node's run-time item, beside the report layer's.
//
// The node's records as a relation: Node is asked on behalf of Asker (Node
// itself for its own set). Answer is the caller's to free unless Keep is
// set. RequestSlot receives a root request when the answer is one's result.
inline constexpr std::string_view kEvNodeSet = "5CPHPM44J";
struct tEvent_NodeSet {
  tFDItemDS* Node = nullptr;
  tFDItemDS* Asker = nullptr;
  TObject* RequestSlot = nullptr;
  bool Keep = false;
  tMAB* Answer = nullptr;
};
// Order the node's table (data: tEvent_NodeOrder). Table is the builder's
// table object while the event runs.
inline constexpr std::string_view kEvNodeOrder = "5PGVVSMEB";
struct tEvent_NodeOrder {
  tFDItemDS* Node = nullptr;
  tTabSelect* Table = nullptr;
};

inline constexpr char _SNoChiefRecord[] =
    "Не удалось найти ведущую запись.\rУзел \"%s\", поле связи \"%s\". ";
inline constexpr char _SSubordinateNotSupported[] =
    "Уточнение подчинённой выборки. Операция не поддерживается. Операция: \"%s\".";

// Asks Node's builders for Node's set on behalf of Asker (kEvNodeSet).
tEvent_NodeSet RequestNodeSet(tFDItemDS* Node, tFDItemDS* Asker);
// Frees an answer of RequestNodeSet unless it is kept by its giver.
void ReleaseNodeSet(tEvent_NodeSet& Set);

class tFDKSBuilder : public objlib::tSObject {
  KALO_CLASS(tFDKSBuilder, objlib::tSObject)
 public:
  // Attaches to Item's events; Exec holds the switch that waives the
  // access-category filtering (its Flag).
  tFDKSBuilder(tFDItemDS* Item, tRWFExec* Exec, TMeridDB_Connection* Connection);
  ~tFDKSBuilder() override;

  bool SingleRecord() const { return single_; }
  int32_t RecordNumber() const { return recNo_; }
  tTabSelect* Table() const { return table_; }

 private:
  bool Waive() const;
  void hnd_Prepare(TComEvent& event);
  void hnd_Build(TComEvent& event);
  void hnd_Scan(TComEvent& event);
  void hnd_Count(TComEvent& event);
  void hnd_RowId(TComEvent& event);
  void hnd_Aggregate(TComEvent& event);
  void hnd_FieldAddr(TComEvent& event);
  void hnd_Set(TComEvent& event);
  void hnd_Order(TComEvent& event);
  void hnd_Free(TComEvent& event);
  void hnd_ItemGone(TComEvent& event);
  // The answers of kEvNodeSet.
  void OwnSet(tEvent_NodeSet& data);
  void SetForOther(tEvent_NodeSet& data);
  // The chain walk from the chief's set down to this node's table.
  tMAB* ChainWalk(tMAB* chiefSet);
  // A request over the chief's value set (outside sets and nodes without
  // own source), made in the data's request slot.
  void RequestPath(tEvent_NodeSet& data, TObject* valueSet, bool keep);
  // The step relation of entry i (from 1).
  tMAB* StepRelation(int i);
  // Narrows Child (linked by its field A of entry 2) to the records below
  // Parent's records.
  void SubordinateSelect(tMAB* child, tMAB* parent);
  // Kinds 15 and 16: `child` keeps the records whose link code lies in the
  // branch of a link code of `parent`; an empty parent set empties it.
  void SubordinateByCode(tMAB* child, tMAB* parent);
  void SetBusy(bool install);
  // Single-record mode: the record whose key holds `value` into the table
  // object's buffer (zeroed for none), through the records kept for the
  // run when reading them whole pays; its number or 0.
  int32_t ReadByKey(const void* value);
  // Whether this run's reads by key are better served by reading the table
  // whole (loads it when so).
  bool KeepRecords();

  tFDItemDS* item_;
  tRWFExec* exec_;
  TMeridDB_Connection* connection_;
  bool single_ = false;
  bool hasRecord_ = false;
  std::string paramName_;
  // Single-record mode: the chief node and field paramName_ names, found
  // when the node prepares (nil when the name is not a chief's field).
  tFDItem* linkNode_ = nullptr;
  int linkField_ = 0;
  int32_t recNo_ = 0;
  tTabSelect* table_ = nullptr;  // owned (through tableOwned_)
  tTabSelect* tableOwned_ = nullptr;
  bool tableLooked_ = false;
  TKsHandler* handler_ = nullptr;  // the table's, its table object's maker
  // Single-record mode's records of the run (exec_'s RunSerial keyRun_);
  // whether the key suits them (-1 not yet known, 0 no, 1 yes), the reads
  // by key made in the run, its chief's record count at the first and the
  // table's record count (-1 not yet known).
  tKeyRecords keyRecords_;
  uint64_t keyRun_ = 0;
  int keySuits_ = -1;
  int64_t keyReads_ = 0;
  int64_t keyChiefCount_ = -1;
  int64_t keyTableCount_ = -1;
  tMAB* resultSet_ = nullptr;  // owned
  tMAB* source_ = nullptr;     // owned
  TObject* root_ = nullptr;    // owned root request
};
