/*
 * Numbers the fields of a tree of joined tables in one sequence and turns such list numbers into
 * item and field, stored names or columns of a merged result, and back. Locate goes from a list
 * number to an item, FieldsBefore supports the reverse, and the lookup, naming and storing
 * functions build on these two. Stored forms keep an item index and a field name instead of a
 * number, so numbers are worked out again from the current table descriptions on loading.
 * CreateJoinByRSList walks the tree from item 0 and records the engine handles that fnJoin reads,
 * so a join must be built before fnJoin can answer.
 */
#include "dblayer/requests/rs_list.h"

#include <algorithm>
#include <utility>

#include "core/text/short_str.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/joiner.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/rs_list_format.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/table.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/objects/object_stream.h"
#include "lib/objects/stream.h"
#include "platform/rtl/format.h"

// ---- tRSItem ----

tRSItem::~tRSItem() {
  DisposeTransInfo(path_);
  SetReq(nullptr);
}

namespace {

// Per path entry: two names and two fields.
constexpr size_t kStoredEntrySize = 2 * (rslist::kTableNameWidth + 1) + 4;

}  // namespace

// Reads in exactly the order Store writes: object record, title, entry count, entries. The parent
// stays null until the collection applies its links.
tRSItem::tRSItem(objlib::tStream& stream) : tSObject(stream) {
  objlib::tSObject* request = stream.Get();
  // The object is freed before the error is raised, because nothing else would hold it once the
  // constructor is left.
  if (request != nullptr) {
    FreeObject(request);  // no stored request class exists
    stream.RaiseException(objlib::kStGetError, 0);
  }
  title_ = stream.ReadShortStr();
  // The path is taken only when every entry was read: a load constructor
  // that fails runs no destructor.
  std::vector<tTransferEntry> entries(rslist::ReadCount(stream, kStoredEntrySize));
  // The count was checked at 22 bytes per entry: two names of 9 bytes and two 16-bit fields. Three
  // entries thus need 66 bytes left in the stream, and a damaged count is refused before the
  // vector is sized.
  for (tTransferEntry& e : entries) {
    std::string db = rslist::ReadFixedName(stream, rslist::kDbNameWidth);
    std::string table = rslist::ReadFixedName(stream, rslist::kTableNameWidth);
    // Both names are read before this test, so an entry without a table still takes its full size
    // and the next one starts at the right place.
    e.Table = table.empty() ? nullptr : mdbapi::GetTableDescr(mdbapi::GetDataBase(db), table);
    e.SrcField = static_cast<int16_t>(stream.ReadWord());
    e.DstField = static_cast<int16_t>(stream.ReadWord());
  }
  // Store writes a count of 0 both for no path and for an empty one; either comes back as no path.
  if (entries.empty()) return;
  path_ = NewTransInfo(static_cast<uint16_t>(entries.size()));
  path_->Items = std::move(entries);
}

void tRSItem::Store(objlib::tStream& stream) {
  tSObject::Store(stream);
  if (request_ != nullptr) stream.RaiseException(objlib::kStPutError, 0);
  stream.Put(nullptr);
  // One byte is enough for the length because SetTitle cuts titles to 255 characters. An empty
  // title is just the zero byte.
  stream.WriteByte(static_cast<uint8_t>(title_.size()));
  if (!title_.empty()) stream.Write(title_.data(), static_cast<uint16_t>(title_.size()));
  uint16_t count = path_ != nullptr ? path_->Count() : 0;
  stream.WriteWord(count);
  for (uint16_t i = 0; i < count; ++i) {
    const tTransferEntry& e = path_->Items[i];
    // An entry without a table is written as two empty names, which keeps the entry size fixed and
    // loads as a null table again.
    TObject* db = e.Table != nullptr ? mdbapi::GetOwnDataBase(e.Table) : nullptr;
    rslist::WriteFixedName(stream, db != nullptr ? mdbapi::GetName(db) : "", rslist::kDbNameWidth);
    rslist::WriteFixedName(stream, e.Table != nullptr ? mdbapi::GetName(e.Table) : "",
                           rslist::kTableNameWidth);
    stream.WriteWord(static_cast<uint16_t>(e.SrcField));
    stream.WriteWord(static_cast<uint16_t>(e.DstField));
  }
}

