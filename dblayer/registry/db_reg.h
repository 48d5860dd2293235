// The typed registry (core/registry/reg_def.h) kept in a table of a project
// database: every row is one element, values live in the table's binary
// data. A table fit for it (IsRegSubSchema) has binary data, a main key and
// the fields "Id" (LongInt, unique, given by the table's auto key),
// "ParentId" (LongInt, 0 for the root's elements), "Name" (ASCII, trimmed
// when read) and "TypeCode" (Byte, the registry type code). The root is no
// row: it is node number 0.
//
// Every change runs in one application transaction of the registry table
// and is rolled back whole on failure: adding or replacing a value, making
// a node, renaming, deleting an element with the whole subtree below it,
// and copying a subtree (where replacing an element removes its subtree).
// Walks up by "ParentId" are bounded by the table's row count, so a damaged
// table whose "ParentId" values form a circle raises ERegException instead
// of looping.
//
// Locations answered by GetLocation end with the separator, as in every
// registry ("\" for the root, "\A\B\" below it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry/reg_def.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"

class tBinDataDef;
class tTabSelect;
class TSubSchema;

// Sent on a sub-schema: the registry storage bound to it puts itself into
// the data (tDBRegStorage*, nil to start).
inline constexpr std::string_view kEvFindRegStorage = "JKOGJUVR6";

// One row of the registry table.
struct tDBRegRow {
  int32_t RecNo = 0;  // the physical record number
  int32_t Id = 0;
  int32_t ParentId = 0;
  std::string Name;
  uint8_t TypeCode = 0;
  int32_t Size = 0;
  bool IsNode() const;
};

class tDBRegStorage : public tRegStorage {
  KALO_CLASS(tDBRegStorage, tRegStorage)
 public:
  // Binds the table `name` of `db`; it lives as long as the table's
  // sub-schema. Raises ERegException for a nil database, an unknown table,
  // a table unfit for a registry or without binary data.
  tDBRegStorage(TSubd* db, const std::string& name);

  void hnd_GetItemDefByPhysNum(TComEvent& event) override;
  void hnd_GetRegNode(TComEvent& event) override;
  // Also true for another table storage over a table of the same name.
  bool IsSameAs(tRegStorage* other) override;

  const std::string& TableName() const { return name_; }
  TSubd* Database() const { return db_; }
  tBinDataDef* BinDataDef() const { return def_; }

  // ---- Rows ----
  // A new table object over all rows; the caller frees it.
  tTabSelect* GetRegTable();
  bool RowById(int32_t id, tDBRegRow& row);
  bool RowByPhysNum(int32_t recNo, tDBRegRow& row);
  // The children of a node, in the table's order.
  std::vector<tDBRegRow> Children(int32_t parent);
  // Calls `visit` with each child of a node in the table's order (its
  // RecNo not set), while `table`'s record holds that child's row.
  void ForEachChild(int32_t parent,
                    const std::function<void(tDBRegRow& row, tTabSelect* table)>& visit);
  bool Child(int32_t parent, const std::string& name, tDBRegRow& row);
  // The rows below a node (not the node), level by level; bounded.
  std::vector<tDBRegRow> Subtree(int32_t id);
  int32_t RowCount();
  // The largest "Id" (0 for an empty table).
  int32_t MaxId();
  // "\A\B" of element `id`, "\" for 0; a missing ancestor or a circle
  // raises.
  std::string GetItemPath(int32_t id);
  // The description of a row; with `withStream` a read stream of its value
  // (the caller frees it).
  void FillItemDef(const tDBRegRow& row, tRegItemDef& def, bool withStream);

  // ---- Changes (each in its own application transaction) ----
  // Adds or replaces element `name` under `parent`; a nil stream stores no
  // value (a node, or the value's bytes kept). Answers the element's "Id".
  int32_t PutItemData(int32_t parent, const std::string& name, std::string_view typeId,
                      TStream* stream);
  void DeleteItem(int32_t parent, const std::string& name);
  void RenameItem(int32_t parent, const std::string& location, const std::string& oldName,
                  const std::string& newName);

  // The writer of rows inside a running transaction (db_reg_write.cpp).
  class Writer;

 private:
  void hnd_Find(TComEvent& event);
  tDBRegRow ReadRow(tTabSelect* table);

  std::string name_;
  TSubd* db_;
  tBinDataDef* def_ = nullptr;
  int16_t id_ = 0, parentId_ = 0, nameField_ = 0, typeCode_ = 0, size_ = 0;
  bool nameIsKey_ = false;  // elements are found by the engine, else by a scan
};

class tDBRegNode : public tRegNode {
  KALO_CLASS(tDBRegNode, tRegNode)
 public:
  explicit tDBRegNode(tDBRegStorage* storage) : tRegNode(storage) {}

  void hnd_Copy(TComEvent& event) override;
  void hnd_CreateSnapshot(TComEvent& event) override;
  void hnd_Delete(TComEvent& event) override;
  void hnd_FindItemDef(TComEvent& event) override;
  void hnd_GetData(TComEvent& event) override;
  void hnd_GetLocation(TComEvent& event) override;
  void hnd_GetStream(TComEvent& event) override;
  void hnd_New(TComEvent& event) override;
  void hnd_OpenNode(TComEvent& event) override;
  void hnd_OpenNodeByPhysNum(TComEvent& event) override;
  void hnd_PutData(TComEvent& event) override;
  void hnd_PutStream(TComEvent& event) override;
  void hnd_Rename(TComEvent& event) override;

  tDBRegStorage* DBStorage() const { return static_cast<tDBRegStorage*>(storage_); }
  int32_t Number() const { return number_; }

 private:
  // The location without its trailing separator ("\" for the root).
  std::string Location();
  void DoOpenNode(const std::string& path, bool create);
  TStream* OpenStream(const std::string& name, std::string_view typeId);

  std::string location_ = "\\";  // empty: worked out when asked
  int32_t number_ = 0;
};

class tDBRegNodeSelection : public tRegSelection {
  KALO_CLASS(tDBRegNodeSelection, tRegSelection)
 public:
  // Takes the snapshot at once.
  tDBRegNodeSelection(tDBRegStorage* storage, int32_t node);

  void hnd_GetCount(TComEvent& event) override;
  void hnd_GetItemDef(TComEvent& event) override;
  void hnd_Touch(TComEvent& event) override;

 private:
  tDBRegStorage* DBStorage() const { return static_cast<tDBRegStorage*>(storage_); }
  int32_t node_;
  std::vector<tDBRegRow> rows_;
};

// The storage bound to table `name` of `db` (made on first request); it
// belongs to the table's sub-schema.
tDBRegStorage* GetDBRegStorage(TSubd* db, const std::string& name);
// A new root node of that storage; the caller frees it.
tDBRegNode* CreateDBReg(TSubd* db, const std::string& name);
bool IsRegSubSchema(TSubSchema* sub);
tDBRegStorage* FindRegSubSchemaHandler(TSubSchema* sub);
