#include "guestdomain/common/guest_lookups.h"

#include <vector>

#include "core/text/strings.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_params.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/data_utils.h"

namespace {

constexpr char kStateField[] = "КодГос-ва";
constexpr char kGroupField[] = "КодГруппы";
constexpr char kDocumentTypeField[] = "КодВидДок";

// The rows of Table that meet Limits, offering only Fields.
Owned<TDataSet> SelectRows(TCustomConnection* Connection, const char* Table,
                           const std::string& Limits, const std::vector<std::string>& Fields) {
  return Owned<TDataSet>(SelectByReqStr(Connection, Table, Limits, Fields));
}

// The field of the first row whose Key equals Value, or nil (the dataset is
// kept in Rows).
TField* FirstValue(Owned<TDataSet>& Rows, TCustomConnection* Connection, const char* Table,
                   const char* Key, int32_t Value, const char* Field) {
  Rows = SelectRows(Connection, Table, GetSelectStr(Key, slEqual, Value), {Field});
  if (Rows->IsEmpty() || Rows->FieldByName(Field)->IsNull()) return nullptr;
  return Rows->FieldByName(Field);
}

bool Exists(TCustomConnection* Connection, const char* Table, const std::string& Limits,
            const char* Field) {
  return !SelectRows(Connection, Table, Limits, {Field})->IsEmpty();
}

}  // namespace

int32_t GetStateByPersonCode(TCustomConnection* Connection, int32_t PersonCode) {
  Owned<TDataSet> rows;
  TField* state = FirstValue(rows, Connection, "PERSON", "КодЛица", PersonCode, kStateField);
  return state != nullptr ? state->AsInteger() : 0;
}

void GetStateEntryKindByPersonCode(TCustomConnection* Connection, int32_t PersonCode,
                                   Variant& EntryKind) {
  EntryKind = Null();
  const int32_t state = GetStateByPersonCode(Connection, PersonCode);
  if (state == 0) return;
  Owned<TDataSet> rows;
  if (TField* kind = FirstValue(rows, Connection, "S_STATE", kStateField, state, "КодВъезда")) {
    EntryKind = kind->AsVariant();
  }
}

bool IsNearAbroadCountry(TCustomConnection* Connection, int32_t StateCode) {
  return Exists(Connection, "GR_STATE",
                GetSelectStr(kStateField, slEqual, StateCode) +
                    GetSelectStr(kGroupField, slEqual, kNearAbroadStateGroup),
                kStateField);
}

bool IsNearAbroadPerson(TCustomConnection* Connection, int32_t PersonCode) {
  const int32_t state = GetStateByPersonCode(Connection, PersonCode);
  return state != 0 && IsNearAbroadCountry(Connection, state);
}

bool IsEntryKindVisa(TCustomConnection* Connection, int32_t StateCode) {
  Owned<TDataSet> rows;
  TField* kind = FirstValue(rows, Connection, "S_STATE", kStateField, StateCode, "КодВъезда");
  return kind != nullptr && kind->AsInteger() == kVisaEntryKind;
}

bool TryGetDocumentExpirationDate(TCustomConnection* Connection, int32_t DocumentCode,
                                  TDateTime& Date) {
  Owned<TDataSet> rows;
  TField* expiry = FirstValue(rows, Connection, "DOCUMENT", "КодДокум", DocumentCode, "СрокДейств");
  if (expiry == nullptr || expiry->AsDateTime() == 0) return false;
  Date = expiry->AsDateTime();
  return true;
}

bool TryGetDocumentType(TCustomConnection* Connection, int32_t DocumentCode, uint8_t& Type) {
  Owned<TDataSet> rows;
  TField* type =
      FirstValue(rows, Connection, "DOCUMENT", "КодДокум", DocumentCode, kDocumentTypeField);
  if (type == nullptr) return false;
  Type = uint8_t(type->AsInteger());
  return true;
}