// Null is possible even with a path: a table that was unknown on loading leaves a null last entry.
// Callers have to check the result.
TObject* tRSItem::GetTableDescr() const {
  return path_ != nullptr && path_->Count() > 0 ? path_->Items.back().Table : nullptr;
}

void tRSItem::SetReq(tRequest* request) {
  // Without this test, setting the current request again would free it and then keep a pointer to
  // the freed object.
  if (request == request_) return;
  if (request_ != nullptr) FreeObject(request_);
  request_ = request;
}

// ---- tRSCollection ----

namespace {

// An item without a table counts as zero fields, so Locate passes over it.
int FieldsOf(const tRSItem* item) {
  TObject* descr = item->GetTableDescr();
  return descr != nullptr ? mdbapi::FieldCount(descr) : 0;
}

// The list number's item (0-based) and field, or false outside the list.
bool Locate(const tRSCollection* list, int n, int& item, int& field) {
  // The outputs are written only on success, so callers must look at the result before using them.
  if (list == nullptr || n <= 0) return false;
  // Each item's field count is taken off n until the rest fits. With tables of 5 and 3 fields, n =
  // 7 passes the first item, becomes 2 and gives item 1, field 2; n = 9 ends with false.
  for (int i = 0; i < list->Count(); ++i) {
    int count = FieldsOf(list->Item(i));
    if (n <= count) {
      item = i;
      field = n;
      return true;
    }
    n -= count;
  }
  return false;
}

// The fields of items 0 .. item - 1, or -1 when one of them has no table.
int FieldsBefore(const tRSCollection* list, int item) {
  int sum = 0;
  for (int i = 0; i < item; ++i) {
    // The size of a missing table is unknown, so the answer is refused rather than counted as
    // zero, which would shift the numbers of the items behind it.
    if (list->Item(i)->GetTableDescr() == nullptr) return -1;
    sum += FieldsOf(list->Item(i));
  }
  return sum;
}

// The list number of field `name` of item `item`, or -1; a name the item's
// table does not know is reported on `stream`.
int ListNumberOf(objlib::tStream& stream, const tRSCollection* list, int item,
                 const std::string& name) {
  // The index may come from a stream, where only its lower bound was checked, so the upper bound
  // is checked here.
  if (item < 0 || item >= list->Count()) return -1;
  TObject* descr = list->Item(item)->GetTableDescr();
  int before = FieldsBefore(list, item);
  if (descr == nullptr || before < 0) return -1;
  int n = mdbapi::FieldNum(descr, name);
  // Only an unknown field name is reported; a bad index or a missing table gives -1 without a
  // message.
  if (n <= 0) {
    NotifyInvalid(&stream, Format("Не найдено поле \"%s\" в описателе таблицы \"%s\".",
                                  name.c_str(), mdbapi::GetName(descr).c_str()));
    return -1;
  }
  // With 5 fields before the item, its field 2 has list number 7.
  return before + n;
}

// The stored reference of list field n: item index and field name.
rslist::tStoredFieldRef RefOf(const tRSCollection* list, int n) {
  int item = 0, field = 0;
  // A number outside the list gives the default reference with item -1, which is stored as an
  // entry of none.
  if (!Locate(list, n, item, field)) return {};
  return {static_cast<int16_t>(item), mdbapi::FieldName(list->Item(item)->GetTableDescr(), field)};
}

tTable* TableObjectOf(const tRSCollection* list, const tRSItem* item, tMAB* table) {
  if (table != nullptr) return mdbapi::GetTable(table);
  bool withoutAccess = list->RootReq() != nullptr && list->RootReq()->IgnoreAccess();
  // The relation serves only to obtain the table object and is freed on return; AddItem takes the
  // object over.
  Owned<tMAB> set(
      mdbapi::GetPreFilteredRelTable(mdbapi::DescrOf(item->GetTableDescr()), withoutAccess));
  return set != nullptr ? mdbapi::GetTable(set.get()) : nullptr;
}

// A table of another class gives a null handle, which AddItem still records.
tKsTable HandleOf(tTable* table) {
  auto* ks = dynamic_cast<TAKsTable*>(table);
  return ks != nullptr ? ks->TableHandle() : nullptr;
}

// Adds item i (its table narrowed by its request) and then its children;
// false when a table cannot be had.
bool AddItem(tRSCollection* list, int i, tMAB* table, Owned<tJoiner>& joiner) {
  tRSItem* item = list->Item(i);
  // Only item 0 can stand on the caller's table; the recursion passes null, so the other items
  // open their own.
  Owned<tTable> object(TableObjectOf(list, item, i == 0 ? table : nullptr));
  if (object == nullptr) return false;
  // The request runs on the table before it is joined, so the merge sees only the records that the
  // request leaves.
  if (tRequest* request = item->Request()) {
    ValidateRequest(request);
    bool withoutAccess = list->RootReq() != nullptr && list->RootReq()->IgnoreAccess();
    ExecRequest(request, object.get(), withoutAccess);
  }
  // Item 0 creates the joiner and the others extend it. That works because the walk starts at item
  // 0, so the joiner exists before any child is added. The table object passes to the joiner in
  // both cases.
  if (i == 0) {
    joiner.reset(new tJoiner(object.release()));
  } else {
    joiner->AddTransInfoEx(item->Path(), object.release(), true);
  }
  // A table met twice joins through a duplicate handle: what stands for
  // the item in the merge is the joiner's last table.
  tTable* mine = joiner->LastTable();
  // One entry is added per visited item, null handles included, in depth-first order: a parent,
  // then each child with its whole subtree.
  list->Tables().push_back(HandleOf(mine));
  for (int k = 0; k < list->Count(); ++k) {
    if (list->Item(k)->Parent() != item) continue;
    if (!AddItem(list, k, nullptr, joiner)) return false;
    // The recursion may leave a descendant as the joiner's last table. Setting it back makes the
    // next child hang on this item's table instead of on its sibling's subtree.
    joiner->SetLastTable(mine);
  }
  return true;
}

}  // namespace

