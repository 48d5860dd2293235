/*
 * Supplies one report node with its records by answering the events sent to the node's item.
 * Prepare builds the request that links the node to its chief; each build then either reads a
 * single record by key or runs the request and loads the result into a table object, which scan,
 * count, row id and field address read from. Sets are asked for by a node-set event that climbs
 * the chain of chiefs, so a node can also be answered relative to a node further up. Who frees an
 * answer travels with it in the Keep flag, and ReleaseNodeSet follows that flag.
 */
#include "dbui/rwfexec/fdks_builder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/access_category.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/ks_table.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/rwfexec/scan_codes.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/report_params.h"
#include "uiframework/reports/rwf_events.h"
#include "uiframework/reports/rwf_exec.h"
#include "uiframework/reports/rwf_flags.h"

namespace {

// Field flag of a key field (a unique key of its table).
constexpr uint32_t kKeyFieldFlag = 0x4000;
// Value-set limit flag: the limit does not free its value set.
constexpr uint16_t kLimitKeepsValue = 64;
// A read by key (a key search and a record read) costs about what reading
// this many records in one walk over the table does.
constexpr int64_t kRecordsPerKeyRead = 16;
// The most record bytes a node keeps in memory for a run.
constexpr int64_t kMaxKeptBytes = int64_t{64} << 20;

// Clears the caller's pointer along with freeing, so that no member is left pointing at a freed
// set.
void FreeSet(tMAB*& set) {
  TObject* object = set;
  mdbapi::FreeDBHandle(object);
  set = nullptr;
}

bool HasRecords(tMAB* set) { return set != nullptr && mdbapi::ItemNum(set) > 0; }

// Steps are counted from 1, so i must lie between 1 and ChainCount: Entry(node, 2) is Items[1],
// the first step below the chief.
const tTransferEntry& Entry(const tFDItem* node, int i) { return node->TransInfo->Items[i - 1]; }

int ChainCount(const tFDItem* node) {
  return node->TransInfo != nullptr ? node->TransInfo->Count() : 0;
}

// An empty relation of Table: record number 0 never exists.
tMAB* EmptyRelation(TObject* table) {
  tMAB* set = mdbapi::GetRecRelTable(table);
  const int32_t zero = 0;
  mdbapi::Select(set, opAnd, slEqual, 0, &zero, nullptr);
  return set;
}

// The relation of Table the executor's user may read.
tMAB* TableRelation(TObject* table, bool waive) {
  return mdbapi::GetPreFilteredRelTable(mdbapi::DescrOf(table), waive);
}

}  // namespace

// A null node, or one whose handlers give no answer, yields an Answer of null. Callers must tell
// that apart from an empty set.
tEvent_NodeSet RequestNodeSet(tFDItemDS* Node, tFDItemDS* Asker) {
  tEvent_NodeSet data;
  data.Node = Node;
  data.Asker = Asker;
  if (Node != nullptr) SendEvent(Node, kEvNodeSet, &data);
  return data;
}

// Frees the set only when the asker owns it. With Keep set it still belongs to the answering
// builder, and freeing it here would leave that builder with a dangling resultSet_.
void ReleaseNodeSet(tEvent_NodeSet& Set) {
  if (!Set.Keep) FreeSet(Set.Answer);
  Set.Answer = nullptr;
  FreeReqHandle(Set.RequestSlot);
}

tFDKSBuilder::tFDKSBuilder(tFDItemDS* Item, tRWFExec* Exec, TMeridDB_Connection* Connection)
    : item_(Item), exec_(Exec), connection_(Connection) {
  // From here on the item's events reach this object; hnd_ItemGone deletes it when the item goes,
  // so the builder must live on the heap.
  SetBusy(true);
}

tFDKSBuilder::~tFDKSBuilder() {
  // source_ is freed apart from root_, because the limits made over it carry kLimitKeepsValue and
  // leave it alone.
  FreeSet(resultSet_);
  FreeSet(source_);
  FreeReqHandle(root_);
  if (tableOwned_ != nullptr) FreeObject(tableOwned_);
}

