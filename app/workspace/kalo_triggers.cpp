#include "app/workspace/kalo_triggers.h"

#include "app/common/registrations.h"
#include "app/records/record_locks.h"
#include "app/workspace/record_description.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/field_emptiness.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys.h"

namespace {

constexpr char kFldRegistration[] = "КодРегистр";
constexpr char kFldAttribute[] = "КодРегАтр";
constexpr char kFldPerson[] = "КодЛица";

bool Writes(const TEvent_DataChange* Data) {
  return Data->Operation == DC_INSERT || Data->Operation == DC_MODIFY;
}

// The registrations whose Field holds Value, narrowed to the latest entered
// (by entry date, then by entry time).
std::string LatestRegistrationSelect(const char* Field, int32_t Value) {
  const std::string own = GetSelectStr(Field, slEqual, Value);
  return GetMinMaxInListSelectStr(kFldEntryTime, slMax,
                                  GetMinMaxInListSelectStr(kFldEntryDate, slMax, own));
}

// The guest's latest registration, once the state system has it, gets the
// correction reason, so that the next export sends a correction. Posted
// without the duplicate-number check: its number does not change.
void MarkRegistrationCorrected(TCustomConnection* Connection, const char* Field, int32_t Value) {
  Owned<TDataSet> registration(
      SelectByReqStr(Connection, "REGISTRY", LatestRegistrationSelect(Field, Value)));
  if (registration->IsEmpty() ||
      !IsRegistrationExportLocked(Connection,
                                  registration->FieldByName(kFldRegistration)->AsInteger()))
    return;
  Contract(!IsNonStandardImportMode(Connection),
           "Исправление переданной регистрации при нестандартной схеме загрузки данных");
  registration->Edit();
  registration->FieldByName("ПричинаИзм")->SetAsString(_SCorrectionReason);
  registration->AddAttr(kNoDuplicateControlAttr);
  try {
    registration->Post();
  } catch (...) {
    registration->DeleteAttr(kNoDuplicateControlAttr);
    throw;
  }
  registration->DeleteAttr(kNoDuplicateControlAttr);
}

// The person as stored before the change, described into a new row of the
// edit history.
void WriteEditHistory(TCustomConnection* Connection, TDataSet* Person) {
  std::string recId;
  Contract(TryGetDataSetRecId(Person, recId) && !recId.empty(),
           "Исправляемое лицо не записано в базе данных");
  Owned<TDataSet> stored(OpenEmptyTable(Connection, "PERSON"));
  GetIDataSetRecId(stored.get())->AddRecByRecId(recId, true);
  Contract(!stored->IsEmpty(), "Исправляемое лицо не найдено в базе данных");
  Owned<TDataSet> history(OpenEmptyTable(Connection, "EDIT_IG"));
  history->Append();
  history->FieldByName(kFldPerson)->SetAsVariant(stored->FieldByName(kFldPerson)->AsVariant());
  history->FieldByName("Text")->SetAsString(DescribeRecordFields(Connection, stored.get()));
  history->Post();
}

}  // namespace

const std::vector<std::string> PreRegistrationScanFields = {
    "ФамилияЛат", "ИмяЛат",     "ОтчествЛат", "НасПункт",  "Город",      "Район",      "Регион",
    "КодАдреса",  "АдрПрежРег", "МестоРожд",  "ТипСвязи",  "Выдан ДУЛ",  "ПКодОргФМС", "КодОргФМС",
    "ПКемВыдан",  "КемВыдан",   "Выдан ДПП",  "ПДействС",  "ПКратность", "ПКодЦелиВ",  "ПИдентиф",
    "ПДатаРеш",   "ПНомерРеш",  "АдрМЖСтрок", "Адрес М/П", "Комната",    "ДатаУбытия", "ДатаРегист",
    "ПСрок",      "МСерия",     "МНомер",     "МКодКПП",   "МДатаВъезд", "МСрокПреб",  "МКодЦели",
    "ПКатегория", "ППрКодПодр", "ЛПрКодПодр", "КодПрофес"};

void PersonTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (data->Operation != DC_MODIFY) return;
  TDataSet* person = data->DataSet;
  TCustomConnection* connection = ConnectionOfDataSet(person);
  if (person->get_Attr(kPersonCorrectionModeAttr).IsNull()) {
    InTransaction(connection, {"PERSON", "REGISTRY"}, [&] {
      PassEvent(Event);
      MarkRegistrationCorrected(connection, kFldPerson,
                                person->FieldByName(kFldPerson)->AsInteger());
    });
  } else {
    InTransaction(connection, {"PERSON", "EDIT_IG"}, [&] {
      WriteEditHistory(connection, person);
      PassEvent(Event);
    });
  }
}

void DocumentTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (data->Operation != DC_MODIFY) return;
  TDataSet* document = data->DataSet;
  TCustomConnection* connection = ConnectionOfDataSet(document);
  InTransaction(connection, {"DOCUMENT", "REGISTRY"}, [&] {
    PassEvent(Event);
    MarkRegistrationCorrected(connection, "ДокумИГ",
                              document->FieldByName("КодДокум")->AsInteger());
  });
}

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
  triggers->RegisterTableTrigger("PERSON", ProcToEventHandler(&PersonTrigger));
  triggers->RegisterTableTrigger("DOCUMENT", ProcToEventHandler(&DocumentTrigger));
  triggers->RegisterTableTrigger("PREDREG", ProcToEventHandler(&PreRegistrationTrigger));
  triggers->RegisterTableTrigger("REGISTRY", ProcToEventHandler(&RegistrationNumberTrigger));
  triggers->RegisterTableTrigger("REGISTRY", ProcToEventHandler(&DocumentAttributeTrigger));
  triggers->RegisterTableTrigger("REG_RF", ProcToEventHandler(&RegistrationNumberTrigger));
  triggers->RegisterTableTrigger("REG_RF", ProcToEventHandler(&RegRFLinkTrigger));
}
