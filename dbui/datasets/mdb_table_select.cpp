// Which records an engine table dataset shows and in which order: the
// requests as filter, requery, joins and sorts of its layout, direct changes
// of the selection, search, and storing the dataset in a form.
#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "core/variants/variant_compare.h"
#include "dblayer/records/access_category.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/req_api_checks.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/database_base.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/factory.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/requests/field_links.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/safe_recover.h"

namespace {

// Masks tested against FieldSpecific. The key bit lets Locate ask the selection for a key value
// directly; the main-key bit marks the field that identifies a record. 0x8000 is 32768, one above
// the largest int16_t, so the second mask needs the wider type.
inline constexpr int16_t kSpecKeyField = 0x4000;
inline constexpr int32_t kSpecMainKey = 0x8000;

// WriteState stores just the requests under these two names, compared without regard to case. Any
// other request in the list, such as the access-category one, stays out of the form.
const char* kUserRequest = "UserRequest";
const char* kAdminRequest = "AdminRequest";

}  // namespace

// --- Requests ---

void TMeridDB_Table::PrepareInternalRequests() {
  // With full access, or without an engine to take the schema from, the request list is left as it
  // is. The table's specification is looked up by FTableName, so the name must be set before this
  // runs, as SetTable does.
  if (fullAccess_ || Connection() == nullptr || Connection()->DBMS() == nullptr) return;
  TSchemaDef* schema = Connection()->DBMS()->Schema();
  ComPtr<ITableSpec> spec;
  if (!schema->TryGetTableSpecByName(FTableName, spec) || !NeedAccessCategoryRestrict(spec.get())) {
    return;
  }
  TObject* request = CreateAccessCategoryRequest(schema, spec.get());
  requests_->AddObject(kAccessCategoryRequest, request);  // replaces the earlier one
}

void TMeridDB_Table::Filter() {
  SendEventEx(this, kEvTableFilter, nullptr, ProcToEventHandler(this, &DefaultFilter));
}

tRootReq* TMeridDB_Table::CreateCompositeRequest() {
  return ::CreateCompositeRequest(requests_.get(), this);
}

// Builds one request out of the list and runs it over the selection. The composite belongs to this
// call and is freed on both ways out. A null composite means there is nothing to filter by, and
// the selection keeps its records.
void TMeridDB_Table::DefaultFilter(void* self, TComEvent&) {
  auto* table = static_cast<TMeridDB_Table*>(self);
  TObject* composite = table->CreateCompositeRequest();
  if (composite == nullptr) return;
  try {
    ExecRequest(composite, table->sel_.get(), table->fullAccess_);
  } catch (...) {
    FreeReqHandle(composite);
    throw;
  }
  FreeReqHandle(composite);
}

// --- Requery, reopening, rebuilding ---

void TMeridDB_Table::Requery() {
  // A closed dataset just opens. An open one first drops a pending edit, then notes the current
  // record before the base class does its part. The bookmark travels in requeryBookmark_ because
  // the event's default handler receives only the dataset.
  if (!Active()) {
    Open();
    return;
  }
  Cancel();
  TBookmark current = GetBookmark();
  TSDataSet::Requery();
  requeryBookmark_ = current;
  SendRequeryDataSet(this, ProcToEventHandler(this, &DefaultRequery));
}

bool TMeridDB_Table::TakeOthersCommits() {
  // A requery would cancel a running edit, fill a set that was opened empty on purpose, or replace
  // a selection handed over through SetTable. In those states the commits of others are left alone
  // and false is returned.
  if (!Active() || State() != dsBrowse || openEmpty_ || selectionHanded_ || sel_ == nullptr)
    return false;
  if (!sel_->Obsolete()) return false;
  Requery();
  return true;
}

void TMeridDB_Table::DefaultRequery(void* self, TComEvent&) {
  static_cast<TMeridDB_Table*>(self)->RequerySelection();
}