void tFDKSBuilder::SetBusy(bool install) {
  using H = TComEventHandler;
  const std::pair<std::string_view, H> handlers[] = {
      {kEvItemPrepare, H::Bind<&tFDKSBuilder::hnd_Prepare>(this)},
      {kEvItemBuild, H::Bind<&tFDKSBuilder::hnd_Build>(this)},
      {kEvItemScan, H::Bind<&tFDKSBuilder::hnd_Scan>(this)},
      {kEvItemNum, H::Bind<&tFDKSBuilder::hnd_Count>(this)},
      {kEvItemRowId, H::Bind<&tFDKSBuilder::hnd_RowId>(this)},
      {kEvItemAggregate, H::Bind<&tFDKSBuilder::hnd_Aggregate>(this)},
      {kEvItemFieldAddr, H::Bind<&tFDKSBuilder::hnd_FieldAddr>(this)},
      {kEvNodeSet, H::Bind<&tFDKSBuilder::hnd_Set>(this)},
      {kEvNodeOrder, H::Bind<&tFDKSBuilder::hnd_Order>(this)},
      {kEvItemFree, H::Bind<&tFDKSBuilder::hnd_Free>(this)},
      {kEvBeforeFree, H::Bind<&tFDKSBuilder::hnd_ItemGone>(this)}};
  for (const auto& [id, handler] : handlers) SetupEventHandler(item_, id, handler, install);
}

// The result goes into each request and table relation made here, and a true value also skips the
// access category check on a record read by key.
bool tFDKSBuilder::Waive() const { return exec_ != nullptr && exec_->Flag != 0; }

// The object no longer exists after this call, so nothing may follow that uses a member.
void tFDKSBuilder::hnd_ItemGone(TComEvent&) { FreeObject(this); }

// ---- Prepare

void tFDKSBuilder::hnd_Prepare(TComEvent&) {
  tFDItem* node = item_->Node;
  const int count = ChainCount(node);
  // Preparing again starts afresh: the old request, source set and chief field may belong to an
  // earlier state of the node.
  FreeReqHandle(root_);
  FreeSet(source_);
  linkNode_ = nullptr;
  // root_ stays null here, which OwnSet later takes as having no answer.
  if (count == 0 || Entry(node, count).Table == nullptr) return;
  // This makes the node only a candidate for reading by key; the link and the key flag of the
  // field are checked below.
  single_ = node->Request == nullptr && (node->Flags & nfExtUse) == 0 && count == 2;
  TObject* last = Entry(node, count).Table;
  root_ = NewRootReq(last, rqAnd);
  InstallChiefNodesParamsSupport(node, root_);
  if (count > 1) {
    const std::string link = mdbapi::FieldName(Entry(node, 1).Table, Entry(node, 1).DstField);
    tLimit* limit = nullptr;
    // The list links compare with a set of chief values, so their parameter stands for the chief
    // node itself. The other links compare with one value, and the parameter is named after the
    // field: a link field "Code" gives "Code(1)".
    if (node->Link == slInList || node->Link == slNotInList) {
      paramName_ = fnNode(1);
      limit = NewGPSetLimit(0, link, paramName_);
    } else {
      paramName_ = link + "(1)";
      limit = NewGPLimit(0, paramName_);
    }
    // With three or more steps the link field lies in the table of step 2 and not in the node's
    // last table, so the request needs the inverted path to get there. With two steps they are the
    // same table.
    PTransferInfo inverted = count >= 3 ? GetInvertTransInfo(node->TransInfo, 1) : nullptr;
    const int16_t fieldA = Entry(node, 2).SrcField;
    NewRequest(static_cast<tRequest*>(root_), node->Link, inverted, fieldA, limit, nullptr);
    // Equality with a unique key can match one record at most, which is what lets a build skip the
    // request and read by key.
    single_ = single_ && inverted == nullptr && node->Link == slEqual &&
              (mdbapi::FieldFlag(Entry(node, 2).Table, fieldA) & kKeyFieldFlag) != 0;
  }
  // The node's own restriction is worked out once here and reused by later builds. With either
  // flag set no such fixed set is made.
  if ((node->Flags & (nfParUse | nfExtUse)) == 0) {
    source_ = node->Request != nullptr ? GetReqResult(node->Request, Waive())
                                       : TableRelation(node->Table(), Waive());
  }
  if (node->Request != nullptr) {
    if ((node->Flags & nfParUse) != 0) {
      // A copy goes into the tree because node->Request is used again: RequestPath copies it for
      // other askers.
      TObject* copy = CopyReq(node->Request);
      AttachRequest(copy, root_, rqAnd);
    } else {
      // The request refers to source_ without owning it, as the builder still needs the set for
      // StepRelation and RequestPath.
      tLimit* limit = NewVSetLimit(kLimitKeepsValue, node->Table(), "", source_);
      NewRequest(static_cast<tRequest*>(root_), slInList, nullptr, 0, limit, nullptr);
    }
  }
  // The link's limit learns where its chief value comes from only when the
  // request is set up again.
  ReSetRequest(root_);
  // The chief's value is read for every build: its field is found once.
  tUpLinkInfo link;
  if (single_ && GetUpLinkInfo(paramName_, node, link)) {
    linkNode_ = link.Node;
    linkField_ = link.Field;
  }
}