// The first item gets a path of one entry, so GetTableDescr works for it as for the others; only
// the table of that entry is set here.
tRSCollection::tRSCollection(TObject* descr, tRequest* request) : tRSListBase(8, 8) {
  SetOwnReq(request);
  PTransferInfo path = NewTransInfo(1);
  path->Items[0].Table = descr;
  Add(new tRSItem(nullptr, path));
}

// The base is told not to load, because a virtual call made during base construction would not
// reach this class's LoadTail. Loading starts once the base part is complete.
tRSCollection::tRSCollection(objlib::tStream& stream) : tRSListBase(stream, kDeferLoad) {
  Load(stream);
}

void tRSCollection::Store(objlib::tStream& stream) {
  tRSListBase::Store(stream);
  rslist::WriteLinks(stream, Links());
}

// Links are indexes into the items, so they can be applied only after the items themselves were
// loaded.
void tRSCollection::LoadTail(objlib::tStream& stream) { ApplyLinks(rslist::ReadLinks(stream)); }

namespace {

// The comma expression lets the registration run during static initialization, with true as the
// constant's value.
const bool kRegistered =
    (objlib::RegisterTypes({objlib::TypeOf<tRSItem>(), objlib::TypeOf<tRSCollection>()}), true);

}  // namespace

// Answers a question about a field given by number or by name; a missing one is first filled in
// from the other. Numbers 1 to c are fields of the root request's table, and higher ones belong to
// the root's own callback, which counts from 1. With c = 10, number 13 goes to the callback as 3.
intptr_t tRSCollection::ParamFI(void* data, int16_t code, const std::string& nameIn,
                                int32_t number) {
  auto* list = static_cast<tRSCollection*>(data);
  tRootReq* root = list->root_;
  TObject* t = root != nullptr ? root->Table() : nullptr;
  const int32_t c = t != nullptr ? mdbapi::FieldCount(t) : 0;
  tFieldInfoMethod p = root != nullptr ? root->FieldInfo() : tFieldInfoMethod{};
  std::string name = nameIn;
  // The callback is asked first, so its name wins over an equal field name of the table. Its
  // answer 3 becomes 13 when c is 10.
  if (number < 1 && !name.empty()) {
    intptr_t a = p ? p(kFiParamNumber, name, 0) : 0;
    number = a > 0 ? static_cast<int32_t>(a) + c : mdbapi::FieldNum(t, name);
  }
  if (number > 0 && name.empty()) {
    if (number > c) {
      if (p) {
        // The callback returns a length-prefixed string that the receiver must free: s[0] is the
        // length and the text starts at the next byte. It is copied before it is disposed of.
        auto s = reinterpret_cast<PShortString>(p(3, name, number - c));
        if (s != nullptr) {
          name.assign(reinterpret_cast<const char*>(s) + 1, s[0]);
          DisposeShortStr(s);
        }
      }
    } else {
      name = mdbapi::FieldName(t, number);
    }
  }
  switch (code) {
    case 1:
      // The total covers both ranges: 10 table fields and 3 from the callback give 13.
      return c + (p ? p(1, name, number) : 0);
    case 2:
      return number;
    case 3:
    case 4:
      // A new short string is handed out, and the asker has to dispose of it, as this method does
      // with the callback's answer. An unknown name gives 0.
      return name.empty() ? 0 : reinterpret_cast<intptr_t>(NewShortStr(name));
    default:
      break;
  }
  // These codes are answered here only for the table's own fields; other numbers and codes go on
  // to the callback.
  if (code >= kFiValueAddr && code <= 8 && number >= 1 && number <= c) {
    switch (code) {
      case kFiValueAddr:
        // A null field has no address (0), unless bit 21 of its flags is set; then the address is
        // returned even for a null value.
        if ((mdbapi::FieldFlag(t, number) & (1u << 21)) || !mdbapi::FieldIsNull(t, number)) {
          return reinterpret_cast<intptr_t>(mdbapi::FieldAddr(t, number));
        }
        return 0;
      case kFiDataType:
        return mdbapi::FieldType(t, number) & 0x7F;
      case kFiSpec:
        return mdbapi::FieldSpec(t, number);
      default:
        return mdbapi::FieldFlag(t, number);
    }
  }
  return p ? p(code, name, number - c) : 0;
}