// Chooses the records anew: the sort is taken off, KeyRecovery and the requests run on the
// unsorted selection, and the saved keys are set again. The flags are reset only after all this
// succeeded, so a failing filter leaves openEmpty_ and selectionHanded_ as they were.
void TMeridDB_Table::RequerySelection() {
  TBookmark bookmark = std::move(requeryBookmark_);
  std::vector<int16_t> keys = sel_->SortKeys();
  sel_->UnSort();
  // The sort comes back also when the filter fails.
  auto resort = [&] {
    // A key's sign carries its direction: -3 sorts field 3 descending, 3 sorts it ascending.
    for (int16_t key : keys) {
      sel_->SetSortFieldByNum(static_cast<int16_t>(std::abs(key)), key < 0 ? stDescend : stAscend);
    }
    sel_->Sort();
  };
  try {
    sel_->KeyRecovery();
    Filter();
  } catch (...) {
    resort();
    throw;
  }
  resort();
  openEmpty_ = false;
  selectionHanded_ = false;
  // The record in the selection's buffer was read before the requery. Forgetting its number makes
  // ReadRecord fetch the record again even if the position is the same.
  scanned_ = -1;
  // An empty result puts the cursor at 0. If the former record is still in the set, the cursor
  // follows it to its new position without a scroll event. Otherwise the first record becomes
  // current, and the scroll is announced because it is another record.
  if (sel_->tItemNum() == 0) {
    UpdateCursor(0);
  } else if (!bookmark.empty() && BookmarkValid(bookmark)) {
    UpdateCursor(_FindBookmark(bookmark));
  } else {
    UpdateCursor(1);
    DoAfterScroll();
  }
}

void TMeridDB_Table::OpenEmpty() {
  Close();
  // The flag must be set before Open, since opening then leaves the requests out. It stays set
  // until a requery succeeds.
  openEmpty_ = true;
  Open();
}

void TMeridDB_Table::Update() {
  // The position must be read before Close. It is a logical number, so it is cut to the new count:
  // position 7 over 5 records becomes 5. While reopening_ is set, opening skips the requests; the
  // flag is cleared on failure too, or later openings would skip them as well.
  const int32_t position = RecNo();
  reopening_ = true;
  try {
    Close();
    Open();
    if (position >= 1) MoveTo(std::min(position, GetRecordCount()));
  } catch (...) {
    reopening_ = false;
    throw;
  }
  reopening_ = false;
}

void TMeridDB_Table::Rebuild(TSDataSetLayoutStateSet Changed) {
  if (Changed == 0) return;
  // A join change covers a sort change, because opening applies both descriptions. The request bit
  // is tested separately: sort and request together re-sort first and then requery, and the
  // requery carries the new sort keys over.
  if ((Changed & LayoutStateBit(dslsJoin)) != 0) {
    Update();
  } else if ((Changed & LayoutStateBit(dslsSort)) != 0) {
    ApplySortInfo();
    SafeRefresh();
  }
  if ((Changed & LayoutStateBit(dslsRequest)) != 0) Requery();
  layoutState_ = 0;
  SendEvent(this, kEvDataSetRebuilt, nullptr);
}

void TMeridDB_Table::InternalRefresh() {
  if (sel_ == nullptr) return;
  const int32_t count = sel_->tItemNum();
  // The physical number is taken before Touch, because afterwards the same logical position may
  // hold another record. If the record is still present, FCurrentRec follows it; if it is gone,
  // the old logical position stays.
  const int32_t phys =
      FCurrentRec >= 1 && FCurrentRec <= count ? posLogToPhys(sel_.get(), FCurrentRec) : -1;
  const bool changed = sel_->Touch();
  scanned_ = -1;
  if (!changed || phys < 1) return;
  const int32_t position = posPhysToLog(sel_.get(), phys);
  if (position >= 1) FCurrentRec = position;
}

