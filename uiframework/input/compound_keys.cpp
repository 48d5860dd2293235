/*
 * Builds and runs the search that tells whether another record has the same key values.
 * CheckKeyDuplicates decides whether a check is due and sends kEvCheckCompoundKey to the key.
 * Unless a handler steps in, DefaultCheck answers by calling AreDuplicatesExist. That function
 * either fills a copy of the key's stored request or turns limit text into a new one, then tests
 * whether the selection has rows. The request built on the way changes hands: it goes to the
 * caller of AreDuplicatesExist, and from DefaultCheck into the ECompoundError it raises, or it is
 * freed there when nothing was found.
 */
#include "uiframework/input/compound_keys.h"

#include <algorithm>
#include <map>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/refs/safe_ref.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

void FreeRequest(tRootReq*& Request) {
  // The request is passed on through a local of the base type, so the caller's own pointer has to
  // be cleared separately; after the call it can be tested or freed again without reaching the old
  // object.
  TObject* node = Request;
  FreeReqHandle(node);
  Request = nullptr;
}

TCompoundKey::TCompoundKey(std::vector<TCompoundFieldSpec*> Specs, const std::string& TableName)
    : TableName(TableName), items_(std::move(Specs)) {}

// Without items GetCount is 0 and GetFieldNames is empty; the stored request alone defines the
// search. TableName stays empty when the request has no table.
TCompoundKey::TCompoundKey(tRootReq* Request) : request_(Request) {
  TObject* table = Request->GetTable();
  if (table != nullptr) TableName = mdbapi::GetName(table);
}

// The key owns both its specs and its stored request, so pointers from GetItem and Request() are
// valid only while the key lives.
TCompoundKey::~TCompoundKey() {
  for (TCompoundFieldSpec* item : items_) FreeObject(item);
  FreeRequest(request_);
}

std::vector<std::string> TCompoundKey::GetFieldNames() const {
  std::vector<std::string> names;
  for (TCompoundFieldSpec* item : items_) names.push_back(item->FieldName);
  return names;
}

ECompoundError::ECompoundError(const std::string& Message) : ESException(Message) {
  SetExceptionFlag(0, false);
}

// Delegates to the short constructor, so the exception flag is set here too. The custom deleters
// release the reference and the search through the framework's own functions, once the last copy
// of the exception is gone.
ECompoundError::ECompoundError(const std::string& Message, TDataSet* DataSet, tRootReq* Request,
                               const std::string& TableName, bool AllowDuplicating,
                               bool ShowDuplicates)
    : ECompoundError(Message) {
  // The dataset is held by a safe reference, not owned: the error may be handled after the dataset
  // has been destroyed, and GetDataSet then returns nil.
  dataSet_.reset(new TSafeRef(DataSet), [](TSafeRef* ref) { FreeObject(ref); });
  request_.reset(Request, [](tRootReq* req) { FreeRequest(req); });
  this->TableName = TableName;
  this->AllowDuplicating = AllowDuplicating;
  this->ShowDuplicates = ShowDuplicates;
}

TDataSet* ECompoundError::GetDataSet() const {
  return dataSet_ != nullptr ? dataSet_->InstanceAs<TDataSet>() : nullptr;
}

int16_t GetYearFromDate(TDataSet* DataSet, const std::string& FieldName) {
  TField* field = DataSet->FieldByName(FieldName);
  // An empty date is answered before the conversion, so 0 stands for "no date" and not for a
  // converted value.
  if (field->IsNull()) return 0;
  uint16_t d = 0, m = 0, y = 0;
  DateToDMY(DateTimeToSDate(field->AsDateTime()), d, m, y);
  return static_cast<int16_t>(y);
}