// A root with two children gives -1, 0, 0. Parents are matched by pointer, so a null parent, or
// one that is not in this list, is written as -1.
std::vector<int16_t> tRSCollection::Links() const {
  std::vector<int16_t> parents;
  for (int i = 0; i < Count(); ++i) {
    int index = -1;
    for (int k = 0; k < Count(); ++k) {
      if (Item(k) == Item(i)->Parent()) index = k;
    }
    parents.push_back(static_cast<int16_t>(index));
  }
  return parents;
}

void tRSCollection::ApplyLinks(const std::vector<int16_t>& parents) {
  // On a count mismatch the parents stay as they were, which after loading means none.
  if (static_cast<int>(parents.size()) != Count()) return;
  for (int i = 0; i < Count(); ++i) {
    int p = parents[i];
    // An index outside the list, or an item naming itself, gives no parent.
    Item(i)->SetParent(p >= 0 && p < Count() && p != i ? Item(p) : nullptr);
  }
}

// Only the root of the request is kept, and it is not owned: the destructors shown here never free
// it.
void tRSCollection::SetOwnReq(tRequest* request) {
  root_ = request != nullptr ? request->GetRoot() : nullptr;
}

bool tRSCollection::SetUpItem(int i) {
  tRSItem* item = Item(i);
  const tTransferInfo* path = item->Path();
  // The path is checked before the request, so a request is not set up when a table on the way to
  // it is unknown.
  if (path != nullptr) {
    for (const tTransferEntry& e : path->Items) {
      if (e.Table == nullptr) return false;
    }
  }
  if (tRequest* request = item->Request()) {
    request->SetUp();
    if (request->Invalid()) return false;
  }
  return true;
}

void tRSCollection::DropInvalidRequests() {
  for (int i = 0; i < Count(); ++i) {
    tRequest* request = Item(i)->Request();
    // SetReq frees the request, but the item stays, so list numbers and parent indexes remain
    // valid.
    if (request != nullptr && !request->ValidateRequest()) Item(i)->SetReq(nullptr);
  }
}

void tRSCollection::TransferToTable(TObject* table) {
  for (int i = 0; i < Count(); ++i) {
    tRSItem* item = Item(i);
    // Only the first level is changed: items without a parent and their direct children, whose
    // paths start at a top table. Deeper items start from a child's table and are left alone.
    if (item->Parent() == nullptr || item->Parent()->Parent() == nullptr) {
      mdbapi::TITransferToTable(item->Path(), mdbapi::DescrOf(table));
    }
  }
}

void tRSCollection::ForEachLimit(tLimitProc proc, void* data) {
  for (int i = 0; i < Count(); ++i) {
    if (tRequest* request = Item(i)->Request()) request->ForEachLimit(proc, data);
  }
}

tJoiner* tRSCollection::CreateJoin(tMAB* base) { return CreateJoinByRSList(this, base); }

