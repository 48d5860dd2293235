#include "guestdomain/wiring/guestcore_app_handlers.h"

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "guestdomain/cards/company_validators.h"
#include "guestdomain/cards/foreign_address_validator.h"
#include "guestdomain/cards/person_card_validators.h"
#include "guestdomain/cards/person_validators.h"
#include "guestdomain/triggers/guestcore_triggers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/lists.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/compound_keys_cache.h"
#include "uiframework/input/record_control.h"

const char* const kGuestcoreCompoundErrorMessage =
    "Вы хотите добавить запись, которая была введена ранее.\r"
    "По кнопке \"Перейти к ранее введённой записи\" откроется карточка ранее введённой записи.\r"
    "По кнопке \"Продолжить\" откроется вводимая Вами карточка, проверьте - возможно Вы ошиблись "
    "при заполнении данных.";

const char* const kMainActivityRepeatedMessage =
    "Для организации уже указан основой вид экономической деятельности, измените уже имеющийся "
    "основной вид деятельности или укажите вводимой записи тип - ДОПОЛНИТЕЛЬНЫЙ\"";

namespace {

// The check of a key whose rule applies only while Field of the record is
// 1: marking the check handled skips it.
template <const char* Field>
void hnd_CheckOnlyTypeOne(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CompoundControl*>(Event.Data);
  TField* field = data->DataSet->FieldByName(Field);
  if (field->IsNull() || field->AsInteger() != 1) Event.Handled = true;
}

constexpr char kAddressType[] = "ТипАдреса";
constexpr char kActivityType[] = "ТипДеятел";

TCompoundKey* NewKey(const char* Table, std::initializer_list<const char*> Fields,
                     bool AllowDuplicating) {
  std::vector<TCompoundFieldSpec*> specs;
  for (const char* field : Fields) specs.push_back(new TCompoundFieldSpec(field, false));
  auto* key = new TCompoundKey(std::move(specs), Table);
  key->AllowDuplicating = AllowDuplicating;
  return key;
}

}  // namespace

std::string GuestTableName(TObject* DataSet) {
  std::string table;
  if (DataSet == nullptr || !TryGetTableName(DataSet, table)) return {};
  return table;
}

void hnd_NeedPresetDefaultDate(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_FieldPresets_NeedPresetDefaultDate*>(Event.Data);
  static constexpr std::pair<std::string_view, std::string_view> kEmptyDates[] = {
      {"PERSON", "ДатаРожден"},
      {"DOCUMENT", "ДатаВыдачи"},
      {"HOSTSIDE", "ДатаРожден"},
      {"PERS_RF", "ДатаРожден"},
  };
  const std::string table = GuestTableName(data->DataSet);
  for (const auto& [t, f] : kEmptyDates) {
    if (table == t && data->FieldName == f) data->Need = false;
  }
}

void hnd_GetCompoundErrorDefaultMessage(void*, TComEvent& Event) {
  static_cast<TEvent_GetCompoundErrorDefaultMessage*>(Event.Data)->Message =
      kGuestcoreCompoundErrorMessage;
  Event.Handled = true;
}

void hnd_PrepareDBLink_DuplicateRules(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(Event.Data);
  auto* link = As<TDBLink>(data->Object);
  if (link == nullptr) return;
  TDictionaryCache* cache = GetDictionaryCache(link);

  TCompoundKey* address = NewKey(
      "ADDRESS",
      {"Улица", "НаселПункт", "НомерДома", "ЛитераДома", "Квартира", "ЛитераКв", "ДопАтрибут"},
      false);
  InstallEventHandler(address, kEvCheckCompoundKey,
                      ProcToEventHandler(&hnd_CheckOnlyTypeOne<kAddressType>));
  cache->AddStaticRule("ADDRESS", address);

  TCompoundKey* activity = NewKey("COMP_ACT", {kActivityType, "КодОрганиз"}, false);
  activity->ErrorMessage = kMainActivityRepeatedMessage;
  InstallEventHandler(activity, kEvCheckCompoundKey,
                      ProcToEventHandler(&hnd_CheckOnlyTypeOne<kActivityType>));
  cache->AddStaticRule("COMP_ACT", activity);

  cache->AddStaticRule("SNILS", NewKey("SNILS", {"СНИЛС"}, true));
}

void hnd_PrepareDBFeature_Triggers(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(Event.Data);
  auto* feature = As<TDBFeature>(data->Object);
  if (feature != nullptr && feature->Name() == kAppTriggersFeature) {
    RegisterGuestcoreTriggers(feature);
  }
}

void hnd_PrepareRecordController(void*, TComEvent& Event) {
  TDataSetRecordController* controller =
      static_cast<TEvent_RecordController*>(Event.Data)->Controller;
  const std::string table = GuestTableName(controller->DataSet());
  if (AnsiSameText(table, "FRG_ADDR")) {
    new TForeignAddressIsNotEmptyValidator(controller);
  } else if (AnsiSameText(table, "PERS_RF")) {
    new TFIOValidator(controller);
    new TBirthDateValidator(controller);
  } else if (AnsiSameText(table, "PERSON")) {
    CreateGuestcoreFieldValidators_Person(controller);
  } else if (AnsiSameText(table, "COMPANY")) {
    CreateGuestcoreFieldValidators_Company(controller);
  }
}

void hnd_CollectAppPresets(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CollectPresets*>(Event.Data);
  const std::string table = GuestTableName(data->DataSet);
  auto add = [&](const char* field, int value, TFieldPresetKind kind) {
    data->Presets->push_back(TFieldPreset{field, Variant(value), kind, false, true});
  };
  if (table == "PERS_RF") add("КодГос-ва", 172, fpkFixed);
  if (table == "ADDRESS") add(kAddressType, 1, fpkFixed);
  if (AnsiSameText(table, "COMPANY") || AnsiSameText(table, "HOSTSIDE")) {
    add("КодАктЗап", 1, fpkDefault);
  }
}

void hnd_GetDatasetFieldsApp(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetDatasetFields*>(Event.Data);
  if (AnsiSameText(GuestTableName(data->DataSet), "PROTOCOL")) data->Fields->Add("ТипВыгруз");
}
