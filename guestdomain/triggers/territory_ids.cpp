#include "guestdomain/triggers/territory_ids.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/guid_string.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/sconnection.h"

std::string NewTerritoryId() {
  const std::string guid = CreateGUIDString();
  Contract(!guid.empty(), "Не удалось создать GUID");
  std::string digits;
  for (char c : guid) {
    if (c != '{' && c != '}' && c != '-') digits += c;
  }
  digits = os::UpperCase1251(digits);
  Contract(digits.size() == 32, "Идентификатор ГИС должен состоять из 32 цифр");
  return digits;
}

TTerritoryIdHandler::TTerritoryIdHandler(TDBFeature* Feature, const std::string& TableName) {
  ComPtr<ITriggerContainer> triggers;
  Contract(Supports(Feature->Connection(), ITriggerContainer::IID, triggers),
           "Соединение не поддерживает триггеры");
  InstallEventHandler(Feature, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  triggers->RegisterTableTrigger(TableName,
                                 TComEventHandler::Bind<&TTerritoryIdHandler::hnd_Trigger>(this));
}

void TTerritoryIdHandler::hnd_Trigger(TComEvent& event) {
  auto* data = static_cast<TEvent_DataChange*>(event.Data);
  if (data->Operation == DC_INSERT) DoBeforeInsert(data->DataSet);
}

void TTerritoryIdHandler::DoBeforeInsert(TDataSet* DataSet) {
  DataSet->FieldByName(kFldTerritoryId)->SetAsString(NewTerritoryId());
}

void TTerritoryIdHandler_Registry::DoBeforeInsert(TDataSet* DataSet) {
  TTerritoryIdHandler::DoBeforeInsert(DataSet);
  DataSet->FieldByName(kFldStayTerritoryId)->SetAsString(NewTerritoryId());
  DataSet->FieldByName(kFldMigrationCardTerritoryId)->SetAsString(NewTerritoryId());
}