// ---- Build

void tFDKSBuilder::hnd_Build(TComEvent&) {
  tFDItem* node = item_->Node;
  const int count = ChainCount(node);
  // A node without a table of its own (the report's database node) has no
  // records to read. A one-step node on a table reads that table: leaving
  // it unbuilt would print a top-level table as empty.
  if (count == 0 || Entry(node, count).Table == nullptr) return;
  if (!tableLooked_) {
    // Set before the lookup, so a table that cannot be opened is not looked for again at every
    // build; table_ then stays null and the build returns early.
    tableLooked_ = true;
    TObject* last = Entry(node, count).Table;
    // The table's own database when the executor has no open engine
    // connection of its own.
    tASubd* db = connection_ != nullptr && connection_->DBMS() != nullptr
                     ? static_cast<tASubd*>(connection_->DBMS())
                     : mdbapi::GetOwnDataBase(last);
    const std::string name = mdbapi::GetName(last);
    auto* handler = db != nullptr ? dynamic_cast<TKsHandler*>(db->SubSchemaOpen(name)) : nullptr;
    if (handler == nullptr) return;
    handler_ = handler;
    tableOwned_ = dynamic_cast<tTabSelect*>(handler->GetEmptyTable());
    table_ = tableOwned_;
    if (table_ == nullptr) return;
    table_->BuildVirtual(1, 1000);
    table_->AutomaticKey = false;
  }
  if (table_ == nullptr) return;
  table_->ClearDomain();
  if (single_) {
    const void* value = nullptr;
    // The field found in Prepare gives the value directly. Without it the parameter is resolved by
    // name at each build, which is slower but gives the same kind of address.
    if (linkNode_ != nullptr) {
      if (linkNode_->RunItem != nullptr) value = linkNode_->RunItem->FieldAddr(linkField_);
    } else {
      value = reinterpret_cast<const void*>(ChiefNodesParamFI(node, kPfAddress, paramName_, 0));
    }
    // Without a chief value there is nothing to search for, so the build stops with a logged error
    // and does not print the node as empty.
    if (value == nullptr) {
      throw ELog(EError(Format(_SNoChiefRecord, node->GetVName().c_str(), paramName_.c_str())), 1);
    }
    recNo_ = ReadByKey(value);
    // The key read bypasses the filtered relations the other path uses, so access is checked on
    // the record itself. A record the user may not read then counts as not found.
    if (recNo_ > 0 && !Waive() && NeedAccessCategoryRestrict(table_->Record()) &&
        !CheckAccessCategory(table_->Record())) {
      recNo_ = 0;
    }
    if (recNo_ < 0) recNo_ = 0;
    // recNo_ serves the count and the row id, while hasRecord_ marks the record as not yet
    // delivered by hnd_Scan.
    hasRecord_ = recNo_ > 0;
    item_->Record = table_->Record();
    return;
  }
  // A set kept from an earlier build would answer the request below: a
  // sub-report's executor starts its next run without freeing its nodes.
  FreeSet(resultSet_);
  // Asking as its own asker leads to OwnSet, which runs the request because resultSet_ was just
  // cleared.
  tEvent_NodeSet set = RequestNodeSet(item_, item_);
  FreeReqHandle(set.RequestSlot);
  table_->UnSort();
  if (set.Answer != nullptr) {
    set.Answer->BeforeResultsModify();
    // The table and the set each keep a result of their own.
    tKsResult copy = nullptr;
    const int16_t status = ksCopyResults(copy, set.Answer->Result());
    set.Answer->SetError(status);
    table_->ChangeResetClearBCB(copy);
    if (set.Answer != resultSet_) {
      // A kept set stays with its owner and is copied; otherwise this builder takes it over and
      // frees it later. The set then answers further requests until the next build or hnd_Free.
      tMAB* taken = set.Keep ? mdbapi::CopyRelTable(set.Answer) : set.Answer;
      FreeSet(resultSet_);
      resultSet_ = taken;
    }
  } else {
    // No record has number 0, so without an answer this selection leaves the table empty and drops
    // the records of the previous build.
    const int32_t zero = 0;
    table_->KeySelect(opAnd, ftEqual, "", &zero);
  }
  tEvent_NodeOrder order{item_, table_};
  tTabSelect* own = table_;
  // During the ordering event the table travels in the event data, and the handlers that read
  // table_ find none. It has to be put back on both ways out, or later builds would return early
  // without records.
  table_ = nullptr;
  try {
    SendEvent(item_, kEvNodeOrder, &order);
  } catch (...) {
    table_ = own;
    throw;
  }
  table_ = own;
  // Sorting moves the position, so the walk is set to the first record only afterwards.
  table_->tGoTop();
  item_->Record = table_->Record();
}