namespace {

// The 1-based number of a field among the joined table's record fields.
int16_t JoinedFieldNumber(TSubd* db, const std::string& table, const std::string& field) {
  // The number is counted in the joined table's own record, not in the merged one, so a temporary
  // record of that table is made to look the name up. It is freed on return.
  Owned<tIARecord> layout(db->SubSchemaOpen(table)->CreateRec());
  return layout->FieldFromName(field);
}

// The field of Joined that a join without a field name meets: of the source
// field's links by key, the one in Joined; else Joined's first meaning
// field. Empty when there is none.
std::string JoinedFieldOf(TSchemaDef* schema, const std::string& sourceTable,
                          const std::string& sourceField, TSubSchema* joined) {
  TSubSchema* own = schema->FindSubSchemaAddr(sourceTable);
  ComPtr<IFieldSpec> spec;
  std::string name;
  if (own != nullptr && own->TryGetFieldSpecByName(sourceField, spec)) {
    for (const ComPtr<IFieldSpec>& link : GetRefSubParams(spec.get(), lm_KeyField)) {
      ComPtr<ITableSpec> table = link->GetTableSpec();
      if (table != nullptr && SameText(table->GetName(), joined->GetName())) {
        name = link->GetFieldName();
        break;
      }
    }
  }
  // Runs only when no key link led to the joined table, and stops at the first meaning field,
  // since a found name ends the loop.
  for (int i = 0; name.empty() && i < joined->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> field = joined->GetFieldSpec(i);
    if (field->GetIsMean()) name = field->GetFieldName();
  }
  return name;
}

// The merge of Selection through its field Local with field Field of Table.
tTable* FindMerge(tTabSelect* Selection, int16_t Local, const std::string& Table, int16_t Field) {
  for (tTable* sub : Selection->SubjectTables()) {
    // All three parts must agree: one local field can be merged with several tables, or with
    // different fields of the same table.
    if (sub->OwnerLinkField == Local && sub->OwnLinkField == Field &&
        AnsiSameText(sub->Record()->DataFName(), Table))
      return sub;
  }
  return nullptr;
}

}  // namespace

// --- Joins and sorts ---

// A new description is announced in the layout's state, so that the next
// Rebuild (a title click's sort, a change of view) applies it; opening
// applies both and empties the state.
void TMeridDB_Table::SetJoinInfo(TJoinInfo* Value) {
  // The dataset owns the description and frees the one it replaces. Without this test, setting the
  // present object again would free it and keep a dangling pointer. Null is a valid value and
  // removes the description. SetSortInfo keeps the same rules.
  if (Value == joinInfo_) return;
  if (joinInfo_ != nullptr) FreeAndNil(joinInfo_);
  joinInfo_ = Value;
  layoutState_ |= LayoutStateBit(dslsJoin);
}

void TMeridDB_Table::SetSortInfo(TSortInfo* Value) {
  if (Value == sortInfo_) return;
  if (sortInfo_ != nullptr) FreeAndNil(sortInfo_);
  sortInfo_ = Value;
  layoutState_ |= LayoutStateBit(dslsSort);
}

void TMeridDB_Table::ApplyJoinInfo() {
  if (joinInfo_ == nullptr) return;
  TSubd* db = Connection()->DBMS();
  tAHandler* handler = db->SubSchemaOpen(FTableName);
  for (tJoinItem* item : joinInfo_->Items()) {
    // The record is fetched anew for each item, because an earlier item's merge may have added the
    // occurrence in which this item's source lies. Items therefore depend on their order. An item
    // whose source, table or field can't be found is skipped and the remaining ones still apply.
    tIARecord* record = sel_->Record();
    // A copy of a joined selection keeps its merges, and so does a selection
    // reopened in place: a join already merged is not merged twice.
    if (!item->Alias().empty() && record->FieldFromName(item->Alias()) > 0) continue;
    if (auto* group = dynamic_cast<tGRecord*>(record);
        group != nullptr && !item->Alias().empty() &&
        group->GetItemByName(item->Alias()) != nullptr)
      continue;
    TQualifiedName source = StringToQualifiedName(item->Source());
    // A source in a joined occurrence is looked up there: the same field
    // name may stand in the master and in several occurrences.
    const int16_t local = source.Alias.empty()
                              ? sel_->GetFieldFN(source.FieldName)
                              : record->CvalFieldFromName(source.FieldName, source.Alias);
    if (local < 1) continue;
    TQualifiedName target = StringToQualifiedName(item->Target());
    const std::string joinedName = AliasToTableName(target.Alias);
    TSubSchema* joined = db->Schema()->FindSubSchemaAddr(joinedName);
    if (joined == nullptr) continue;
    // A target that names only the table gets its field from JoinedFieldOf. The links are searched
    // from the table in which the source field lies, which is this dataset's own table unless the
    // source has an alias.
    const std::string joinedField =
        !target.FieldName.empty()
            ? target.FieldName
            : JoinedFieldOf(db->Schema(),
                            source.Alias.empty() ? FTableName : AliasToTableName(source.Alias),
                            source.FieldName, joined);
    if (joinedField.empty()) continue;
    const int16_t field = JoinedFieldNumber(db, joinedName, joinedField);
    if (field < 1) continue;
    // A copied selection (a reopening) has its merges again, but without
    // their names: the same merge is named, not made twice.
    if (tTable* copied = FindMerge(sel_.get(), local, joinedName, field)) {
      if (!item->Alias().empty()) copied->Record()->SetAlias(item->Alias());
      continue;
    }
    handler->fnMergePrimitive(sel_.get(), local, field, joinedName, item->Alias());
  }
}

