// `tJoiner`, the merge builder: a merged result (join_acc.h) built step by
// step from a first table, each further table linked to the current last
// table through a pair of fields (or a whole transfer path), access fields
// asked for by table and field name, and read access opened once. A table
// that takes part a second time is stood in for by a duplicate engine
// handle. The joiner owns every table it is given and the merged result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/db_const.h"
#include "engine/ks.h"
#include "lib/objects/sobject.h"

class tJoinResult;
class tTable;
class TAKsTable;

class tJoiner : public objlib::tSObject {
  KALO_CLASS(tJoiner, objlib::tSObject)
 public:
  // Takes `firstTable` over (nil raises a logged EError); it is freed when
  // the construction fails after that.
  explicit tJoiner(tTable* firstTable);
  // Frees the merged result and every table, then closes the duplicate
  // handles.
  ~tJoiner() override;

  // A table of the merge becomes the last table. Nil or a table whose
  // engine handle is not in the merge raises ESException; the last table
  // stays.
  void SetLastTable(tTable* table);
  void ResetLastTable();
  tTable* LastTable() const { return last_; }
  tTable* FirstTable() const { return first_; }
  // The merged result, made from the first table's selection on first need.
  tJoinResult* JoinResult();

  // Adds `table` (taken over) linked from `lastField` of the last table to
  // `tableField` of `table`; it becomes the last table. With `replace` the
  // last table leaves the merge and is freed (not while it is the first).
  // Nil, or a call after OpenAccess, raises a logged EError; a failed step
  // leaves the merge as it was.
  void AddTable(tTable* table, const std::string& lastField, const std::string& tableField);
  void AddTableEx(tTable* table, const std::string& lastField, const std::string& tableField,
                  bool replace);
  // The same with a new table object of that name from the first table's
  // database.
  void AddTableByName(const std::string& tableName, const std::string& lastField,
                      const std::string& tableField, bool replace);
  // Adds tables 2..N of a transfer path in order, each linked from the
  // previous one's leaving field to its own arriving field; `lastTable`
  // (when given) stands for the path's last table. Later steps replace with
  // `replace`. Paths of fewer than two tables raise a logged EError.
  void AddTransInfo(const tTransferInfo* path);
  void AddTransInfoEx(const tTransferInfo* path, tTable* lastTable, bool replace);
  // Asks for an access field; OpenAccess writes its position (-1 when the
  // handle is not in the merge) to `position` when given.
  void AddField(int16_t* position, tKsTable handle, const std::string& fieldName);
  // Turns the requests into access fields once, opens access with a window
  // of 32768 bytes; without a merged result raises a logged EError.
  void OpenAccess();
  bool Built() const { return built_; }
  // Passed to every engine join and link.
  int16_t Mode = 0;

 private:
  struct Request {
    int16_t* Position;
    tKsTable Handle;
    std::string FieldName;
  };
  TAKsTable* InMerge(tKsTable handle) const;
  bool IsDuplicate(tTable* table) const;
  // Takes a table out of the merge and frees it (closing a duplicate's
  // handle).
  void Drop(tTable* table);

  tJoinResult* merged_ = nullptr;
  tTable* first_ = nullptr;
  tTable* last_ = nullptr;
  std::vector<tTable*> tables_;
  std::vector<tTable*> duplicates_;
  std::vector<Request> requests_;
  bool built_ = false;
};