// Returns the number of the record found, with its bytes in the table's buffer, whichever source
// is used. Both ways must leave the buffer filled alike, since item_->Record reads from it.
int32_t tFDKSBuilder::ReadByKey(const void* value) {
  if (!KeepRecords()) {
    // The count of direct reads feeds the cost estimate in KeepRecords.
    ++keyReads_;
    return table_->GetFromKey(Entry(item_->Node, 2).SrcField, value);
  }
  // As the table object's own read by key leaves its buffer.
  const char* record = nullptr;
  const int32_t recNo = keyRecords_.Find(value, record);
  char* buffer = table_->Buffer();
  if (recNo > 0) {
    std::memcpy(buffer, record, std::min(table_->BufferSize(), keyRecords_.RecordLength()));
  } else {
    std::memset(buffer, 0, table_->BufferSize());
  }
  return recNo;
}

// Decides whether the whole table is worth holding in memory, and loads it when it is. A negative
// keySuits_ means not yet judged; 0 is final for this builder, also after a failed load.
bool tFDKSBuilder::KeepRecords() {
  if (exec_ == nullptr || handler_ == nullptr || keySuits_ == 0) return false;
  // What was read belongs to one run: the next one reads the table again.
  if (exec_->RunSerial() != keyRun_) {
    keyRun_ = exec_->RunSerial();
    keyRecords_.Clear();
    keyReads_ = 0;
    keyChiefCount_ = keyTableCount_ = -1;
  }
  if (keyRecords_.Loaded()) return true;
  const int16_t field = Entry(item_->Node, 2).SrcField;
  size_t offset = 0, length = 0;
  // The offset is passed on less 3, so a smaller one would wrap around as an unsigned value.
  const bool placed = handler_->FieldPlace(field, offset, length) && offset >= 3;
  if (keySuits_ < 0) {
    tpSchemaField* domain = handler_->GetPSchF(field);
    const DataType type = domain != nullptr ? domain->GetFieldType() : indNone;
    // A merged table's records are read with each of the table's.
    keySuits_ = placed && tKeyRecords::Suits(type, length) && table_->SubjectTables().empty() &&
                        !table_->Joined
                    ? 1
                    : 0;
    if (keySuits_ == 0) return false;
  }
  if (keyTableCount_ < 0) {
    // Both counts are taken once per run, marked by -1 until then, so repeated key reads do not
    // count the records again.
    keyTableCount_ = handler_->DataCount();
    tFDItemDS* chief = item_->ChiefItem();
    keyChiefCount_ = chief != nullptr ? chief->ItemNum() : 0;
  }
  // The limit is 67108864 bytes: at 200 bytes a record, 335544 records still fit and one more does
  // not.
  if (keyTableCount_ * handler_->RecordLength() > kMaxKeptBytes) return false;
  // The reads expected are the larger of the chief's record count and the reads made so far plus
  // this one. For 1600 records and a chief of 40, the first 99 reads go to the table; the 100th
  // gives 100 * 16 = 1600 and loads it.
  const int64_t reads = std::max(keyReads_ + 1, keyChiefCount_);
  if (reads * kRecordsPerKeyRead < keyTableCount_) return false;
  // A separate table object walks the records, so the buffer and position of table_ are not
  // disturbed.
  Owned<tTable> reader(handler_->GetEmptyTable());
  auto* engineReader = dynamic_cast<TAKsTable*>(reader.get());
  if (engineReader == nullptr || !keyRecords_.Load(engineReader, offset - 3, length,
                                                   static_cast<size_t>(handler_->RecordLength()))) {
    keySuits_ = 0;
    return false;
  }
  return true;
}