void TMeridDB_Table::ApplySortInfo() {
  // Without a description the selection keeps whatever sort it has. With one, the old keys are
  // removed first, so the items replace them and are not added to them. An item whose field is not
  // found is left out.
  if (sel_ == nullptr || sortInfo_ == nullptr) return;
  sel_->UnSort();
  for (tSortItem* item : sortInfo_->Items()) {
    // A joined field is found in its own occurrence, as a join's source is.
    const TQualifiedName name = StringToQualifiedName(item->Field());
    const int16_t field = name.Alias.empty()
                              ? sel_->GetFieldFN(name.FieldName)
                              : sel_->Record()->CvalFieldFromName(name.FieldName, name.Alias);
    if (field >= 1) sel_->SetSortFieldByNum(field, item->Order());
  }
  sel_->Sort();
  scanned_ = -1;
}

TSortInfo* CreateSortInfoByTable(TComponent* Owner, tTabSelect* Selection) {
  auto* info = new TSortInfo(Owner);
  int number = 0;
  for (int16_t key : Selection->SortKeys()) {
    auto* item = new tSortItem(info);
    item->SetName("Item" + std::to_string(++number));
    const auto field = static_cast<int16_t>(std::abs(key));
    item->SetField(FormQualifiedNameString("", Selection->Record()->FieldName(field)));
    item->SetOrder(key > 0 ? stAscend : stDescend);
  }
  return info;
}

TJoinInfo* CreateNewJoinInfo(TComponent* Owner, tTabSelect* Selection) {
  auto* info = new TJoinInfo(Owner);
  auto* record = dynamic_cast<tGRecord*>(Selection->Record());
  int number = 0;
  for (tTable* sub : Selection->SubjectTables()) {
    const int16_t local = sub->OwnerLinkField;
    // Merges are described only for a group record, and only if the local field lies within it.
    // The item number grows after this test, so skipped merges leave no gaps in the names.
    if (record == nullptr || local < 1 || local > record->FieldNum()) continue;
    // Every merge hangs on the selection; its local field may lie in an
    // occurrence merged before it.
    tIARecord* component = record->GetOwnRecFromNum(local);
    // Item 0 of the group is the table itself. Its fields get an empty alias, which ApplyJoinInfo
    // reads as a field of the selection; fields of a merged occurrence carry that occurrence's
    // name.
    const std::string alias =
        component == record->GetItem(0) ? std::string() : component->GetRecordName();
    tIARecord* joined = sub->Record();
    const int16_t field = sub->OwnLinkField;
    const bool mainKey = (joined->FieldSpecific(field) & kSpecMainKey) != 0;
    auto* item = new tJoinItem(info);
    item->SetName("Item" + std::to_string(++number));
    // The local number counts across the whole merged record, so FieldInSubRec turns it into the
    // number within the component before the name is asked for.
    item->SetSource(
        FormQualifiedNameString(alias, component->FieldName(record->FieldInSubRec(local))));
    item->SetTarget(FormQualifiedNameString(joined->DataFName(),
                                            mainKey ? std::string() : joined->FieldName(field)));
    item->SetAlias(joined->GetRecordName());
  }
  return info;
}

// --- Replacing the selection ---

void TMeridDB_Table::SetTable(tTabSelect* Selection) {
  // Setting the present selection again does nothing. Any other is held by a local owner at once,
  // so that it is freed if closing or preparing the requests throws before InstallSelection takes
  // it.
  if (Selection == sel_.get()) return;
  Owned<tTabSelect> selection(Selection);
  const bool sameTable = AnsiSameText(Selection->Record()->DataFName(), FTableName);
  // A position means something only within the same table, and has to be read before Close. For
  // another table, 0 is kept, and no move follows the opening.
  const int32_t position = sameTable && Active() ? RecNo() : 0;
  if (Active()) Close();
  if (!sameTable) {
    FTableName = Selection->Record()->DataFName();
    // Clearing also drops the access-category request, so it is prepared again for the new table.
    // FTableName must already be changed at this point.
    requests_->Clear();
    PrepareInternalRequests();
  }
  SetJoinInfo(nullptr);
  SetSortInfo(nullptr);
  // Marks the opening as a reopening, so that the requests don't narrow the selection just handed
  // over. selectionHanded_ then keeps TakeOthersCommits from replacing it until a requery
  // succeeds.
  reopening_ = true;
  try {
    InstallSelection(selection.release());
    Open();
    selectionHanded_ = true;
    if (position >= 1) MoveTo(std::min(position, GetRecordCount()));
  } catch (...) {
    reopening_ = false;
    throw;
  }
  reopening_ = false;
  SendEvent(this, kEvTableSet, nullptr);
}

