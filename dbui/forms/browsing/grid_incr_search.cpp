/*
 * Turns filter row texts into data layer requests and runs them on the selection of the table the
 * grid shows. A text event only edits requests_: ProcessTextChanged looks the column up with
 * FindIncREQ, then adds, rewrites or deletes its request. Running comes with separate events: a
 * field increment executes one request on the present selection, while a full increment requeries
 * the table and so reaches hnd_InternalFilter, which runs them together through ExecAllIncrReq.
 * That second way needs handlers on the grid's present dataset, so FollowDataSet must move them
 * whenever the dataset has changed.
 */
#include "dbui/forms/browsing/grid_incr_search.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/group_record.h"
#include "dblayer/records/type_to_str.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "descriptions/schema/sub_schema.h"
#include "dblayer/requests/requests.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_table.h"
#include "lib/masks/str_search.h"
#include "platform/os/codepage.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Converted values and masks are built in a buffer of this size; a wildcard
// mask takes at most 255 bytes of it.
constexpr size_t kValueBuffer = 256;
// One less than kValueBuffer, so a zero-filled buffer keeps a closing zero: a mask of 300 bytes is
// cut to 255 and byte 255 stays zero.
constexpr uint16_t kMaskLength = 255;

// Depends on the numeric order of the type constants: a type numbered between indShortInt and
// indExtended is searched by equality, so a constant inserted there changes how its columns are
// searched.
bool IsEqualityType(uint8_t type) {
  return (type >= indShortInt && type <= indExtended) || type == indCode;
}

TMeridDB_Table* EngineTable(TMDBGrid* grid) {
  return As<TMeridDB_Table>(grid->DataLink()->DataSet());
}

// The table object of the selection whose record is `record`: the selection
// itself or one of the tables merged into it.
tTable* TableOfRecord(tTable* selection, const tIARecord* record) {
  // Depth-first search through the merged tables. Records are compared by address, not by content,
  // so a table merged in twice with two record objects is told apart.
  if (selection->Record() == record) return selection;
  for (tTable* sub : selection->SubjectTables()) {
    if (tTable* found = TableOfRecord(sub, record)) return found;
  }
  return nullptr;
}

// Where field n of the selection's record lives: the table object and the
// field's number in that table.
struct TFieldOwner {
  tTable* Table = nullptr;
  int16_t Field = 0;
};
TFieldOwner OwnerOfField(tTabSelect* selection, int16_t n) {
  tIARecord* record = selection->Record();
  // In a record that is not compound the field number already is the table's own number. The cast
  // to tGRecord below is valid only after this test.
  if (!record->IsCompaund()) return {selection, n};
  auto* compound = static_cast<tGRecord*>(record);
  tTable* owner = TableOfRecord(selection, record->GetOwnRecFromNum(n));
  // A part whose table is unknown (or the browsed one) is searched here.
  if (owner == nullptr || owner->Record() == compound->GetItem(0)) {
    return {selection, compound->FieldInSubRec(n)};
  }
  return {owner, compound->FieldInSubRec(n)};
}

TObject* DescrOfTable(tTable* table) { return mdbapi::GetOwnTableDescr(table); }

// The limit of a column request (its one condition's low limit).
tLimitReq* ColumnCondition(tRootReq* request) {
  if (request == nullptr || request->Items().empty()) return nullptr;
  // Looking at the first item is enough to identify a column, because AddColumnREQ gives the
  // conditions of one root the same field and path. An item that is no tLimitReq yields nil.
  return dynamic_cast<tLimitReq*>(request->Items().front());
}

bool SamePath(const tTransferInfo* a, const tTransferInfo* b) {
  // A nil path stands for a field of the browsed table itself, so two nil paths match and a nil
  // path never matches a real one.
  if (a == nullptr || b == nullptr) return a == b;
  return a->Items == b->Items;
}

// Disposes the path on every way out of FindIncREQ, including the return from inside its loop.
struct PathGuard {
  PTransferInfo path;
  ~PathGuard() { DisposeTransInfo(path); }
};

void hnd_CreateDefault(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateGridIncrSearch*>(Event.Data);
  // The pointer is not kept here: the constructor ties the object to the grid's kEvDestroying,
  // which closes it.
  new TGridIncrSearch(data->Browser->Grid());
}