// The compared value is always read from the record by Spec->FieldName; the qualified name only
// changes which field the condition is written for.
void GenerateCompoundKeyFieldCondition(TDataSet* DataSet, TCompoundFieldSpec* Spec,
                                       const std::string& QualifiedFieldName, std::string& Text) {
  const std::string& name = QualifiedFieldName.empty() ? Spec->FieldName : QualifiedFieldName;
  if (Spec->YearOnly) {
    const int year = GetYearFromDate(DataSet, Spec->FieldName);
    // A year is compared as a range of whole days: a record dated 15.03.2024 gives year 2024 and a
    // condition from 01.01.2024 to 31.12.2024, both ends included in the text's bounds.
    Text = GetSelectStrByDate(name, slBetween, DMYtoDate(1, 1, year), DMYtoDate(31, 12, year));
  } else {
    Text = GetSelectStr(name, slEqual, DataSet, Spec->FieldName);
  }
}

namespace {

// The table part of a DB object behind a part, nil for another kind.
TDBObjectTablePartSpec* TablePart(TDBObjectPartSpec* Part) {
  return As<TDBObjectTablePartSpec>(Part);
}

// The first path from Path.back() to Target, depth first: details before
// masters, each in its order, through table parts only. A part already on
// the path is never entered again: every link can be walked both ways, so
// the part just left is always a candidate.
bool FindPartPath(std::vector<TDBObjectPartSpec*>& Path, TDBObjectPartSpec* Target) {
  TDBObjectPartSpec* at = Path.back();
  if (at == Target) return true;
  std::vector<TDBObjectPartSpec*> next = at->GetDetails();
  for (TDBObjectPartSpec* master : at->GetMasters()) next.push_back(master);
  for (TDBObjectPartSpec* part : next) {
    if (TablePart(part) == nullptr) continue;
    // Without this test two linked parts would lead to each other endlessly, as each is listed by
    // the other as a detail or a master.
    if (std::find(Path.begin(), Path.end(), part) != Path.end()) continue;
    Path.push_back(part);
    if (FindPartPath(Path, Target)) return true;
    // Takes back a part that led nowhere, so the next candidate starts from the same Path.
    Path.pop_back();
  }
  return false;
}

// The transfer list from the base part to Part along the first path found;
// empty when Part cannot be reached through table parts.
std::string PartTail(TDBObjectSpec* Spec, TDBObjectPartSpec* Part) {
  TDBObjectPartSpec* base = Spec->BasePartSpec();
  if (base == nullptr || Part == nullptr || TablePart(base) == nullptr ||
      TablePart(Part) == nullptr)
    return "";
  std::vector<TDBObjectPartSpec*> path{base};
  // A path of one part means Part is the base itself, which needs no transfer.
  if (!FindPartPath(path, Part) || path.size() < 2) return "";
  // Each step adds three names: the field on the near side, the field on the far side and the
  // table reached. Orders linked by ClientId to Id of Clients gives {Orders, ClientId, Id,
  // Clients}; a second step makes seven names.
  std::vector<std::string> names{path.front()->GetTableName()};
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    TDBObjectPartSpec* from = path[i];
    TDBObjectPartSpec* to = path[i + 1];
    TDBObjectPartLinkSpec* link = nullptr;
    for (TDBObjectPartLinkSpec* l : from->Links()) {
      if (l->Master() == to || l->Detail() == to) {
        link = l;
        break;
      }
    }
    if (link == nullptr) return "";
    // A link may be walked in either direction, so which field list belongs to the near table
    // depends on whether the step starts from the master or from the detail.
    const bool fromIsMaster = link->Master() == from;
    const std::vector<std::string>& own =
        fromIsMaster ? link->MasterFieldList() : link->DetailFieldList();
    const std::vector<std::string>& other =
        fromIsMaster ? link->DetailFieldList() : link->MasterFieldList();
    if (own.empty() || other.empty()) return "";
    names.push_back(own.front());
    names.push_back(other.front());
    names.push_back(to->GetTableName());
  }
  // GetTransferInfo takes a middle table's incoming field, the table and its
  // outgoing field: regroup (table, out) (in, table, out) ... (in, table).
  std::vector<std::string> list{names[0]};
  // The size of names is 1 plus 3 per step, so i + 2 stays in range: with seven names the loop
  // runs for i = 1 and i = 4.
  for (size_t i = 1; i < names.size(); i += 3) {
    list.push_back(names[i]);
    list.push_back(names[i + 1]);
    list.push_back(names[i + 2]);
  }
  return GetTransferInfo(list);
}