// Works on the table from the event data, as table_ is null while this event runs. Fewer than two
// records need no sorting.
void tFDKSBuilder::hnd_Order(TComEvent& event) {
  auto* data = static_cast<tEvent_NodeOrder*>(event.Data);
  tFDItem* node = item_->Node;
  tTabSelect* table = data->Table;
  if (table == nullptr || node->SortList == nullptr || node->SortList->Fields.empty() ||
      table->tItemNum() < 2) {
    return;
  }
  const int room = table->CalcNumSortField();
  int used = 0;
  for (int16_t field : node->SortList->Fields) {
    // Fields beyond what the table can sort by are dropped from the end of the list, so the
    // leading ones keep their rank.
    if (used++ >= room) break;
    // The sign carries the direction: -3 sorts by field 3 descending, 3 ascending.
    table->SetSortFieldByNum(static_cast<int16_t>(field < 0 ? -field : field),
                             field < 0 ? stDescend : stAscend);
  }
  table->Sort();
}

// ---- Reading

void tFDKSBuilder::hnd_Scan(TComEvent& event) {
  auto* data = static_cast<tEvent_ItemScan*>(event.Data);
  tFDItem* node = item_->Node;
  // Both flags start as "nothing here", so the branches below only change them when a record is
  // delivered.
  data->NoRecord = 1;
  data->LastRecord = 1;
  if (single_ && table_ != nullptr) {
    if (hasRecord_) {
      hasRecord_ = false;
      data->NoRecord = 0;
    } else {
      // The scan after the single record ends the walk, and from then on the count and row id are
      // 0.
      recNo_ = 0;
    }
    return;
  }
  if (table_ != nullptr && !table_->tEndOfData()) {
    table_->ItemScan();
    data->NoRecord = 0;
    // The end is tested after the step, so the last record already reports itself: two records
    // give LastRecord 0, then 1, and a third scan gives NoRecord 1.
    data->LastRecord = table_->tEndOfData() ? 1 : 0;
    return;
  }
  // A node without own source delivers one row per build (a top node whose
  // fields show parameters or totals).
  if (node->Table() == nullptr && node->Chief == nullptr && item_->RunNumber == 0) {
    data->NoRecord = 0;
  }
}

