#include "app/workspace/kalo_triggers.h"

#include "app/common/registrations.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/field_emptiness.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sconnection.h"

namespace {

constexpr char kFldRegistration[] = "КодРегистр";
constexpr char kFldAttribute[] = "КодРегАтр";

bool Writes(const TEvent_DataChange* Data) {
  return Data->Operation == DC_INSERT || Data->Operation == DC_MODIFY;
}

}  // namespace

const std::vector<std::string> PreRegistrationScanFields = {
    "ФамилияЛат", "ИмяЛат",     "ОтчествЛат", "НасПункт",  "Город",      "Район",      "Регион",
    "КодАдреса",  "АдрПрежРег", "МестоРожд",  "ТипСвязи",  "Выдан ДУЛ",  "ПКодОргФМС", "КодОргФМС",
    "ПКемВыдан",  "КемВыдан",   "Выдан ДПП",  "ПДействС",  "ПКратность", "ПКодЦелиВ",  "ПИдентиф",
    "ПДатаРеш",   "ПНомерРеш",  "АдрМЖСтрок", "Адрес М/П", "Комната",    "ДатаУбытия", "ДатаРегист",
    "ПСрок",      "МСерия",     "МНомер",     "МКодКПП",   "МДатаВъезд", "МСрокПреб",  "МКодЦели",
    "ПКатегория", "ППрКодПодр", "ЛПрКодПодр", "КодПрофес"};

void RegistrationNumberTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  TDataSet* registration = data->DataSet;
  if (data->Operation != DC_INSERT || !FieldIsNull(registration, kFldRegistrationNumber)) return;
  InTransaction(ConnectionOfDataSet(registration), {GetTableName(registration)}, [&] {
    AssignRegistrationNumber(registration);
    PassEvent(Event);
  });
}

void DocumentAttributeTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (!Writes(data)) return;
  TDataSet* registration = data->DataSet;
  TCustomConnection* connection = ConnectionOfDataSet(registration);
  InTransaction(connection, {"REGISTRY", "ATTR_IG"}, [&] {
    PassEvent(Event);
    if (registration->FieldByName("КодВидДок")->AsInteger() != kAttributedDocumentType) return;
    const int32_t key = registration->FieldByName(kFldRegistration)->AsInteger();
    Owned<TDataSet> attributes(
        SelectByReqStr(connection, "ATTR_IG", GetSelectStr(kFldRegistration, slEqual, key)));
    if (attributes->IsEmpty()) {
      attributes->Append();
      attributes->FieldByName(kFldRegistration)->SetAsInteger(key);
    } else if (attributes->FieldByName(kFldAttribute)->AsInteger() != 1) {
      attributes->Edit();
    } else {
      return;
    }
    attributes->FieldByName(kFldAttribute)->SetAsInteger(1);
    attributes->Post();
  });
}

void PreRegistrationTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (!Writes(data)) return;
  TDataSet* preRegistration = data->DataSet;
  if (preRegistration->FieldByName("КодРежВвод")->AsInteger() != kManualInputMode) return;
  for (const std::string& name : PreRegistrationScanFields) {
    preRegistration->FieldByName(name)->Clear();
  }
}

void RegRFLinkTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (data->Operation == DC_INSERT) data->DataSet->FieldByName("СвязьРФ")->SetAsInteger(1);
}

void RegisterKaloTriggers(TDBFeature* Feature) {
  ComPtr<ITriggerContainer> triggers;
  Contract(Supports(Feature->Connection(), ITriggerContainer::IID, triggers),
           "Соединение не поддерживает триггеры");
  triggers->RegisterTableTrigger("PREDREG", ProcToEventHandler(&PreRegistrationTrigger));
  triggers->RegisterTableTrigger("REGISTRY", ProcToEventHandler(&RegistrationNumberTrigger));
  triggers->RegisterTableTrigger("REGISTRY", ProcToEventHandler(&DocumentAttributeTrigger));
  triggers->RegisterTableTrigger("REG_RF", ProcToEventHandler(&RegistrationNumberTrigger));
  triggers->RegisterTableTrigger("REG_RF", ProcToEventHandler(&RegRFLinkTrigger));
}
