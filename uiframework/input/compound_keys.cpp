#include "uiframework/input/compound_keys.h"

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/refs/safe_ref.h"
#include "core/text/strings.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

void FreeRequest(tRootReq*& Request) {
  TObject* node = Request;
  FreeReqHandle(node);
  Request = nullptr;
}

TCompoundKey::TCompoundKey(std::vector<TCompoundFieldSpec*> Specs, const std::string& TableName)
    : TableName(TableName), items_(std::move(Specs)) {}

TCompoundKey::~TCompoundKey() {
  for (TCompoundFieldSpec* item : items_) FreeObject(item);
}

std::vector<std::string> TCompoundKey::GetFieldNames() const {
  std::vector<std::string> names;
  for (TCompoundFieldSpec* item : items_) names.push_back(item->FieldName);
  return names;
}

ECompoundError::ECompoundError(const std::string& Message) : ESException(Message) {
  SetExceptionFlag(0, false);
}

ECompoundError::ECompoundError(const std::string& Message, TDataSet* DataSet, tRootReq* Request,
                               const std::string& TableName, bool AllowDuplicating,
                               bool ShowDuplicates)
    : ECompoundError(Message) {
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
  if (field->IsNull()) return 0;
  uint16_t d = 0, m = 0, y = 0;
  DateToDMY(DateTimeToSDate(field->AsDateTime()), d, m, y);
  return static_cast<int16_t>(y);
}

void GenerateCompoundKeyFieldCondition(TDataSet* DataSet, TCompoundFieldSpec* Spec,
                                       const std::string& QualifiedFieldName, std::string& Text) {
  const std::string& name = QualifiedFieldName.empty() ? Spec->FieldName : QualifiedFieldName;
  if (Spec->YearOnly) {
    const int year = GetYearFromDate(DataSet, Spec->FieldName);
    Text = GetSelectStrByDate(name, slBetween, DMYtoDate(1, 1, year), DMYtoDate(31, 12, year));
  } else {
    Text = GetSelectStr(name, slEqual, DataSet, Spec->FieldName);
  }
}

namespace {

// The default limit text: the items' conditions, joined by AND at the root.
void DefaultGenerateRequest(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CompoundControl_GenerateRequest*>(event.Data);
  data->RequestText.clear();
  for (int i = 0; i < data->Key->GetCount(); ++i) {
    std::string condition;
    GenerateCompoundKeyFieldCondition(data->DataSet, data->Key->GetItem(i), "", condition);
    data->RequestText += condition;
  }
}

void DefaultMessage(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetCompoundErrorDefaultMessage*>(event.Data);
  data->Message = Format(_SCompoundKeyViolation, Join(data->Key->GetFieldNames(), ", ").c_str());
}

void DefaultCheck(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_CompoundControl*>(event.Data);
  TCompoundKey* key = data->Key;
  tRootReq* request = nullptr;
  if (!AreDuplicatesExist(data->DataSet, key, request)) {
    FreeRequest(request);
    return;
  }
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
  Request = nullptr;
  TEvent_CompoundControl_GenerateRequest ask{DataSet, Key, ""};
  SendEventEx(Key, kEvGenerateCompoundRequest, &ask, ProcToEventHandler(&DefaultGenerateRequest));
  std::string limits = ask.RequestText;
  // The record being edited is stored already: it is not its own duplicate.
  std::string recId;
  if (DataSet->State() == dsEdit && TryGetDataSetRecId(DataSet, recId) && !recId.empty()) {
    limits += GetSelectStr("", slNotEqual, recId);
  }
  TCustomConnection* connection = GetIDataSetWithConnection(DataSet)->GetDBConnection();
  Request = CreateRequest(connection, Key->TableName, limits);
  try {
    Owned<TDataSet> found(SelectByRequest(connection, Key->TableName, Request));
    return !found->IsEmpty();
  } catch (...) {
    FreeRequest(Request);
    throw;
  }
}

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
