#include "uiframework/forms/input/meaning_lookup.h"

#include <charconv>
#include <limits>

#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/requests/request_list.h"

namespace {

// The range of an integer key type; false for any other type.
bool IntegerRange(DataType Type, int64_t& Min, int64_t& Max) {
  switch (Type) {
    case indShortInt:
      Min = INT8_MIN;
      Max = INT8_MAX;
      return true;
    case indByte:
      Min = 0;
      Max = UINT8_MAX;
      return true;
    case indInteger:
      Min = INT16_MIN;
      Max = INT16_MAX;
      return true;
    case indWord:
      Min = 0;
      Max = UINT16_MAX;
      return true;
    case indLongInt:
      Min = INT32_MIN;
      Max = INT32_MAX;
      return true;
    case indLargeInt:
      Min = std::numeric_limits<int64_t>::min();
      Max = std::numeric_limits<int64_t>::max();
      return true;
    default:
      return false;
  }
}

// A '%' of the typed text must not act as a format directive of the mask.
std::string FormatMask(const std::string& Mask, const std::string& Text) {
  const size_t at = Mask.find("%s");
  if (at == std::string::npos) return Mask;
  return Mask.substr(0, at) + Text + Mask.substr(at + 2);
}

}  // namespace

TMeaningSearch::TMeaningSearch(TCustomConnection* Connection, const std::string& TableName,
                               const std::string& KeyName, const std::string& MeaningFieldName)
    : connection_(Connection), table_(TableName), key_(KeyName), meaning_(MeaningFieldName) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> key;
  if (GetIConnection(Connection)->GetDBSchemaSpec()->TryGetTableSpecByName(TableName, table) &&
      table->TryGetFieldSpecByName(KeyName, key))
    keyIsNumber_ = IntegerRange(key->GetDataTypeSpec()->GetTypeId(), keyMin_, keyMax_);
}

TMeaningSearch::~TMeaningSearch() { FreeObject(dataSet_); }

std::string TMeaningSearch::ListField() const {
  return ListFieldName.empty() ? meaning_ : ListFieldName;
}

int64_t TMeaningSearch::KeyNumber(const std::string& SearchText) const {
  if (!keyIsNumber_) return 0;
  int64_t value = 0;
  const char* end = SearchText.data() + SearchText.size();
  auto [ptr, ec] = std::from_chars(SearchText.data(), end, value);
  if (ec != std::errc() || ptr != end || SearchText.empty()) return 0;
  return value >= keyMin_ && value <= keyMax_ ? value : 0;
}

std::string TMeaningSearch::PassLimits(const std::string& SearchText, bool Exact) const {
  if (const int64_t key = KeyNumber(SearchText); key > 0)
    return GetSelectStrByLargeInt(key_, slEqual, key);
  std::string mask;
  if (!SearchMask.empty()) {
    mask = GetSelectStr(meaning_, slWildCase, FormatMask(SearchMask, SearchText));
  } else {
    mask = GetSelectStr(meaning_, slWildCase, SearchText + "*");
    if (MultiWord)
      mask = GetListSelects(opOr, false,
                            mask + GetSelectStr(meaning_, slWildCase, "* " + SearchText + "*"));
  }
  if (!ExactFirst) return mask;
  const std::string exact = GetSelectStr(meaning_, slEqual, SearchText);
  if (Exact) return exact;
  return GetListSelects(opAnd, false, mask + GetListSelects(opAnd, true, exact));
}

tRootReq* TMeaningSearch::PassRequest(const std::string& SearchText, bool Exact) {
  if (KeyNumber(SearchText) > 0)
    return CreateRequest(connection_, table_, PassLimits(SearchText, Exact));
  TPreparedPass& pass = prepared_[Exact ? 1 : 0];
  if (pass.Request == nullptr || pass.SearchMask != SearchMask || pass.MultiWord != MultiWord ||
      pass.ExactFirst != ExactFirst) {
    pass.Request.reset();
    pass.Request = std::make_unique<TPreparedRequest>(connection_, table_,
                                                      PassLimits(kRequestPlaceholder, Exact));
    pass.SearchMask = SearchMask;
    pass.MultiWord = MultiWord;
    pass.ExactFirst = ExactFirst;
  }
  if (!pass.Request->Usable())
    return CreateRequest(connection_, table_, PassLimits(SearchText, Exact));
  return pass.Request->Make(SearchText);
}