// --- Search ---

bool TMeridDB_Table::Locate(const std::string& KeyFields, const std::vector<Variant>& KeyValues,
                            uint8_t Options) {
  // Tries the cheapest way first: the current record, then a key search in the selection, then the
  // first match of one text prefix, and last a narrowed copy. The cursor moves only on success. A
  // field outside the engine record raises an exception before any search.
  CheckBrowseMode();
  tIARecord* record = CheckRecord();
  std::vector<TField*> fields;
  for (const std::string& name : Split(KeyFields, ";", true)) {
    TField* field = FieldByName(name);
    if (field->FieldNo() < 1 || field->FieldNo() > record->FieldNum()) {
      throw EMeridDB_Table_Locate_InavlidField(Format(_SLocateInvalidField, name.c_str()));
    }
    fields.push_back(field);
  }
  const bool partial = (Options & loPartialKey) != 0;
  const bool noCase = (Options & loCaseInsensitive) != 0;
  // A single value serves every field. Otherwise values pair with fields by index, and at() throws
  // when a field that is reached has no value.
  auto key = [&](size_t i) { return KeyValues.size() == 1 ? KeyValues[0] : KeyValues.at(i); };
  auto isText = [&](TField* field) {
    return BaseType(record->FieldType(static_cast<int16_t>(field->FieldNo()))) == indASCII;
  };
  auto matches = [&](TField* field, const Variant& value) {
    if (!isText(field)) return dbIsVariantsEqual(field->Value(), value);
    std::string have = field->AsString();
    const std::string want = VarToStr(value);
    // A partial match compares only as many characters as were asked for: "Ivanov" is cut to "Iva"
    // for the value "Iva" and matches.
    if (partial) have = have.substr(0, want.size());
    return noCase ? AnsiSameText(have, want) : have == want;
  };
  // If the current record already fits, the cursor stays where it is and no scroll events are
  // sent, even when an earlier record would fit too.
  if (RecNo() >= 1) {
    bool all = true;
    for (size_t i = 0; i < fields.size() && all; ++i) all = matches(fields[i], key(i));
    if (all) return true;
  }
  auto buffer = [&](TField* field, const Variant& value) {
    const auto n = static_cast<int16_t>(field->FieldNo());
    return mdb_variant_to_field_buffer(record->FieldType(n), record->FieldLen(n), value);
  };
  // The key search needs a complete value, so a partial text on a key field goes on to the
  // wildcard search below. scanned_ is dropped before the result is tested, so a failed search
  // also forces the next record to be read again.
  if (fields.size() == 1 &&
      (record->FieldSpecific(static_cast<int16_t>(fields[0]->FieldNo())) & kSpecKeyField) != 0 &&
      !(partial && isText(fields[0]))) {
    const auto n = static_cast<int16_t>(fields[0]->FieldNo());
    const std::string value = buffer(fields[0], key(0));
    const int32_t position = sel_->GetKeySel(n, value.data());
    scanned_ = -1;
    if (position < 1) return false;
    MoveTo(position);
    return true;
  }
  if (fields.size() == 1 && partial && isText(fields[0])) {
    // One text begun: the selection finds its first match itself, without
    // a copy of it (a card opened on a row, a look-up).
    const auto n = static_cast<int16_t>(fields[0]->FieldNo());
    // The text is turned into the engine's OEM code page and gets a trailing asterisk, "Iva"
    // becoming "Iva*". A positive result is a physical number and 0 means no match; a negative one
    // sends the search on to the copy.
    const int32_t phys =
        sel_->FirstWildCard(record->FieldName(n), os::AnsiToOem(VarToStr(key(0))) + "*", noCase);
    if (phys >= 0) {
      scanned_ = -1;
      const int32_t position = phys > 0 ? posPhysToLog(sel_.get(), phys) : 0;
      if (position < 1) return false;
      MoveTo(position);
      return true;
    }
  }
  // Each field narrows a copy, so the records shown stay untouched; the loop ends early once
  // nothing is left. The two selections share only physical numbers: if the copy's first record is
  // physical 57 and stands at position 4 here, the cursor moves to 4.
  Owned<tTabSelect> copy(sel_->CopyTableFull(-1));
  for (size_t i = 0; i < fields.size() && copy->tItemNum() > 0; ++i) {
    const auto n = static_cast<int16_t>(fields[i]->FieldNo());
    const std::string name = record->FieldName(n);
    if (isText(fields[i]) && partial) {
      copy->KeyWildCard(opAnd, name, os::AnsiToOem(VarToStr(key(i))) + "*", noCase);
    } else {
      const std::string value = buffer(fields[i], key(i));
      copy->KeySelect(opAnd, ftEqual, name, value.data());
    }
  }
  if (copy->tItemNum() == 0) return false;
  const int32_t position = posPhysToLog(sel_.get(), posLogToPhys(copy.get(), 1));
  if (position < 1) return false;
  MoveTo(position);
  return true;
}