tRSCollection* CopyRSList(const tRSCollection* list) {
  if (list == nullptr || list->Count() == 0) return nullptr;
  // The copy shares the source's root request, while the items' own requests are copied below. The
  // owning pointer frees the unfinished list if a later step throws.
  Owned<tRSCollection> copy(new tRSCollection(list->Item(0)->GetTableDescr(), list->RootReq()));
  // Items in the source's order; each copy's parent is the copy of its
  // parent, so children follow their parents as they did.
  std::vector<tRSItem*> copies{copy->Item(0)};
  for (int i = 1; i < list->Count(); ++i) {
    copies.push_back(new tRSItem(nullptr, CopyTransInfo(list->Item(i)->Path())));
    copy->Add(copies.back());
  }
  // Parents are set in a second pass, because a parent may stand later in the list than its child
  // and its copy must exist first.
  for (int i = 0; i < list->Count(); ++i) {
    const tRSItem* from = list->Item(i);
    for (int k = 0; k < list->Count(); ++k) {
      if (list->Item(k) == from->Parent()) copies[i]->SetParent(copies[k]);
    }
    copies[i]->SetTitle(from->Title());
    copies[i]->SetReq(static_cast<tRequest*>(CopyReq(from->Request())));
  }
  // The copied requests must ask the new list for field information, since the callback carries a
  // list pointer.
  SetParamsToRSList(copy.get());
  return copy.release();
}

void SetParamsToRSList(tRSCollection* list) {
  if (list == nullptr) return;
  for (int i = 0; i < list->Count(); ++i) {
    // Requests that are not root requests are skipped. The callback holds a plain pointer to the
    // list, so the list must live as long as the callback may be used.
    if (auto* root = dynamic_cast<tRootReq*>(list->Item(i)->Request())) {
      root->SetFieldInfo(list->ParamFIMethod());
    }
  }
}

int JTableNo(const tRSCollection* list, int n) {
  int item = 0, field = 0;
  return Locate(list, n, item, field) ? item + 1 : -1;
}

int JFieldNo(const tRSCollection* list, int n) {
  int item = 0, field = 0;
  return Locate(list, n, item, field) ? field : -1;
}

int JListFieldNo(const tRSCollection* list, int item, int field) {
  if (list == nullptr || item < 1 || item > list->Count() || field < 1) return -1;
  const int before = FieldsBefore(list, item - 1);
  // For tables of 5 and 3 fields, item 2 and field 2 give 5 + 2 = 7, and JTableNo(7) and
  // JFieldNo(7) give 2 and 2 again. A field beyond the item's table gives -1 instead of running
  // into the next item.
  return before < 0 || field > FieldsOf(list->Item(item - 1)) ? -1 : before + field;
}

int32_t fnJoin(tJoiner* joiner, const tRSCollection* list, int n) {
  int item = 0, field = 0;
  if (joiner == nullptr || !Locate(list, n, item, field)) return -1;
  // Without a join built before, the handle vector is empty and the result is -1. Handles are
  // looked up by item index, so items must have been added in list order.
  if (item >= static_cast<int>(list->Tables().size())) return -1;
  return joiner->JoinResult()->GetFieldNo(list->Tables()[item], static_cast<int16_t>(field));
}

bool HasFirstTable(const tRSCollection* list, const tFieldList* fieldList) {
  if (list == nullptr || fieldList == nullptr) return false;
  // Entries of none do not count, because JTableNo gives -1 for them.
  return std::any_of(fieldList->Fields.begin(), fieldList->Fields.end(),
                     [&](int16_t n) { return JTableNo(list, n) == 1; });
}

void rsFieldName(const tRSCollection* list, int n, std::string& out) {
  out.clear();
  int item = 0, field = 0;
  if (!Locate(list, n, item, field)) return;
  const tRSItem* it = list->Item(item);
  std::string title = it->Title();
  // The title is the item's own, else the name made from its path, else the table's long name.
  if (title.empty()) title = GetSpecifyName(it->Path());
  if (title.empty()) title = mdbapi::GetLongName(it->GetTableDescr());
  out = mdbapi::FieldName(it->GetTableDescr(), field) + "[" + title + "]";
}

int32_t rsFieldLength(const tRSCollection* list, int n) {
  int item = 0, field = 0;
  if (!Locate(list, n, item, field)) return 0;
  return mdbapi::FieldLength(list->Item(item)->GetTableDescr(), field);
}