void tFDKSBuilder::hnd_Count(TComEvent& event) {
  auto* data = static_cast<tEvent_ItemValue*>(event.Data);
  if (table_ == nullptr) return;
  data->Value = single_ ? (recNo_ > 0 ? 1 : 0) : table_->tItemNum();
}

void tFDKSBuilder::hnd_RowId(TComEvent& event) {
  auto* data = static_cast<tEvent_ItemValue*>(event.Data);
  if (table_ == nullptr) return;
  if (single_) {
    data->Value = recNo_;
    return;
  }
  // The scan has moved past the current record.
  const int32_t position = table_->tGetPos();
  // At position 4 the current record is number 3: the table steps back to it, takes its physical
  // number and returns to 4. Without the return the next scan would deliver the record again.
  table_->tGotoNum(position - 1);
  data->Value = table_->ConvPosToFiz();
  table_->tGotoNum(position);
}

void tFDKSBuilder::hnd_FieldAddr(TComEvent& event) {
  auto* data = static_cast<tEvent_ItemFieldAddr*>(event.Data);
  tFDItem* node = item_->Node;
  // The number one past the last field asks for the node's record set itself: in a table of 12
  // fields, field 13 returns resultSet_.
  if (node->Table() != nullptr && data->Field == mdbapi::FieldCount(node->Table()) + 1) {
    data->Address = reinterpret_cast<char*>(resultSet_);
    return;
  }
  if (table_ == nullptr) return;
  tIARecord* record = table_->Record();
  const auto n = static_cast<int16_t>(data->Field);
  if (n < 1 || n > record->FieldNum()) return;
  char* address = record->GetFieldAddr(n);
  const DataType type = record->FieldType(n);
  const uint16_t length = record->FieldLen(n);
  // Texts are read as C strings: a full-width text must end in the field.
  if ((type == indASCII || type == indMemo || type == indBinary) && length > 0) {
    address[length - 1] = 0;
  }
  data->Address = address;
}

void tFDKSBuilder::hnd_Aggregate(TComEvent& event) {
  auto* data = static_cast<tEvent_ItemAggregate*>(event.Data);
  // The group is the asker, so the function runs over the node's records below that group, and
  // over the node's own current set when the group is the node itself.
  tEvent_NodeSet set = RequestNodeSet(item_, data->Group);
  try {
    // With no records Result keeps what the sender put there.
    if (HasRecords(set.Answer)) {
      mdbapi::FieldFun(set.Answer, static_cast<int16_t>(data->Field), data->Func, data->Result);
    }
  } catch (...) {
    ReleaseNodeSet(set);
    throw;
  }
  ReleaseNodeSet(set);
}

void tFDKSBuilder::hnd_Free(TComEvent&) {
  // The table object, source_ and the request stay, so the node can be built again without another
  // Prepare.
  FreeSet(resultSet_);
  hasRecord_ = false;
  recNo_ = 0;
}

// ---- The node's set

void tFDKSBuilder::hnd_Set(TComEvent& event) {
  auto* data = static_cast<tEvent_NodeSet*>(event.Data);
  // Nodes below ask up the chain; the top of it answers none of them, but
  // a top node on a table still answers its own build.
  if (data->Node != item_) return;
  if (item_->Node->Chief == nullptr && data->Asker != item_) return;
  event.Handled = true;
  if (data->Asker == item_) {
    // The node's own request gives the records under the current chief record, whereas SetForOther
    // gathers those under all chief records that belong to the asker.
    OwnSet(*data);
    return;
  }
  try {
    SetForOther(*data);
  } catch (...) {
    // An exception keeps RequestNodeSet from returning the data to its caller, so the request must
    // be released here.
    FreeReqHandle(data->RequestSlot);
    throw;
  }
}