void TMeridDB_Table::PositionOnMainkeyvalue(const Variant& Value) {
  if (!Active()) Open();
  tIARecord* record = CheckRecord();
  int16_t field = 0;
  for (int16_t n = 1; n <= record->FieldNum() && field == 0; ++n) {
    if ((record->FieldSpecific(n) & kSpecMainKey) != 0) field = n;
  }
  if (field == 0) return;
  const std::string key =
      mdb_variant_to_field_buffer(record->FieldType(field), record->FieldLen(field), Value);
  // The key is searched in the whole table, not in the selection. A record the selection doesn't
  // hold is found but has no logical position, and then the cursor stays; unlike AddRecByRecId,
  // nothing is joined to the selection.
  const int32_t phys =
      ::FindRecByKey(Connection()->DBMS(), FTableName, record->FieldName(field), key.data());
  if (phys < 1) return;
  const int32_t position = posPhysToLog(sel_.get(), phys);
  if (position >= 1) MoveTo(position);
}

void TMeridDB_Table::MoveTo(int32_t Position) {
  // Moving to the present position sends no scroll events.
  if (Position == RecNo()) return;
  DoBeforeScroll();
  UpdateCursor(Position);
  DoAfterScroll();
}

// --- Direct changes of the selection ---

void TMeridDB_Table::Exclude(int32_t First, int32_t Last) {
  if (sel_ == nullptr) return;
  CheckBrowseMode();
  const int32_t count = sel_->tItemNum();
  if (First == 0) First = RecNo();
  if (First < 1 || First > count) return;
  // Last is raised to First at least and cut to the count, so the default 0 removes a single
  // record.
  const int32_t last = std::min(std::max(First, Last), count);
  int32_t next = -1;
  // The record to stand on afterwards is the one after the range, or the one before it when the
  // range reaches the end. With 5 records, removing 2..3 remembers the one at 4, which is then
  // found at 2; removing 4..5 remembers the one at 3. Removing all puts the cursor at 0.
  if (last < count) {
    next = posLogToPhys(sel_.get(), last + 1);
  } else if (First >= 2) {
    next = posLogToPhys(sel_.get(), First - 1);
  }
  // The physical numbers are collected before the first removal, because each removal shifts the
  // logical positions behind it.
  std::vector<int32_t> gone;
  for (int32_t p = First; p <= last; ++p) gone.push_back(posLogToPhys(sel_.get(), p));
  for (int32_t phys : gone) sel_->KeySelect(opAnd, ftNotEqual, "", &phys);
  scanned_ = -1;
  DoBeforeScroll();
  UpdateCursor(next > 0 ? std::max(posPhysToLog(sel_.get(), next), 0) : 0);
  DoAfterScroll();
}

std::string TMeridDB_Table::GetRecId() {
  if (sel_ == nullptr) return std::string();
  const int32_t phys = posLogToPhys(sel_.get(), RecNo());
  return phys >= 1 ? std::to_string(phys) : std::string();
}

