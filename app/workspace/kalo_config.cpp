#include "app/workspace/kalo_config.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/records/db_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/config_dataset.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

// A required field: the table whose record it names (nil: none), that
// table's key field, and the text naming it when missing.
struct RequiredField {
  const char* Table;
  const char* KeyField;
  const char* ConfigField;
  const char* Text;
};

constexpr RequiredField kRequiredFields[] = {
    {"S_FMS", "КодОргФМС", kCfgFmsOrgan, "Подразделение МВД"},
    {"COMPANY", "КодОрганиз", kCfgCompany, "Организация"},
    {"HOSTSIDE", "КодПрСтор", kCfgHostSide, "Ответственное лицо от организации/Физ. лицо"},
    {"S_EXPSPL", "КодРежПос", kCfgPackageMode, "Режим формирования посылки"},
    {"S_EXPMOD", "КодРежВыгр", kCfgExportMode, "Режим выгрузки"},
    {nullptr, nullptr, kCfgAnswerWait, "Срок ожидания ответа из МВД"},
    {nullptr, nullptr, kCfgProlongDays,
     "Количество дней, в течение которых разрешается выполнять продление"},
};

// The extra condition a linked record must meet to count.
std::string ExtraCondition(const std::string& Table) {
  if (Table == "COMPANY") return ActualRecordSelect();
  if (Table == "HOSTSIDE") {
    return ActualRecordSelect() + GetSelectStr("КодДокум", slNotEqual, 0);
  }
  if (Table == "S_FMS") return GetSelectStr("НеВыбВКонф", slEqual, false);
  return {};
}

bool IsFilled(TCustomConnection* Connection, TDataSet* Config, const RequiredField& Row) {
  TField* field = FindConfigField(Config, Row.ConfigField);
  if (field == nullptr || field->IsNull()) return false;
  if (Row.Table == nullptr) return true;
  return CheckByReqStr(
      Connection, Row.Table,
      GetSelectStr(Row.KeyField, slEqual, field->AsInteger()) + ExtraCondition(Row.Table));
}

template <class T>
void SetDefault(const char* Name, T Value) {
  SetDefaults(Name, &Value);
}

}  // namespace

const std::vector<TKaloConfigField>& KaloConfigFields() {
  static const std::vector<TKaloConfigField> fields = {
      {"КодПрСтор", indLongInt, 3, "Ответственное лицо от организации/Физ.лицо", kCfgHostSide},
      {"СрокОжид", indInteger, 2, "Срок ожидания ответа из МВД", ""},
      {"ПродлПреб", indInteger, 1,
       "Срок, в течение которого можно выполнить продление пребывания ИГ", ""},
      {"МаксРазмПос", indWord, 3, "Максимальный размер посылки", ""},
      {"КодОргФМС", indLongInt, 3, "Орган МВД", "КодОргФМС"},
      {"КодОрганиз", indLongInt, 3, "Организация", kCfgCompany},
      {"КодРежВыгр", indByte, 1, "Режим выгрузки", kCfgExportMode},
      {"КодРежПос", indByte, 1, "Режим формирования посылки", kCfgPackageMode},
      {"КодОргФНС", indLongInt, 3, "Орган ФНС", "КодОргФНС"},
      {"КодПечати", indByte, 1, "Печать сопроводительного письма", kCfgPrintLetter},
      {"Тер-й орган ФМС", indASCII, 195, "Наименование территориального органа МВД России", ""},
      {"ИсточникCSV", indASCII, 260, "Каталог импорта из CSV", ""},
      {"ПечУвед.", indBoolean, 1, "Печатать отметку в Уведомлении", ""},
  };
  return fields;
}

namespace {

const TKaloConfigField* FindKaloConfigField(const std::string& NameOrAlias) {
  for (const TKaloConfigField& f : KaloConfigFields()) {
    if (NameOrAlias == f.Name || NameOrAlias == f.Alias) return &f;
  }
  return nullptr;
}

}  // namespace

TField* FindConfigField(TDataSet* Config, const std::string& NameOrAlias) {
  const TKaloConfigField* f = FindKaloConfigField(NameOrAlias);
  if (f == nullptr) return Config->FindField(NameOrAlias);
  TField* field = Config->FindField(f->Name);
  return field != nullptr || *f->Alias == '\0' ? field : Config->FindField(f->Alias);
}

bool IsConfigField(TField* Field, const std::string& NameOrAlias) {
  const TKaloConfigField* f = FindKaloConfigField(NameOrAlias);
  const std::string& name = Field->FieldName();
  return f != nullptr ? name == f->Name || name == f->Alias : name == NameOrAlias;
}

std::string ActualAddressSelect() { return GetSelectStr("КодАктуал", slEqual, 1); }
std::string ActualRecordSelect() { return GetSelectStr("КодАктЗап", slEqual, 1); }

bool HasNoActualHostAddress(TCustomConnection* Connection) {
  return !CheckByReqStr(Connection, "ADDR_REG", ActualAddressSelect());
}

std::vector<std::string> MissingConfigItems(TCustomConnection* Connection) {
  std::vector<std::string> missing;
  TDataSet* config = GetConfigRecord(Connection);
  if (config == nullptr) return missing;
  for (const RequiredField& row : kRequiredFields) {
    if (!IsFilled(Connection, config, row)) missing.push_back(row.Text);
  }
  if (HasNoActualHostAddress(Connection)) missing.push_back(_SHostAddressMissing);
  return missing;
}

bool CheckRequiredConfigFields(TCustomConnection* Connection) {
  if (FConfigure == nullptr) return false;
  const std::vector<std::string> missing = MissingConfigItems(Connection);
  if (missing.empty()) return true;
  std::string list;
  for (const std::string& item : missing) list += (list.empty() ? "" : "\r\n") + item;
  MessageBox(os::AnsiToOem(Format(_SRequiredConfigFields, list.c_str())), kMbKindWarning | kMbOk);
  ConfigureDialog(Connection);
  return false;
}

void hnd_DefineKaloConfigFields(void*, TComEvent& Event) {
  PassEvent(Event);
  tConfigRecord* record = static_cast<TEvent_ConfigDefine*>(Event.Data)->Record;
  int added = 0;
  for (const TKaloConfigField& f : KaloConfigFields()) {
    record->AddField(f.Type, f.Size, f.Name, f.Caption, "");
    if (*f.Alias != '\0') record->SetAlias(record->FieldNum(), f.Alias, f.Caption);
    if (++added == 8) LastSpec(record, added, kKaloConfigBitsFirst, true);
  }
  LastSpec(record, added, kKaloConfigBitsAll, true);
}

void hnd_SetKaloConfigDefaults(void*, TComEvent& Event) {
  PassEvent(Event);
  if (Event.Handled) return;
  SetDefault<int32_t>(kCfgAnswerWait, 1);
  SetDefault<int32_t>(kCfgProlongDays, 3);
  SetDefault<uint8_t>(kCfgExportMode, 2);
  SetDefault<uint8_t>(kCfgPackageMode, 1);
  SetDefault<uint8_t>(kCfgPrintLetter, 2);
  SetDefault<uint8_t>(kCfgPrintMark, 1);
  SetDefault<uint16_t>(kCfgMaxPackage, 14);
}
