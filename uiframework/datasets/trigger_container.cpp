#include "uiframework/datasets/trigger_container.h"

#include "core/bus/bus.h"
#include "descriptions/components/object_attributes.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/sconnection.h"

TTriggerContainer::TTriggerContainer(TMeridConnection* Connection)
    : TInterfacedSBaseClass(false), connection_(Connection) {
  InstallEventHandler(Connection, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TTriggerContainer::~TTriggerContainer() {
  for (auto& [name, trigger] : tableTriggers_) {
    LogFailureOf("Объект триггеров таблицы не освобождён", [&] { FreeObject(trigger); });
  }
}

void TTriggerContainer::CommitDataChange(TDataSet* DataSet,
                                         TMeridDB_DataChange_Operation Operation) {
  TEvent_DataChange data{DataSet, Operation};
  SendEventEx(this, kEvGeneralTrigger, &data, ProcToEventHandler(this, &TableStep));
}

void TTriggerContainer::TableStep(void* self, TComEvent& event) {
  auto* container = static_cast<TTriggerContainer*>(self);
  auto* data = static_cast<TEvent_DataChange*>(event.Data);
  auto it = container->tableTriggers_.find(GetTableName(data->DataSet));
  TSBaseClass* trigger = it != container->tableTriggers_.end() ? it->second : nullptr;
  SendEventEx(trigger, kEvTableTrigger, data, ProcToEventHandler(self, &FlushStep));
}

void TTriggerContainer::FlushStep(void* self, TComEvent& event) {
  SendEventEx(static_cast<TTriggerContainer*>(self), kEvFlushTrigger, event.Data,
              ProcToEventHandler(self, &RecordFlush));
}

void TTriggerContainer::RecordFlush(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_DataChange*>(event.Data);
  ComPtr<ICommitDataChange> commit;
  if (Supports(data->DataSet, ICommitDataChange::IID, commit)) {
    commit->DoCommitDataChange(data->Operation);
  }
  DeleteAttributes(data->DataSet, kOneChangeAttrMark);
}

void TTriggerContainer::RegisterGeneralTrigger(const TComEventHandler& Handler) {
  InstallEventHandler(this, kEvGeneralTrigger, Handler);
}

void TTriggerContainer::RegisterTableTrigger(const std::string& TableName,
                                             const TComEventHandler& Handler) {
  TSBaseClass*& trigger = tableTriggers_[TableName];
  if (trigger == nullptr) trigger = new TSBaseClass;
  InstallEventHandler(trigger, kEvTableTrigger, Handler);
}

void TTriggerContainer::RegisterFlushTrigger(const TComEventHandler& Handler) {
  InstallEventHandler(this, kEvFlushTrigger, Handler);
}