void hnd_PrepareBrowser(void*, TComEvent& Event) {
  TTableBrowserConnector* connector =
      static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector;
  TTableBrowser* browser = connector != nullptr ? connector->Browser : nullptr;
  Contract(browser != nullptr && browser->GetDataSet() != nullptr,
           "Инкрементный поиск: у просмотра нет набора данных");
  // Browsers over other kinds of dataset are left without a search object; this is a normal case,
  // unlike the missing dataset checked above.
  if (As<TMeridDB_Table>(browser->GetDataSet()) == nullptr) return;
  TEvent_CreateGridIncrSearch data{browser};
  // The struct lives on this stack frame, so a handler may use it only during the call. The
  // default runs when no handler takes the event over.
  SendEventEx(AppEventList(), kEvCreateGridIncrSearch, &data,
              ProcToEventHandler(&hnd_CreateDefault));
}

void hnd_AnswerCaseInsensitive(void*, TComEvent& Event) {
  *static_cast<bool*>(Event.Data) = true;
  Event.Handled = true;
}

}  // namespace

TGridIncrSearch::TGridIncrSearch(TMDBGrid* Grid)
    : grid_(Grid), filterHandler_(GetGridFilterHandler(Grid)) {
  // CloseSelf is bound to the grid's destruction because no owner holds a pointer through which to
  // delete this object.
  InstallEventHandler(grid_, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(grid_, kEvGridFilterTextChanged,
                      TComEventHandler::Bind<&TGridIncrSearch::hnd_TextChanged>(this));
  InstallEventHandler(grid_, kEvGridFilterFieldIncrement,
                      TComEventHandler::Bind<&TGridIncrSearch::hnd_FieldIncrement>(this));
  InstallEventHandler(grid_, kEvGridFilterFullIncrement,
                      TComEventHandler::Bind<&TGridIncrSearch::hnd_FullIncrement>(this));
  InstallEventHandler(grid_, kEvMDBGridFilterRemoved,
                      TComEventHandler::Bind<&TGridIncrSearch::hnd_RemoveFilter>(this));
  // dataSet_ is still nil here, so a dataset the grid already has gets its handlers now; later
  // ones are picked up by the event handlers.
  FollowDataSet();
  // Stays false when nobody answers, which leaves the wildcard search case-sensitive.
  bool answer = false;
  SendEvent(AppEventList(), kEvIncrSearchCaseInsensitive, &answer);
  caseInsensitive_ = answer;
}

TGridIncrSearch::~TGridIncrSearch() {
  // The dataset's handlers are bound to this object and use requests_, so they come off before the
  // requests are freed.
  SetupDataSetHandlers(false);
  FreeRequests();
}

// One list serves both installing and removing, so the two stay matched: a handler added here is
// also taken off. Without a dataset it does nothing, which is the state after hnd_DataSetGone.
void TGridIncrSearch::SetupDataSetHandlers(bool Install) {
  if (dataSet_ == nullptr) return;
  SetupEventHandler(dataSet_, kEvTableFilter,
                    TComEventHandler::Bind<&TGridIncrSearch::hnd_InternalFilter>(this), Install);
  SetupEventHandler(dataSet_, kEvBeforeFree,
                    TComEventHandler::Bind<&TGridIncrSearch::hnd_DataSetGone>(this), Install);
}

void TGridIncrSearch::FollowDataSet() {
  TDataSet* current = grid_->DataLink()->DataSet();
  // Without this test each call would repeat the work for the same dataset.
  if (current == dataSet_) return;
  // The order matters because SetupDataSetHandlers works on dataSet_: the old dataset must be
  // released before the pointer changes, and the new one hooked after it.
  SetupDataSetHandlers(false);
  dataSet_ = current;
  SetupDataSetHandlers(true);
}

void TGridIncrSearch::FreeRequests() {
  for (tRootReq* request : requests_) {
    TObject* node = request;
    FreeReqHandle(node);
  }
  requests_.clear();
}

tTabSelect* TGridIncrSearch::GetTable() const {
  TMeridDB_Table* table = EngineTable(grid_);
  return table != nullptr ? table->Selection() : nullptr;
}

bool TGridIncrSearch::FullAccess() const {
  TMeridDB_Table* table = EngineTable(grid_);
  return table != nullptr && table->GetFullAccessRights();
}

// Walks from the owning table up to the browsed one and then reverses the entries. Say C is joined
// to B and B to the browsed A: a field of C collects C, B, A and returns A, B, C. Each entry holds
// the table's description, the field by which the link enters it (-1 for A) and the field by which
// it leaves towards the next table (-1 for C).
PTransferInfo TGridIncrSearch::GetTransferInfoByFieldNumber(tTabSelect* Selection,
                                                            int16_t FieldNo) {
  const TFieldOwner owner = OwnerOfField(Selection, FieldNo);
  if (owner.Table == Selection) return nullptr;
  // From the owning table up to the browsed one: each table's entry says
  // by which field the link arrives and by which the way goes on.
  tIARecord* record = Selection->Record();
  // The cast holds because OwnerOfField names a table other than the selection only for a compound
  // record.
  auto* compound = static_cast<tGRecord*>(record);
  std::vector<tTransferEntry> up;
  tTable* table = owner.Table;
  int16_t departure = -1;
  // Every step leaves one merged table, so a chain is never longer than
  // the parts of the compound record.
  while (true) {
    if (up.size() > compound->GetNumObj()) return nullptr;
    const bool browsed = table == Selection;
    up.push_back({DescrOfTable(table), browsed ? int16_t(-1) : table->OwnLinkField,
                  departure});
    if (browsed) break;
    // OwnerLinkField counts in the compound record. It is turned into the number within the upper
    // table, which becomes the departure field of the entry pushed on the next turn.
    const int16_t link = table->OwnerLinkField;
    departure = compound->FieldInSubRec(link);
    tTable* next = TableOfRecord(Selection, record->GetOwnRecFromNum(link));
    // Item 0 is the browsed table's own part, so reaching it, or a part with no known table, makes
    // the next turn the last one.
    table = next == nullptr || next->Record() == compound->GetItem(0) ? Selection : next;
  }
  PTransferInfo path = NewTransInfo(static_cast<uint16_t>(up.size()));
  std::copy(up.rbegin(), up.rend(), path->Items.begin());
  return path;
}

void TGridIncrSearch::ProcessTextChanged(TField* Field, const std::string& Text) {
  const auto fieldNo = static_cast<int16_t>(Field->FieldNo());
  // Looking first keeps one request per column: typing "a" adds it, "ab" rewrites its limit, and
  // clearing the text deletes it. An empty text for a column without a request changes nothing.
  tRootReq* request = FindIncREQ(fieldNo);
  if (request != nullptr) {
    if (Text.empty())
      DeleteIncrementRequest(request);
    else
      SetupIncrementRequestData(request, Text);
  } else if (!Text.empty()) {
    AddIncREQ(fieldNo, Text);
  }
}

tRootReq* TGridIncrSearch::AddIncREQ(int16_t FieldNo, const std::string& Text) {
  tTabSelect* selection = GetTable();
  Contract(selection != nullptr, "Инкрементный поиск: таблица не открыта");
  tIARecord* record = selection->Record();
  const uint8_t type = record->FieldType(FieldNo);
  if (!IsEqualityType(type)) return AddWildcardREQ(FieldNo, {Text});
  FieldInfoType info;
  record->FieldInfo(FieldNo, info);
  char buffer[kValueBuffer] = {};
  // Converted before anything is built, so an error in the text leaves requests_ as it was. The
  // size passed is the field's length, capped by the buffer.
  ConvStringToType(Text, type, info, buffer,
                   std::min<size_t>(kValueBuffer, record->FieldLen(FieldNo)));
  return AddColumnREQ(
      FieldNo, slEqual,
      {NewVLimit(0, static_cast<DataType>(type), mdbapi::FieldSpec(record, FieldNo), buffer)});
}

tRootReq* TGridIncrSearch::AddWildcardREQ(int16_t FieldNo, const std::vector<std::string>& Texts) {
  Contract(!Texts.empty(), "Инкрементный поиск: нет ни одной маски");
  std::vector<tLimit*> limits;
  try {
    for (const std::string& text : Texts) {
      const std::string mask = DisableRegexSearch(text);
      char buffer[kValueBuffer] = {};
      std::memcpy(buffer, mask.data(), std::min<size_t>(mask.size(), kMaskLength));
      // The limit gets the full mask length however short the text is, so that a longer text can
      // be written into it in place: after "ab" a text of 40 bytes still fits.
      limits.push_back(NewVLimit(0, indASCII, kMaskLength, buffer));
    }
  } catch (...) {
    // Until AddColumnREQ is called the limits belong to this method, so a failure at a later text
    // must release the ones already collected.
    for (tLimit* limit : limits) FreeObject(limit);
    throw;
  }
  // The two operations differ by one letter: slWildCase is the one that ignores case.
  return AddColumnREQ(FieldNo, caseInsensitive_ ? slWildCase : slWildCard, std::move(limits));
}

tRootReq* TGridIncrSearch::AddColumnREQ(int16_t FieldNo, RequestType Op,
                                        std::vector<tLimit*> Limits) {
  tRootReq* root = nullptr;
  try {
    tTabSelect* selection = GetTable();
    Contract(selection != nullptr, "Инкрементный поиск: таблица не открыта");
    const TFieldOwner owner = OwnerOfField(selection, FieldNo);
    // The root stands over the browsed table, where it is applied; a column
    // of a joined table reaches its own table through the path.
    root = NewRootReq(DescrOfTable(selection), rqAnd);
    // Each condition goes in first, so the last limit is put in first.
    for (auto it = Limits.rbegin(); it != Limits.rend(); ++it) {
      // Taking the limit out of the vector passes it on exactly once, so the catch block below
      // frees just those still waiting. With three limits and a failure at the second, the third
      // is already in the tree and only the first is left in the vector.
      tLimit* limit = std::exchange(*it, nullptr);
      // Each condition receives a path built for it alone, not one shared between conditions.
      NewRequest(root, Op, GetTransferInfoByFieldNumber(selection, FieldNo), owner.Field, limit,
                 nullptr);
    }
    ReSetRequest(root);
    // Kept only once it is complete, so a failure on the way leaves the list unchanged.
    requests_.push_back(root);
  } catch (...) {
    for (tLimit* limit : Limits) FreeObject(limit);
    if (root != nullptr) {
      TObject* node = root;
      FreeReqHandle(node);
    }
    throw;
  }
  return root;
}

void TGridIncrSearch::SetupIncrementRequestData(tRootReq* Request, const std::string& Text) {
  tLimitReq* condition = ColumnCondition(Request);
  tLimit* limit = condition != nullptr ? condition->LoLimit() : nullptr;
  if (limit == nullptr) throw ELog(EError(_SIncrSearchUnknownLimitType), 1);
  tLimProperty prop = GetLimProperty(limit);
  const auto type = static_cast<uint8_t>(prop.DataType);
  auto* value = static_cast<char*>(limit->Value());
  const size_t size = std::min<size_t>(limit->Size(), kValueBuffer);
  if (type == indASCII) {
    const std::string mask = DisableRegexSearch(Text);
    // Clears the whole limit first: writing "x" over "abc" without this would leave "xbc" as the
    // mask.
    std::memset(value, 0, limit->Size());
    std::memcpy(value, mask.data(), std::min<size_t>(mask.size(), limit->Size()));
  } else if (IsEqualityType(type) || type == indRecordId) {
    // The two conversion settings are bytes 2 and 3 of the spec: 0x02080000 gives 0x08 and 0x02.
    FieldInfoType info{static_cast<uint8_t>((prop.Spec >> 16) & 0xFF),
                       static_cast<uint8_t>((prop.Spec >> 24) & 0xFF)};
    // Conversion goes to a separate buffer, so a text that cannot be converted raises its error
    // while the limit still holds the former value.
    char buffer[kValueBuffer] = {};
    ConvStringToType(Text, type, info, buffer, size);
    if (std::memcmp(buffer, value, size) != 0) std::memcpy(value, buffer, size);
  } else {
    throw ELog(EError(_SIncrSearchUnknownLimitType), 1);
  }
}

void TGridIncrSearch::DeleteIncrementRequest(tRootReq* Request) {
  auto it = std::find(requests_.begin(), requests_.end(), Request);
  if (it == requests_.end()) return;
  // Leaves the list before it is freed, so requests_ holds no pointer to a freed request.
  requests_.erase(it);
  TObject* node = Request;
  FreeReqHandle(node);
}

tRootReq* TGridIncrSearch::FindIncREQ(int16_t FieldNo) {
  if (FieldNo <= 0 || requests_.empty()) return nullptr;
  tTabSelect* selection = GetTable();
  if (selection == nullptr) return nullptr;
  // The field number alone does not identify a column: field 3 of one joined table and field 3 of
  // another share it, as do two links to the same table. The path tells them apart.
  const TFieldOwner owner = OwnerOfField(selection, FieldNo);
  PathGuard path{GetTransferInfoByFieldNumber(selection, FieldNo)};
  // The kept condition's path carries the field as its last departure.
  if (path.path != nullptr && path.path->Count() > 0) path.path->Items.back().DstField = owner.Field;
  for (tRootReq* request : requests_) {
    tLimitReq* condition = ColumnCondition(request);
    if (condition != nullptr && condition->FieldNo() == owner.Field &&
        SamePath(condition->TransInfo(), path.path)) {
      return request;
    }
  }
  return nullptr;
}

void TGridIncrSearch::ExecAllIncrReq() {
  tTabSelect* selection = GetTable();
  if (requests_.empty() || selection == nullptr) return;
  if (requests_.size() == 1) {
    // A single request needs no common root, so it is executed directly, without copying.
    ExecRequest(requests_.front(), selection, FullAccess());
    return;
  }
  TObject* all = NewRootReq(DescrOfTable(selection), rqAnd);
  try {
    for (tRootReq* request : requests_) {
      // The combined tree is built from copies because it is freed after the run, while the kept
      // requests must survive for the next requery.
      TObject* copy = CopyReq(request);
      AttachRequest(copy, all, rqAnd);
    }
    ExecRequest(all, selection, FullAccess());
  } catch (...) {
    FreeReqHandle(all);
    throw;
  }
  FreeReqHandle(all);
}

void TGridIncrSearch::hnd_TextChanged(TComEvent& Event) {
  // The browser may show another dataset by now, and the column must be looked up in step with the
  // handlers.
  FollowDataSet();
  auto* data = static_cast<TEvent_mdbgrid_IncrementTextChanged*>(Event.Data);
  ProcessTextChanged(data->Field, os::AnsiToOem(data->Text));
}

void TGridIncrSearch::hnd_FieldIncrement(TComEvent& Event) {
  auto* data = static_cast<TEvent_GridFilter_FieldIncrement*>(Event.Data);
  TMeridDB_Table* table = EngineTable(grid_);
  if (table == nullptr || table->Selection() == nullptr || data->Field == nullptr) return;
  tRootReq* request = FindIncREQ(static_cast<int16_t>(data->Field->FieldNo()));
  if (request == nullptr) return;
  // Works on the present selection without a requery, so the other kept requests are not executed
  // again here.
  ExecRequest(request, table->Selection(), table->GetFullAccessRights());
  // The selection was changed beneath the dataset, which has to pick up the new set of records.
  table->ResyncDataAfterSelect();
}

void TGridIncrSearch::hnd_FullIncrement(TComEvent&) {
  // Must precede Requery: the filter step reaches hnd_InternalFilter only through handlers on the
  // present dataset. The requests are executed there, not here.
  FollowDataSet();
  if (TMeridDB_Table* table = EngineTable(grid_)) table->Requery();
}

// Only forgets the requests; the selection is not changed here.
void TGridIncrSearch::hnd_RemoveFilter(TComEvent&) { FreeRequests(); }

void TGridIncrSearch::hnd_InternalFilter(TComEvent& Event) {
  // The remaining handling comes first, so that the column requests narrow the selection it leaves
  // behind.
  PassEvent(Event);
  ExecAllIncrReq();
}

// No handlers are removed, as the dataset itself is going. The nil pointer keeps the destructor
// from touching it and lets FollowDataSet hook whatever dataset comes next.
void TGridIncrSearch::hnd_DataSetGone(TComEvent&) { dataSet_ = nullptr; }

void InstallKSIncrSearchSupport(bool Install) {
  SetupAppEventHandler(kEvTableBrowserPrepare, ProcToEventHandler(&hnd_PrepareBrowser), Install);
}

void InstallIncrSearchCaseInsensitive(bool Install) {
  SetupAppEventHandler(kEvIncrSearchCaseInsensitive,
                       ProcToEventHandler(&hnd_AnswerCaseInsensitive), Install);
}
