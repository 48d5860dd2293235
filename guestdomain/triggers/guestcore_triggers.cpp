#include "guestdomain/triggers/guestcore_triggers.h"

#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "core/variants/variant_compare.h"
#include "guestdomain/address/address_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/triggers/house_number_modifiers.h"
#include "guestdomain/triggers/territory_ids.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/field_emptiness.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys.h"

namespace {

constexpr char kFldAddressKey[] = "КодАдреса";
constexpr char kFldAddressType[] = "ТипАдреса";
constexpr char kFldRegion[] = "Регион";
constexpr char kFldSettlement[] = "НаселПункт";
constexpr char kFldDistrict[] = "КодГрРайон";
constexpr char kFldStreet[] = "Улица";
constexpr char kFldActuality[] = "КодАктЗап";
constexpr char kFldCompanyKey[] = "КодОрганиз";

bool Writes(const TEvent_DataChange* Data) {
  return Data->Operation == DC_INSERT || Data->Operation == DC_MODIFY;
}

// The trigger's own transaction, inside the writer's.
template <class Work>
void InTransaction(TDataSet* DataSet, const std::vector<std::string>& Tables, Work&& work) {
  ::InTransaction(ConnectionOfDataSet(DataSet), Tables, std::forward<Work>(work));
}

std::string Text(TDataSet* DataSet, const char* Field) {
  return TrimSp(DataSet->FieldByName(Field)->AsString());
}

void DeleteFreeTextPart(TDataSet* Address) {
  if (FieldIsNull(Address, kFldAddressKey)) return;
  Owned<TDataSet> rows(
      SelectByFieldValue(ConnectionOfDataSet(Address), "A_N_FIAS", kFldAddressKey,
                         tReqValue::Int(Address->FieldByName(kFldAddressKey)->AsInteger())));
  while (!rows->IsEmpty()) rows->Delete();
}

// Settlement and district from the street, region from the settlement.
void CompleteFiasAddress(TDataSet* Address) {
  TCustomConnection* connection = ConnectionOfDataSet(Address);
  if (!FieldIsNull(Address, kFldStreet)) {
    const std::string street = Text(Address, kFldStreet);
    std::string town;
    if (TryGetTownByStreet(connection, street, town)) {
      Address->FieldByName(kFldSettlement)->SetAsString(town);
    }
    int32_t district = 0;
    if (FieldIsNull(Address, kFldDistrict) &&
        TryGetDistrictByStreet(connection, street, district)) {
      Address->FieldByName(kFldDistrict)->SetAsInteger(district);
    }
  }
  if (!FieldIsNull(Address, kFldSettlement)) {
    std::string region;
    GetActualRegionByTown(connection, Text(Address, kFldSettlement), region);
    Address->FieldByName(kFldRegion)->SetAsString(region);
  }
}

void MakeOthersNotActual(TDataSet* Company) {
  const Variant key = Company->FieldByName(kFldCompanyKey)->AsVariant();
  Owned<TDataSet> others(SelectByReqStr(ConnectionOfDataSet(Company), "COMPANY",
                                        GetSelectStr(kFldActuality, slNotEqual, kNotActualRecord)));
  others->set_Attr(kNoDuplicateControlAttr, true);
  for (others->First(); !others->Eof(); others->Next()) {
    if (dbIsVariantsEqual(others->FieldByName(kFldCompanyKey)->AsVariant(), key)) continue;
    others->Edit();
    others->FieldByName(kFldActuality)->SetAsInteger(kNotActualRecord);
    ForcePostData(others.get(), false, false);
  }
}

}  // namespace

void AddressTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (!Writes(data)) return;
  TDataSet* address = data->DataSet;
  InTransaction(address, {"ADDRESS", "MDF_ADDR", "A_N_FIAS"}, [&] {
    const bool fias = address->FieldByName(kFldAddressType)->AsInteger() == kFiasAddressType;
    if (fias) {
      DeleteFreeTextPart(address);
    } else {
      for (const char* name : {kFldSettlement, kFldDistrict, kFldStreet}) {
        address->FieldByName(name)->Clear();
      }
    }
    THouseNumberModifierDynArray modifiers;
    const bool hasModifiers = ParseHouseNumberModifierAttr(address, modifiers);
    if (fias) CompleteFiasAddress(address);
    PassEvent(Event);
    ChangeHouseNumberModifiers(address, true, hasModifiers, modifiers);
  });
}

void CompanyTrigger(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_DataChange*>(Event.Data);
  if (!Writes(data)) return;
  TDataSet* company = data->DataSet;
  InTransaction(company, {"COMPANY"}, [&] {
    PassEvent(Event);
    if (company->FieldByName(kFldActuality)->AsInteger() == kActualRecord) {
      MakeOthersNotActual(company);
    }
  });
}

void RegisterGuestcoreTriggers(TDBFeature* Feature) {
  ComPtr<ITriggerContainer> triggers;
  Contract(Supports(Feature->Connection(), ITriggerContainer::IID, triggers),
           "Соединение не поддерживает триггеры");
  triggers->RegisterTableTrigger("ADDRESS", ProcToEventHandler(&AddressTrigger));
  triggers->RegisterTableTrigger("COMPANY", ProcToEventHandler(&CompanyTrigger));
  for (const char* table : {"COMPANY", "DOCUMENT", "HOSTSIDE", "PERS_RF", "PERSON", "REG_RF"}) {
    new TTerritoryIdHandler(Feature, table);
  }
  new TTerritoryIdHandler_Registry(Feature, "REGISTRY");
}