void tFDKSBuilder::OwnSet(tEvent_NodeSet& data) {
  tFDItem* chief = item_->Node->Chief;
  if (resultSet_ != nullptr) {
    data.Answer = resultSet_;
    data.Keep = true;
    return;
  }
  if (root_ == nullptr) return;
  tFDItemDS* chiefItem = item_->ChiefItem();
  // A chief without records makes the answer empty without running the request. The top database
  // node has neither table nor chief and reads no records, so its count of 0 must not empty the
  // nodes below it.
  if (chief != nullptr && (chief->Table() != nullptr || chief->Chief != nullptr) &&
      chiefItem != nullptr && chiefItem->ItemNum() == 0) {
    data.Answer = EmptyRelation(Entry(item_->Node, ChainCount(item_->Node)).Table);
    return;
  }
  data.Answer = GetReqResult(root_, Waive());
}

void tFDKSBuilder::SetForOther(tEvent_NodeSet& data) {
  tFDItem* node = item_->Node;
  const int count = ChainCount(node);
  if (count == 0) return;
  // One step means there is no link field to the chief, so the node's own set is merely
  // intersected with whatever the chief answers; a null answer leaves it unrestricted.
  if (count == 1) {
    tMAB* answer = node->Request != nullptr ? GetReqResult(node->Request, Waive())
                                            : TableRelation(node->Table(), Waive());
    if (HasRecords(answer)) {
      tEvent_NodeSet chief = RequestNodeSet(item_->ChiefItem(), data.Asker);
      if (chief.Answer != nullptr) {
        mdbapi::LogicOper(opAnd, answer, chief.Answer);
      }
      ReleaseNodeSet(chief);
    }
    data.Answer = answer;
    return;
  }
  tEvent_NodeSet chief = RequestNodeSet(item_->ChiefItem(), data.Asker);
  try {
    if (chief.RequestSlot != nullptr) {
      TObject* request = chief.RequestSlot;
      // The chief's request becomes the value of this node's limit, which then frees it. Clearing
      // the slot keeps ReleaseNodeSet from freeing it a second time.
      chief.RequestSlot = nullptr;
      RequestPath(data, request, false);
    } else if (chief.Answer == nullptr || mdbapi::ItemNum(chief.Answer) == 0) {
      // No chief records: nothing below them.
    } else if ((node->Flags & (nfParUse | nfExtUse)) != 0) {
      tMAB* value = chief.Answer;
      // Keep is saved and passed on because it decides whether the new limit may free the set;
      // Answer is cleared as the set has been handed over.
      const bool keep = chief.Keep;
      chief.Answer = nullptr;
      RequestPath(data, value, keep);
    } else {
      data.Answer = ChainWalk(chief.Answer);
      if (data.Answer == chief.Answer) chief.Answer = nullptr;
    }
  } catch (...) {
    ReleaseNodeSet(chief);
    throw;
  }
  ReleaseNodeSet(chief);
}

tMAB* tFDKSBuilder::StepRelation(int i) {
  tFDItem* node = item_->Node;
  if (i == ChainCount(node)) {
    // Each step narrows its relation in place, so the walk gets a copy and source_ stays whole for
    // the next request.
    return source_ != nullptr ? mdbapi::CopyRelTable(source_)
                              : TableRelation(Entry(node, i).Table, Waive());
  }
  return TableRelation(Entry(node, i).Table, Waive());
}

