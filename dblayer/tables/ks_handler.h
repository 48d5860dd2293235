// `TKsHandler`: the table handler of an engine table. It opens the table
// with the description's passwords and open mode, refuses a table whose
// files differ from the description, makes the table objects over result
// sets (owning them), reads records by unique key through its key cache,
// combines selections and counts the table's records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/tables/database_base.h"
#include "dblayer/tables/key_cache.h"
#include "engine/ks.h"
#include "platform/rtl/object.h"

class TAKsTable;

// The engine-bound handler's base: the engine table handle, the result a
// table object is being made over, and the field of the last key list.
class TKsHandler1 : public tAHandler {
  KALO_CLASS(TKsHandler1, tAHandler)
 public:
  using tAHandler::tAHandler;
  tKsTable GetHandle() override { return handle_; }
  // A table object over `result` (taken from the holder, which is left nil):
  // owned by the table object, or freed when none is made.
  virtual tTable* GetTablePrimitive(tKsResult& result) {
    ksClearResults(result);
    return nullptr;
  }
  int16_t KeyListField = 0;
  // Puts `handle` in place of the engine handle and answers the old one, so
  // that table objects can be made over a duplicate handle.
  tKsTable SwapHandle(tKsTable handle) {
    tKsTable old = handle_;
    handle_ = handle;
    return old;
  }
  // The result a table object is being made over (or a join is being
  // installed from); nil otherwise.
  tKsResult PendingResult() const { return pending_; }

 protected:
  tKsResult pending_ = nullptr;
  tKsTable handle_ = nullptr;
};

class TKsHandler : public TKsHandler1 {
  KALO_CLASS(TKsHandler, TKsHandler1)
 public:
  // Opens the engine table of `table` (see the .cpp); a table whose files
  // differ from the description raises EError naming it.
  explicit TKsHandler(TSubSchema* table);
  // Frees the table objects, then closes the engine table.
  ~TKsHandler() override;

  int32_t DataCount() override;
  tIARecord* CreateRec() override;
  tTable* GetTable() override;
  tTable* GetNotVirtTable() override;
  tTable* InitTable(tIARecord* record) override;
  tTable* GetTablePrimitive(tKsResult& result) override;
  tTable* GetEmptyTable();

  // New table objects over a op b, and over the complement of a.
  tTable* TabFromLogicOper(lOperation operation, TAKsTable* a, TAKsTable* b);
  tTable* AndTable(TAKsTable* a, TAKsTable* b) { return TabFromLogicOper(opAnd, a, b); }
  tTable* OrTable(TAKsTable* a, TAKsTable* b) { return TabFromLogicOper(opOr, a, b); }
  tTable* NotTable(TAKsTable* a);

  // The record whose unique key `field` holds `key`, as of `within`'s
  // snapshot (nil: now), read through the key cache into `buffer` (3-byte
  // record number, then the record; may be nil; its bytes say nothing when
  // no record is found). Text keys shorter than the field count as
  // blank-padded. The record number, 0 for none, or a negative engine
  // status.
  int32_t GetFromKey(int16_t field, const void* key, void* buffer, tKsResult within);
  tRecKeyCache& KeyCache() { return *cache_; }

  // Joins all records of table `subName` into `table` (one of this
  // handler's, with a record of its own only) physically: its rows become
  // the pairs of its records and the sub-table's records whose `fieldName`
  // and `subFieldName` values are equal, its record the compound of both
  // (the own fields first). `joinMode` takes the engine's join flags, the
  // table being the left side (kJoinKeepLeft keeps its records without a
  // partner). The table's selection stays as its relation result. Returns
  // the merged sub-table, owned by `table`. Refused: a foreign table
  // (EDBException 16), a compound record (EError), missing fields
  // (EDBException 15); on failure the table is as it was.
  tTable* TabSubJoin(tTable* table, const std::string& fieldName, const std::string& subFieldName,
                     const std::string& subName, int16_t joinMode);
  tTable* fnKsMergePrimitive(tTable* table, const std::string& fieldName,
                             const std::string& subName, const std::string& subFieldName) {
    return TabSubJoin(table, fieldName, subFieldName, subName, 0);
  }
  // Through the sub-table's field of the same own name (10 characters) as
  // the table's field.
  tTable* fnKsMerge(tTable* table, const std::string& fieldName, const std::string& subName);
  // The engine record's length (without its 3-byte number).
  int32_t RecordLength() const { return recordLength_; }
  // Offset and length of `field` in an engine record buffer (the offset
  // counts the 3-byte record number ahead of the record); false for a
  // field the record does not hold.
  bool FieldPlace(int16_t field, size_t& offset, size_t& length);

 private:
  void Open();
  void CheckStructure();

  // The one field of a key list's record: the handler's key-list field.
  bool AddVerField(class tRecord* record);

  Owned<tRecKeyCache> cache_;
  int32_t recordLength_ = 0;
  // Work areas of GetFromKey, kept between calls (one thread).
  std::vector<char> keyArea_;
  std::vector<char> recordArea_;
  tElementArray elements_;  // the engine table's, read at open
};

// The engine-bound handler of an object's table and its key cache; nil
// otherwise.
tRecKeyCache* GetRecKeyCache(TObject* obj);