TDataSet* TMeaningSearch::Query(const std::string& SearchText, bool Exact) {
  if (dataSet_ == nullptr || dataSetListField_ != ListField()) {
    FreeObject(dataSet_);
    dataSet_ = CreateTable(connection_, table_);
    std::vector<std::string> fields{key_, meaning_};
    if (ListField() != meaning_) fields.push_back(ListField());
    new TDSHFieldsFilter(dataSet_, fields);
    if (RequestList != nullptr)
      for (int i = 0; i < RequestList->Count(); ++i)
        AddDataSetRequest(dataSet_, RequestList->Get(i), CopyReq(RequestList->GetObject(i)));
    dataSetListField_ = ListField();
  }
  // The search's request replaces the previous one; the dataset is made
  // once and only re-queried.
  TStringList* requests = GetIRequests(dataSet_)->GetRequests();
  if (const int i = requests->IndexOf(kMeaningSearchRequest); i >= 0)
    DeleteRequestEntry(requests, i);
  if (tRootReq* request = PassRequest(SearchText, Exact); request != nullptr) {
    try {
      AddDataSetRequest(dataSet_, kMeaningSearchRequest, request);
    } catch (...) {
      FreeObject(request);
      throw;
    }
  }
  if (dataSet_->Active())
    GetIDataSet(dataSet_)->Requery();
  else
    dataSet_->Open();
  return dataSet_;
}

TMeaningLines TMeaningSearch::Fill(const std::string& SearchText) {
  TMeaningLines out;
  const auto pass = [&](bool Exact) {
    TDataSet* ds = Query(SearchText, Exact);
    TField* key = ds->FieldByName(key_);
    TField* meaning = ds->FieldByName(meaning_);
    TField* line = ds->FieldByName(ListField());
    for (ds->First(); !ds->Eof(); ds->Next()) {
      if (static_cast<int>(out.Lines.size()) >= kMeaningListLimit) {
        out.More = true;
        out.Lines.push_back(kMoreRecordsLine);
        return;
      }
      out.Lines.push_back(line->AsString());
      out.Items.push_back({key->AsVariant(), meaning->AsString()});
    }
  };
  if (KeyNumber(SearchText) != 0 || (keyIsNumber_ && SearchText == "0")) {
    pass(true);  // a number that fits the key: the key or the exact meaning only
  } else {
    if (ExactFirst) pass(true);
    if (!out.More && static_cast<int>(out.Lines.size()) < kMeaningListLimit) pass(false);
  }
  return out;
}

TMeaningResolution TMeaningSearch::Resolve(const std::string& MeanStr,
                                           const std::string& FieldTitle) {
  TMeaningResolution out;
  std::vector<TDSListItemInfo> found;
  const auto pass = [&](bool Exact) {
    TDataSet* ds = Query(MeanStr, Exact);
    TField* key = ds->FieldByName(key_);
    TField* meaning = ds->FieldByName(meaning_);
    // Two records are enough to tell one from several.
    for (ds->First(); !ds->Eof() && found.size() < 2; ds->Next())
      found.push_back({key->AsVariant(), meaning->AsString()});
  };
  pass(true);
  if (ExactFirst && found.empty() && KeyNumber(MeanStr) == 0) pass(false);
  if (found.size() == 1 ||
      (found.size() > 1 && ExactFirst && AnsiSameText(found[0].Meaning, MeanStr) &&
       !AnsiSameText(found[1].Meaning, found[0].Meaning))) {
    out.Key = found[0].Key;
    out.FoundMean = found[0].Meaning;
  } else {
    out.Error = Format(found.empty() ? _SMeaningNotFound : _SMeaningAmbiguous, FieldTitle.c_str());
  }
  return out;
}
