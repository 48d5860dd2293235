// `tTabSelect`: the table object that every engine-bound handler makes for
// ordinary tables. On top of the selection table it reads records by unique
// key through the handler's key cache, deletes through the database's
// delete event with the referential checks of a cascading delete, fills
// automatic keys, copies selections and decides whether an add refused for
// a duplicate key is repeated.
//
// Cascading deletes keep the (table, record) pairs under deletion for the
// whole cascade: a record met again through a cycle of references is
// skipped, and a chain deeper than kMaxCascadeDepth is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dblayer/tables/tab_select1.h"

class tSimTable;

// Delete records (sent to the table's database; data: tEvent_DeleteRecords).
// Without a handler that takes it, the table deletes them itself.
inline constexpr std::string_view kEvDeleteRecords = "B6HTYPHXV";
class tTabSelect;
struct tEvent_DeleteRecords {
  tTabSelect* Table = nullptr;
  int32_t RecNo = 0;  // below 1: the whole selection
};
// A table's data is about to change (sent to the main database; data: the
// table's name).
inline constexpr std::string_view kEvTableChanged = "7IOCC5L0I";
struct tEvent_TableChanged {
  std::string Name;
};

inline constexpr int kMaxCascadeDepth = 64;

// A deletion refused because other records refer to the record.
class EDelLinkedRecord : public EError {
  KALO_EXCEPTION(EDelLinkedRecord, EError)
 public:
  EDelLinkedRecord(const std::string& message, tTable* copy, int32_t recNo, int16_t mainField);
  // A copy of the table positioned on the record (nil when none was made).
  tTable* Table() const { return copy_.get(); }
  int32_t RecNo() const { return recNo_; }
  int16_t MainField() const { return mainField_; }

 private:
  std::shared_ptr<tTable> copy_;
  int32_t recNo_;
  int16_t mainField_;
};

// The repeat policy of a refused add: (active) -> repeat. With active false
// the policy ends its waiting. Both answer false at load.
using TRepAddSimProc = bool (*)(bool active);
using TRepUserAddProc = bool (*)();
bool WithOutRepAddSim(bool active);
bool WithOutRepUserAdd();
extern TRepAddSimProc RepAddSimProc;
extern TRepUserAddProc RepUserAddProc;

class tTabSelect : public TTabSelect1 {
  KALO_CLASS(tTabSelect, TTabSelect1)
 public:
  // With its restriction master.
  tTabSelect(tIARecord* record, tKsTable handle);
  ~tTabSelect() override;

  // The record whose unique key `field` holds `key`, read into the buffer:
  // its number, or 0 (the buffer zeroed).
  int32_t GetFromKey(int16_t field, const void* key) override;
  bool ExistsKey(int16_t field, const void* key);
  // GetFromKey, then the record's position (a result below 1 as it is).
  int32_t GetKeySel(int16_t field, const void* key) override;

  // Deletes the record at `position` (below 1: RaiseBadNumForDel).
  void DeleteDomain(int32_t position) override;
  // Deletes record `recNo` (below 1: the whole selection) through the
  // database's delete event.
  void AbsDeleteRec(int32_t recNo);
  virtual void DoAbsDeleteRec(int32_t recNo);
  // The referring records: refused (EDelLinkedRecord) unless the table's
  // total flag is set, else deleted or their reference cleared.
  virtual void CascadingDelete(int32_t recNo);

  uint16_t TableFlag() override;
  // A joined table orders the parts of its compound record after the tables
  // of the join result being installed (named by their handlers).
  void Reorganize() override;
  TTabSelect1* CopyTable() override;
  // A full copy (both results, sort keys, merges, view); a row within the
  // selection keeps only the rows up to it.
  tTabSelect* CopyTableFull(int32_t row);
  bool RepAddSim(const Exception* error, tSimTable* image, bool active) override;
  // Remembers each link value's record while the engine table's committed
  // state and this selection's result stay the same, so that a scroll
  // reads a joined record once per value and not once per row.
  int32_t ReadJoined(int16_t field, const void* key, size_t length) override;

 private:
  // What the remembered joined records were read under.
  struct tJoinedStamp {
    int32_t Perm = 0, Added = 0, Changed = 0, Deleted = 0, Surrogate = 0;
    tKsResult Result = nullptr;
    uint64_t ResultChanges = 0;
    bool operator==(const tJoinedStamp&) const = default;
  };
  struct tJoinedRead {
    int32_t RecNo = 0;
    std::vector<char> Row;
  };
  // False where the state cannot be told (no engine handle, or the table
  // inside a transaction, whose writes a rollback may take away).
  bool JoinedStamp(tJoinedStamp& stamp);

  // The engine record (number and record) read by key, kept between reads.
  std::vector<char> keyRead_;
  std::unordered_map<std::string, tJoinedRead> joinedReads_;
  tJoinedStamp joinedStamp_;
};

// Gives the automatically assigned unique key fields of `record` the value
// after the table's largest (1 for an empty table); a field whose value
// would overflow stops the routine. `skip` names a field left alone.
void SetAutoKey(tTabSelect* table, tIARecord* record, const std::string& skip);