// A DB object's key: the items' conditions grouped by part, in the order
// the parts first appear; each group but the base part's reached along the
// parts' links. An item the object does not know stays a base field.
std::string DBObjectKeyText(TDataSet* DataSet, TCompoundKey* Key, TDBObjectSpec* Spec) {
  std::vector<std::string> order;
  std::map<std::string, std::string> conditions;
  for (int i = 0; i < Key->GetCount(); ++i) {
    TCompoundFieldSpec* item = Key->GetItem(i);
    TQualifiedName name = Spec->QualifiedFieldNameByFieldName(item->FieldName);
    // The empty alias collects the fields the object does not know; the lookup by alias is skipped
    // for it below and its group gets no transfer.
    if (name.FieldName.empty()) name = {"", item->FieldName};
    std::string condition;
    GenerateCompoundKeyFieldCondition(DataSet, item, name.FieldName, condition);
    // This must come before the += below, because operator[] creates the entry and count would
    // then never be 0.
    if (conditions.count(name.Alias) == 0) order.push_back(name.Alias);
    conditions[name.Alias] += condition;
  }
  TDBObjectPartSpec* base = Spec->BasePartSpec();
  std::string text;
  for (const std::string& alias : order) {
    TDBObjectPartSpec* part = nullptr;
    if (!alias.empty()) Spec->TryGetPartSpecByName(alias, part);
    const std::string tail = part != nullptr && part != base ? PartTail(Spec, part) : "";
    text += GetListSelects(opAnd, false, conditions[alias], tail);
  }
  return text;
}

// The default limit text: the items' conditions, joined by AND at the root.
void DefaultGenerateRequest(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CompoundControl_GenerateRequest*>(event.Data);
  // The text is built from nothing, so whatever the sender or an earlier handler put there does
  // not mix with the conditions.
  data->RequestText.clear();
  TDBObjectSpec* spec = nullptr;
  if (TryExtractDBObjectSpec(data->DataSet, spec) && spec != nullptr) {
    data->RequestText = DBObjectKeyText(data->DataSet, data->Key, spec);
    return;
  }
  for (int i = 0; i < data->Key->GetCount(); ++i) {
    std::string condition;
    GenerateCompoundKeyFieldCondition(data->DataSet, data->Key->GetItem(i), "", condition);
    data->RequestText += condition;
  }
}

// A copy of the key's request whose "$" parameters hold the record's
// values, in their stored form.
tRootReq* FilledRequest(TDataSet* DataSet, TCompoundKey* Key) {
  auto* copy = static_cast<tRootReq*>(CopyReq(Key->Request()));
  try {
    if (tIARecord* params = copy->ParamRec()) {
      // Parameter fields are numbered from 1, so the last one is included in the loop.
      for (int16_t n = 1; n <= params->FieldNum(); ++n) {
        // Searching backwards from position 0 can match only the first character: "$No" gives 0
        // and is filled, "No$" gives npos and keeps its stored value.
        if (params->FieldName(n).rfind('$', 0) != 0) continue;
        TField* field = DataSet->FieldByName(params->FullFieldName(n));
        mdb_assign_vcl_field_data(field, params->GetFieldAddr(n), params->FieldLen(n));
      }
    }
  } catch (...) {
    // Until it is returned the copy is known only here, so a failed field lookup or conversion has
    // to free it before the error goes on.
    tRootReq* gone = copy;
    FreeRequest(gone);
    throw;
  }
  return copy;
}

// The table the search runs over: a DB object's base part's table.
std::string SearchTable(TDataSet* DataSet, TCompoundKey* Key) {
  TDBObjectSpec* spec = nullptr;
  if (Key->Request() == nullptr && TryExtractDBObjectSpec(DataSet, spec) && spec != nullptr &&
      spec->BasePartSpec() != nullptr)
    return spec->BasePartSpec()->GetTableName();
  return Key->TableName;
}

