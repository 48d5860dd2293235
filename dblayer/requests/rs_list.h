// Result-set field lists: which tables a request over several tables reads
// and how they hang together. A list is a tree of items, each reaching one
// table from its parent item's table through a transfer path and each with
// an optional request of its own on that table. The list numbers the fields
// of all its items' tables in one sequence (item by item, in collection
// order), answers its requests' questions about those fields, reads and
// writes field lists that point into it (rs_list_format.h), and builds the
// merged result (tJoiner) that the request reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list_stored.h"
#include "engine/ks.h"

class tJoiner;
class tTable;

class tRSItem : public objlib::tSObject {
  KALO_CLASS(tRSItem, objlib::tSObject)
 public:
  // Takes `path` over; `parent` is not owned.
  tRSItem(tRSItem* parent, PTransferInfo path) : parent_(parent), path_(path) {}
  // Reads what Store wrote; the parent comes from the list's links. Tables
  // that the open databases do not know stay none in the path.
  explicit tRSItem(objlib::tStream& stream);
  // Stored (registered by class name): the request's object record (nil
  // only: request trees have no stored form, so an item with a request
  // refuses to be stored with the stream's put error), the title, then the
  // path: entry count (16 bits), per entry the database and table names
  // (9 bytes each, as in rs_list_format.h) and the arriving and leaving
  // fields (16 bits each).
  void Store(objlib::tStream& stream) override;
  // Frees the path and the request.
  ~tRSItem() override;
  tRSItem(const tRSItem&) = delete;
  tRSItem& operator=(const tRSItem&) = delete;

  // The description of the path's last table; none without a path.
  TObject* GetTableDescr() const;
  // Takes `request` over in place of the current one, which is freed.
  void SetReq(tRequest* request);

  tRequest* Request() const { return request_; }
  tRSItem* Parent() const { return parent_; }
  void SetParent(tRSItem* parent) { parent_ = parent; }
  const tTransferInfo* Path() const { return path_; }
  tTransferInfo* Path() { return path_; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title.substr(0, 255); }

 private:
  tRequest* request_ = nullptr;  // owned
  tRSItem* parent_ = nullptr;
  PTransferInfo path_ = nullptr;  // owned
  std::string title_;
};

class tRSCollection : public tRSListBase {
  KALO_CLASS(tRSCollection, tRSListBase)
 public:
  // One item without parent over `descr`; the root request is request's.
  tRSCollection(TObject* descr, tRequest* request);
  // Reads the collection and then its links.
  explicit tRSCollection(objlib::tStream& stream);
  // Registered by class name.
  static int16_t StoreID() { return 0; }
  // The collection as the library stores it, then the links.
  void Store(objlib::tStream& stream) override;

  tRSItem* Item(int i) const { return static_cast<tRSItem*>(At(i)); }
  // Appends an item (taken over).
  void Add(tRSItem* item) { Insert(item); }
  tRootReq* RootReq() const { return root_; }
  // The engine handles of the items' tables, in the order the last
  // CreateJoinByRSList added them.
  const std::vector<tKsTable>& Tables() const { return tables_; }
  std::vector<tKsTable>& Tables() { return tables_; }

  // The parameter-information call of the items' requests (data: the
  // list): the root table's fields first, then the root's own callback's.
  static intptr_t ParamFI(void* list, int16_t code, const std::string& name, int32_t number);
  tFieldInfoMethod ParamFIMethod() { return {&ParamFI, this}; }

  // The stored links: each item's parent index; applied only when their
  // count equals the item count.
  std::vector<int16_t> Links() const;
  void ApplyLinks(const std::vector<int16_t>& parents);

  void SetOwnReq(tRequest* request) override;
  bool SetUpItem(int i) override;
  void DropInvalidRequests() override;
  void TransferToTable(TObject* table) override;
  void ForEachLimit(tLimitProc proc, void* data) override;
  tJoiner* CreateJoin(tMAB* base) override;

 protected:
  void LoadTail(objlib::tStream& stream) override;

 private:
  tRootReq* root_ = nullptr;
  std::vector<tKsTable> tables_;
};

// A deep copy; none for none or an empty list.
tRSCollection* CopyRSList(const tRSCollection* list);
// Every item's request asks the list for field information.
void SetParamsToRSList(tRSCollection* list);

// 1-based item of list field n and the field's number in its table; -1 for
// none, n <= 0 or n beyond the fields.
int JTableNo(const tRSCollection* list, int n);
int JFieldNo(const tRSCollection* list, int n);
// The list number of field `field` (from 1) of the 1-based item `item`: the
// reverse of JTableNo and JFieldNo; -1 outside the list.
int JListFieldNo(const tRSCollection* list, int item, int field);
// The merged result's number of list field n; -1 outside.
int32_t fnJoin(tJoiner* joiner, const tRSCollection* list, int n);
// True when an entry of fieldList lies in the first item.
bool HasFirstTable(const tRSCollection* list, const tFieldList* fieldList);
// "name[title]"; empty outside.
void rsFieldName(const tRSCollection* list, int n, std::string& out);
int32_t rsFieldLength(const tRSCollection* list, int n);
// The items' titles joined by ",", ending in "..." before the text would
// reach 30 characters.
void rsListTBNames(const tRSCollection* list, std::string& out);
// The merge of the list's tables, each narrowed by its item's request;
// `table` stands for the first item when given. None for none, for a list
// of one item, and when a table cannot be had.
tJoiner* CreateJoinByRSList(tRSCollection* list, tMAB* table);

// A field list whose entries are list numbers, in its stored form. A name
// that the list does not know marks `stream` invalid (NotifyInvalid) and
// gives -1; a damaged form raises the stream's read error.
PFieldList ReadRSFieldList(objlib::tStream& stream, tRSCollection* list);
void WriteRSFieldList(objlib::tStream& stream, const tRSCollection* list,
                      const tFieldList* fieldList);
// A function field: list number in the low 16 bits, function in bits 16-23.
void ReadFieldFunc(objlib::tStream& stream, tRSCollection* list, int32_t& funcField);
void WriteFieldFunc(objlib::tStream& stream, int32_t funcField, const tRSCollection* list);