void rsListTBNames(const tRSCollection* list, std::string& out) {
  out.clear();
  if (list == nullptr) return;
  for (int i = 0; i < list->Count(); ++i) {
    const tRSItem* item = list->Item(i);
    std::string title = item->Title();
    if (title.empty()) title = mdbapi::GetLongName(item->GetTableDescr());
    title = title.substr(0, 100);
    if (i == 0) {
      out = title;
      continue;
    }
    out += ",";
    // The comma is already counted. With 20 characters so far, a title of 9 makes 29 and is added,
    // while one of 10 makes 30 and ends the text with "...". The first title is not held to this
    // limit, only to 100.
    if (out.size() + title.size() >= 30) {
      out += "...";
      return;
    }
    out += title;
  }
}

tJoiner* CreateJoinByRSList(tRSCollection* list, tMAB* table) {
  if (list == nullptr || list->Count() <= 1) return nullptr;
  // AddItem only appends, so handles of an earlier join must go first. After a failure the vector
  // holds the handles added up to that point.
  list->Tables().clear();
  Owned<tJoiner> joiner;
  if (!AddItem(list, 0, table, joiner)) return nullptr;
  return joiner.release();
}

PFieldList ReadRSFieldList(objlib::tStream& stream, tRSCollection* list) {
  rslist::tStoredFieldList stored = rslist::ReadFieldList(stream);
  TObject* descr = nullptr;
  if (!stored.TableName.empty()) {
    descr = mdbapi::GetTableDescr(mdbapi::GetDataBase(stored.DbName), stored.TableName);
    // An unknown table is reported, but the list is still built, with a null owner and all its
    // entries.
    if (descr == nullptr) {
      NotifyInvalid(&stream,
                    Format("Не найден описатель таблицы \"%s\".", stored.TableName.c_str()));
    }
  }
  PFieldList fields = NewFieldList(descr, static_cast<uint16_t>(stored.Entries.size()));
  for (size_t i = 0; i < stored.Entries.size(); ++i) {
    const rslist::tStoredFieldRef& e = stored.Entries[i];
    // An entry that cannot be resolved becomes -1 instead of being dropped, so the others keep
    // their positions.
    fields->Fields[i] = static_cast<int16_t>(
        e.Item < 0 || list == nullptr ? -1 : ListNumberOf(stream, list, e.Item, e.Field));
  }
  return fields;
}

void WriteRSFieldList(objlib::tStream& stream, const tRSCollection* list,
                      const tFieldList* fieldList) {
  rslist::tStoredFieldList stored;
  // A null field list is written as a count of 0 with empty names, so it reads back as an empty
  // list and not as null.
  if (fieldList != nullptr) {
    TObject* owner = fieldList->Owner;
    stored.TableName = owner != nullptr ? mdbapi::GetName(owner) : std::string();
    stored.DbName =
        owner != nullptr ? mdbapi::GetName(mdbapi::GetOwnDataBase(owner)) : std::string();
    for (int16_t n : fieldList->Fields) stored.Entries.push_back(RefOf(list, n));
  }
  rslist::WriteFieldList(stream, stored);
}

void ReadFieldFunc(objlib::tStream& stream, tRSCollection* list, int32_t& funcField) {
  rslist::tStoredFuncField stored = rslist::ReadFuncField(stream);
  int number = stored.Item < 0 || list == nullptr
                   ? -1
                   : ListNumberOf(stream, list, stored.Item, stored.Field);
  // List number 7 with function 2 packs to 0x00020007. A lost field drops its function too and
  // gives 0x0000FFFF, whose low half reads as -1 in WriteFieldFunc.
  uint32_t function = number < 0 ? 0 : stored.Function & 0xFF;
  funcField = static_cast<int32_t>((static_cast<uint32_t>(number) & 0xFFFF) | (function << 16));
}

void WriteFieldFunc(objlib::tStream& stream, int32_t funcField, const tRSCollection* list) {
  const auto number = static_cast<int16_t>(funcField & 0xFFFF);
  const auto function = static_cast<uint16_t>((funcField >> 16) & 0xFF);
  rslist::tStoredFuncField stored;
  // A field without a function is stored as none, as is a number outside the list, for which RefOf
  // gives item -1.
  if (list != nullptr && number > 0 && function != 0) {
    rslist::tStoredFieldRef ref = RefOf(list, number);
    stored = {ref.Item, ref.Field, function};
  }
  rslist::WriteFuncField(stream, stored);
}