bool IsDocumentTypeInGroup(TCustomConnection* Connection, uint8_t DocumentType, uint16_t Group) {
  return Exists(Connection, "GR_DOC",
                GetSelectStr(kDocumentTypeField, slEqual, int32_t(DocumentType)) +
                    GetSelectStr(kGroupField, slEqual, int32_t(Group)),
                kDocumentTypeField);
}

std::string GetDocumentTypeInGroupSelectStr(const std::string& TableName,
                                            const std::string& FieldName, uint16_t Group) {
  return GetSelectStr(kGroupField, slEqual, int32_t(Group),
                      GetTransferInfo({TableName, FieldName, kDocumentTypeField, "GR_DOC"}));
}

bool CanDocumentBeOwned(TCustomConnection* Connection, int32_t PersonCode, int32_t DocumentCode,
                        const std::string& RequestName, const std::string& TableName) {
  Owned<tRootReq> request(LoadRequestFromRes(Connection, TableName, RequestName));
  SetReqParam(request.get(), "КодЛица", PersonCode);
  SetReqParam(request.get(), "КодДокум", DocumentCode);
  return Owned<TDataSet>(SelectByRequest(Connection, TableName, request.get()))->IsEmpty();
}

void GetDistrictOKATO(TCustomConnection* Connection, int32_t DistrictCode, std::string& OKATO) {
  Owned<TDataSet> rows;
  TField* okato = FirstValue(rows, Connection, "S_DISTR", "КодГрРайон", DistrictCode, "ОКАТО");
  OKATO = okato != nullptr ? TrimSp(okato->AsString()) : std::string();
}

void GetActualRegionByTown(TCustomConnection* Connection, const std::string& TownAOID,
                           std::string& RegionAOID) {
  RegionAOID.clear();
  Owned<TDataSet> town =
      SelectRows(Connection, "ADDROBJ", GetSelectStr("AOID", slEqual, TownAOID), {"REGIONCODE"});
  if (town->IsEmpty()) return;
  Owned<TDataSet> regions = SelectRows(
      Connection, "ADDROBJ",
      GetSelectStr("REGIONCODE", slEqual, town->FieldByName("REGIONCODE")->AsString()) +
          GetSelectStr("КодАктОбкт", slEqual, 1) + GetSelectStr("КодУровИер", slEqual, 1),
      {"AOID", "UPDATEDATE", "STARTDATE"});
  TDateTime bestUpdate = 0, bestStart = 0;
  bool found = false;
  for (regions->First(); !regions->Eof(); regions->Next()) {
    const TDateTime update = regions->FieldByName("UPDATEDATE")->AsDateTime();
    const TDateTime start = regions->FieldByName("STARTDATE")->AsDateTime();
    if (found && (update < bestUpdate || (update == bestUpdate && start <= bestStart))) continue;
    found = true;
    bestUpdate = update;
    bestStart = start;
    RegionAOID = TrimSp(regions->FieldByName("AOID")->AsString());
  }
}

bool IsDocumentInDataSetAVisa(TDataSet* DataSet) {
  return DataSet->FieldByName(kDocumentTypeField)->AsInteger() == kVisaDocumentType;
}

bool DoesDocumentDefineRequiredFields(TField* DocumentTypeField) {
  return IsDocumentTypeInGroup(GetServiceDbConnection(DocumentTypeField->DataSet()),
                               uint8_t(DocumentTypeField->AsInteger()),
                               kRequiredFieldsDocumentGroup);
}

bool HasDocumentIssuedByFields(TField* DocumentTypeField) {
  const int32_t type = DocumentTypeField->AsInteger();
  for (int32_t issuedBy : kIssuedByDocumentTypes) {
    if (type == issuedBy) return true;
  }
  return DoesDocumentDefineRequiredFields(DocumentTypeField);
}

bool AreDocumentIssuedByFieldsRequired(const std::string& TableName, TField* DocumentTypeField) {
  if (AnsiSameText(TableName, "DOCUMENT")) return true;
  return HasDocumentIssuedByFields(DocumentTypeField) &&
         DocumentTypeField->AsInteger() != kDocumentTypeWithoutRequiredIssuer;
}
