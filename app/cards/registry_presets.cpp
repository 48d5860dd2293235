#include "app/cards/registry_presets.h"

#include <cstring>

#include "app/records/linked_rows.h"
#include "guestdomain/export/export_types.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/coding.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/key_lookups.h"

const std::vector<std::string> RegistryDuplicateClearedFields = {
    "N регистр", "ДатаВъезда", "ДатаУбытия", "СрокПребыв", "ДатаПечати", "ВремяПечат",
    "N уведомл", "КодРегТер",  "КодУбытТер", "ВремяУбыт",  "КодВидДок",  "КодЦели",
    "МК_Серия",  "МК_Номер",   "АдрПрежРег", "ДокПрСтор",  "КодПрофес",  "КодОрганиз",
    "КодПрСтор", "КодКПП",     "АдрРегистр", "ДатаУбытПл", "ПричинаИзм"};

namespace {

constexpr int64_t kActual = 1;

// The configuration's integer field; 0 when it has none or it is empty.
int32_t ConfiguredKey(const char* Name) {
  char buffer[8] = {};
  if (!TryGetDefaults(Name, buffer)) return 0;
  return static_cast<int32_t>(DecodeFixed32(buffer));
}

}  // namespace

int ActualHotelAddressCount(TCustomConnection* Connection, int32_t& Address) {
  TLinkedRows actual(Connection, "ADDR_REG", "КодАктуал", kActual);
  int count = 0;
  while (actual.Next()) {
    if (++count == 1) Address = static_cast<int32_t>(actual.Int("КодАдреса"));
  }
  return count;
}

void PresetRegistrationAddress(TDataSet* DataSet) {
  int32_t address = 0;
  const int count = ActualHotelAddressCount(ConnectionOfDataSet(DataSet), address);
  TField* field = DataSet->FieldByName("АдрРегистр");
  if (count == 1) {
    field->SetAsInteger(address);
  } else {
    field->Clear();
  }
}

void PresetDuplicatedRegistration(TDataSet* DataSet) {
  ClearFields(DataSet, RegistryDuplicateClearedFields);
  ClearFields(DataSet, RegistryDocResidenceFieldNames);
  if (const int32_t host = ConfiguredKey("Приним.стор")) {
    DataSet->FieldByName("КодПрСтор")->SetAsInteger(host);
  }
  if (const int32_t company = ConfiguredKey("Организация")) {
    DataSet->FieldByName("КодОрганиз")->SetAsInteger(company);
  }
}