// Goes from the chief's set down the table chain, replacing the answer by the matching records of
// each next table. An empty set ends the walk early. Intermediate sets are freed on the way, but
// never chiefSet, which remains the caller's.
tMAB* tFDKSBuilder::ChainWalk(tMAB* chiefSet) {
  tFDItem* node = item_->Node;
  tMAB* answer = chiefSet;
  for (int i = 2; i <= ChainCount(node) && HasRecords(answer); ++i) {
    tMAB* step = StepRelation(i);
    try {
      if (i == 2) {
        SubordinateSelect(step, answer);
      } else {
        // For step 3, field SrcField of entry 3 is matched against field DstField of entry 2 over
        // the records found so far.
        mdbapi::Transfer(step, opAnd, Entry(node, i).SrcField, Entry(node, i - 1).DstField, answer);
      }
    } catch (...) {
      FreeSet(step);
      if (answer != chiefSet) FreeSet(answer);
      throw;
    }
    if (answer != chiefSet) FreeSet(answer);
    answer = step;
  }
  return answer;
}

void tFDKSBuilder::SubordinateSelect(tMAB* child, tMAB* parent) {
  tFDItem* node = item_->Node;
  switch (node->Link) {
    case slEqual:
    case slInList:
      mdbapi::Transfer(child, opAnd, Entry(node, 2).SrcField, Entry(node, 1).DstField, parent);
      return;
    case slCodeAll:
    case slRootAll:
      SubordinateByCode(child, parent);
      return;
    default:
      // Other links have no set form here and raise an error, as an unrestricted child set would
      // print records that do not belong to the chief.
      throw ELog(EError(Format(_SSubordinateNotSupported, OpPhrase(node->Link))), 1);
  }
}

void tFDKSBuilder::SubordinateByCode(tMAB* child, tMAB* parent) {
  tFDItem* node = item_->Node;
  if (!HasRecords(child)) return;
  if (!HasRecords(parent)) {
    // Without parent codes nothing can be subordinate, so the child set is emptied and not left at
    // all its records.
    mdbapi::MakeEmpty(child);
    return;
  }
  SelectSubordinateCodes(child, Entry(node, 2).Table, Entry(node, 2).SrcField, parent,
                         Entry(node, 1).Table, Entry(node, 1).DstField, node->Link);
}

void tFDKSBuilder::RequestPath(tEvent_NodeSet& data, TObject* valueSet, bool keep) {
  tFDItem* node = item_->Node;
  const int count = ChainCount(node);
  FreeReqHandle(data.RequestSlot);
  TObject* root = NewRootReq(Entry(node, count).Table, rqAnd);
  data.RequestSlot = root;
  InstallChiefNodesParamsSupport(node, root);
  const std::string link = mdbapi::FieldName(Entry(node, 1).Table, Entry(node, 1).DstField);
  // The flag follows the owner of valueSet: a kept set stays with the builder that answered, any
  // other is freed with this request.
  tLimit* limit = NewVSetLimit(keep ? kLimitKeepsValue : 0, node->Chief->Table(), link, valueSet);
  PTransferInfo inverted = count >= 3 ? GetInvertTransInfo(node->TransInfo, 1) : nullptr;
  // The limit holds a set of chief records and not one value, so the link is always by list here,
  // whatever node->Link says.
  NewRequest(static_cast<tRequest*>(root), slInList, inverted, Entry(node, 2).SrcField, limit,
             nullptr);
  if (node->Request != nullptr) {
    if ((node->Flags & nfParUse) != 0) {
      TObject* copy = CopyReq(node->Request);
      AttachRequest(copy, data.RequestSlot, rqAnd);
    } else if (source_ != nullptr) {
      tLimit* own = NewVSetLimit(kLimitKeepsValue, node->Table(), "", source_);
      NewRequest(static_cast<tRequest*>(data.RequestSlot), slInList, nullptr, 0, own, nullptr);
    }
  }
  ReSetRequest(data.RequestSlot);
  // The request stays in RequestSlot beside its answer, so a node further down can nest it in its
  // own request; ReleaseNodeSet frees it otherwise.
  data.Answer = GetReqResult(data.RequestSlot, Waive());
}