void DefaultMessage(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetCompoundErrorDefaultMessage*>(event.Data);
  data->Message = Format(_SCompoundKeyViolation, Join(data->Key->GetFieldNames(), ", ").c_str());
}

void DefaultCheck(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CompoundControl*>(event.Data);
  TCompoundKey* key = data->Key;
  tRootReq* request = nullptr;
  // When a duplicate exists the request is not freed here: ECompoundError takes it over, so that
  // the handler of the error can still use the search.
  if (!AreDuplicatesExist(data->DataSet, key, request)) {
    FreeRequest(request);
    return;
  }
  // The key's own message wins; the application is asked only when there is none, and
  // DefaultMessage fills in the field names when no handler does.
  std::string message = key->ErrorMessage;
  if (message.empty()) {
    TEvent_GetCompoundErrorDefaultMessage ask{key, ""};
    SendEventEx(nullptr, kEvGetCompoundErrorDefaultMessage, &ask,
                ProcToEventHandler(&DefaultMessage));
    message = ask.Message;
  }
  throw ECompoundError(message, data->DataSet, request, key->TableName, key->AllowDuplicating,
                       key->ShowDuplicates);
}

}  // namespace

bool AreDuplicatesExist(TDataSet* DataSet, TCompoundKey* Key, tRootReq*& Request) {
  // Cleared first, so the caller never sees an old pointer if something below raises before a
  // request is made.
  Request = nullptr;
  TCustomConnection* connection = GetIDataSetWithConnection(DataSet)->GetDBConnection();
  const std::string table = SearchTable(DataSet, Key);
  // The record being edited is stored already: it is not its own duplicate.
  std::string recId;
  // Only a record in dsEdit with a known id is excluded; one being inserted is compared with all
  // stored records.
  const bool stored =
      DataSet->State() == dsEdit && TryGetDataSetRecId(DataSet, recId) && !recId.empty();
  if (Key->Request() != nullptr) {
    Request = FilledRequest(DataSet, Key);
    if (stored) {
      try {
        TObject* other = CreateRequest(connection, table, GetSelectStr("", slNotEqual, recId));
        TObject* target = Request;
        // AttachRequest works on target while Request is nil, so the catch frees the filled copy
        // only when CreateRequest fails, and never an object the attachment is already changing.
        Request = nullptr;
        AttachRequest(other, target, rqAnd);
        Request = static_cast<tRootReq*>(target);
      } catch (...) {
        FreeRequest(Request);
        throw;
      }
    }
  } else {
    TEvent_CompoundControl_GenerateRequest ask{DataSet, Key, ""};
    SendEventEx(Key, kEvGenerateCompoundRequest, &ask, ProcToEventHandler(&DefaultGenerateRequest));
    std::string limits = ask.RequestText;
    // The exclusion of the record itself is added after the event, so a handler that supplies its
    // own limit text need not provide it.
    if (stored) limits += GetSelectStr("", slNotEqual, recId);
    Request = CreateRequest(connection, table, limits);
  }
  try {
    // Only the presence of a row matters. The selection is released on return, while Request lives
    // on for the caller whatever the result.
    Owned<TDataSet> found(SelectByRequest(connection, table, Request));
    return !found->IsEmpty();
  } catch (...) {
    FreeRequest(Request);
    throw;
  }
}

// Insertion always leads to a check. Editing does so only if a key field changed, so that
// correcting another field of a record does not bring up an old repeat. Other states need Force.
void CheckKeyDuplicates(TDataSet* DataSet, TCompoundKey* Key, bool Force) {
  bool check = Force || DataSet->State() == dsInsert;
  if (!check && DataSet->State() == dsEdit) {
    for (const std::string& name : Key->GetFieldNames())
      check = check || IsFieldChanged(DataSet, name);
  }
  if (!check) return;
  TEvent_CompoundControl data{DataSet, Key};
  SendEventEx(Key, kEvCheckCompoundKey, &data, ProcToEventHandler(&DefaultCheck));
}
