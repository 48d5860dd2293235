#include "app/workspace/duplicate_numbers.h"

#include "app/common/registrations.h"
#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/compound_keys_cache.h"

void hnd_PrepareDBLink_RegistrationNumbers(void*, TComEvent& Event) {
  auto* link = As<TDBLink>(static_cast<TEvent_MeridConnection_Prepare*>(Event.Data)->Object);
  if (link == nullptr) return;
  TDictionaryCache* cache = GetDictionaryCache(link);
  for (const char* table : {"REGISTRY", "REG_RF"}) {
    auto* key = new TCompoundKey({new TCompoundFieldSpec(kFldRegistrationNumber, false),
                                  new TCompoundFieldSpec(kFldRegistrationDate, true)},
                                 table);
    key->ShowDuplicates = false;
    key->AllowDuplicating = false;
    InstallEventHandler(key, kEvCheckCompoundKey, ProcToEventHandler(&hnd_CheckRegistrationNumber));
    cache->AddStaticRule(table, key);
  }
}

void hnd_CheckRegistrationNumber(void*, TComEvent& Event) {
  TDataSet* registration = static_cast<TEvent_CompoundControl*>(Event.Data)->DataSet;
  try {
    PassEvent(Event);
  } catch (ECompoundError& e) {
    TField* number = registration->FieldByName(kFldRegistrationNumber);
    e.SetMessage(Format(_SDuplicateRegistrationNumber, number->AsInteger(),
                        GetLastRegistrationNumber(registration)));
    number->FocusControl();
    throw;
  }
}