int32_t TMeridDB_Table::AddRecByRecId(const std::string& RecId, bool Scroll) {
  // The text is converted first, so that one which is no number throws before any scroll event and
  // before the selection changes.
  const int32_t phys = std::stoi(RecId);
  if (Scroll) {
    CheckBrowseMode();
    DoBeforeScroll();
  }
  // Joining a record can shift the others. Without a move, the current record is remembered by its
  // physical number and looked up again: if it stood at 3 and the new one lands at 2, the cursor
  // goes to 4 and stays on the same record.
  const std::string current = Scroll ? std::string() : GetRecId();
  sel_->JoinRecord(phys);
  scanned_ = -1;
  const int32_t position = posPhysToLog(sel_.get(), phys);
  if (Scroll) {
    UpdateCursor(position);
    DoAfterScroll();
  } else if (!current.empty()) {
    UpdateCursor(posPhysToLog(sel_.get(), std::stoi(current)));
  }
  return position;
}

void TMeridDB_Table::ResyncDataAfterSelect() {
  DoBeforeScroll();
  const int32_t count = sel_ != nullptr ? sel_->tItemNum() : 0;
  scanned_ = -1;
  // The position is kept if it still exists: 9 over 4 records becomes 4, and 0 becomes 1. An empty
  // selection is handled apart, because std::clamp requires its lower bound not to exceed the
  // upper.
  UpdateCursor(count == 0 ? 0 : std::clamp(FCurrentRec, 1, count));
  DoAfterScroll();
}

void TMeridDB_Table::SyncByRecID(const std::string& RecId) {
  if (!Active()) Open();
  // An empty list has no current record to follow (a new record's card
  // over an empty table).
  if (RecId.empty()) return;
  AddRecByRecId(RecId, true);
}

void TMeridDB_Table::SyncByKeyValue(const std::string& KeyField, const Variant& Value) {
  if (!Active()) Open();
  // The result is not used: when no record has the value, the cursor stays where it was.
  Locate(KeyField, {Value}, 0);
}

// --- Storing in forms ---

void TMeridDB_Table::WriteState(TWriter* Writer) {
  // Requests are no components, so each one to be stored gets a temporary factory created on this
  // dataset, and GetChildren hands the factories to the writer while the base class writes. They
  // are freed afterwards, also when writing fails, so that a second save doesn't store them twice.
  std::vector<TComponent*> factories;
  for (int i = 0; i < requests_->Count(); ++i) {
    const std::string& name = requests_->Get(i);
    if (!AnsiSameText(name, kUserRequest) && !AnsiSameText(name, kAdminRequest)) continue;
    factories.push_back(factory::CreateFactoryByObject(requests_->GetObject(i), this, name));
  }
  try {
    TMeridDB_DataSet::WriteState(Writer);
  } catch (...) {
    for (TComponent* f : factories) FreeObject(f);
    throw;
  }
  for (TComponent* f : factories) FreeObject(f);
}

void TMeridDB_Table::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TMeridDB_DataSet::GetChildren(Proc, Root);
  if (joinInfo_ != nullptr) {
    // Loaded finds the two descriptions by exactly these names, so they must be set before the
    // objects are passed on, and changed only in both places.
    joinInfo_->SetName("Joins");
    Proc(joinInfo_);
  }
  if (sortInfo_ != nullptr) {
    sortInfo_->SetName("Sorts");
    Proc(sortInfo_);
  }
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* child = Components(i);
    if (As<tRootReqFactory>(child) != nullptr) Proc(child);
  }
}

void TMeridDB_Table::Loaded() {
  TMeridDB_DataSet::Loaded();
  if (auto* joins = As<TJoinInfo>(FindComponent("Joins"))) {
    // The description read from the form is a component of this dataset. It is taken out of the
    // component list before the setter makes joinInfo_ its owner, so that it isn't freed twice.
    // The sorts go the same way.
    RemoveComponent(joins);
    SetJoinInfo(joins);
  }
  if (auto* sorts = As<TSortInfo>(FindComponent("Sorts"))) {
    RemoveComponent(sorts);
    SetSortInfo(sorts);
  }
  if (Connection() != nullptr) SafeRecoverRequests(Connection(), this, requests_.get(), true);
  // A dataset still closed applies the descriptions when it opens. One already open was opened
  // without them, so joins or sorts make it reopen, and requests alone make it requery.
  if (!Active()) return;
  if (joinInfo_ != nullptr || sortInfo_ != nullptr) {
    Update();
  } else if (requests_->Count() > 0) {
    Requery();
  }
}
