#include "uiframework/reports/export_protocol.h"

#include "core/bus/bus.h"
#include "uiframework/reports/export_targets.h"

namespace {

// Installs or removes the pair of handlers that bind Self to Target.
template <auto Find, class Self_>
void Bind(Self_* Self, TSBaseClass* Target, std::string_view Event, bool Install) {
  const TComEventHandler find = TComEventHandler::Bind<Find>(Self);
  const TComEventHandler die = TComEventHandler::Bind<&TSBaseClass::CloseSelf>(Self);
  if (Install) {
    InstallEventHandler(Target, Event, find);
    InstallEventHandler(Target, kEvBeforeFree, die);
  } else {
    RemoveEventHandler(Target, Event, find);
    RemoveEventHandler(Target, kEvBeforeFree, die);
  }
}

}  // namespace

tAProtocolContext::tAProtocolContext(TCustomConnection* Connection, TSBaseClass* Owner)
    : Connection(Connection), Owner(Owner) {
  Bind<&tAProtocolContext::hnd_Find>(this, Owner, kEvFindProtocolContext, true);
}

tAProtocolContext::~tAProtocolContext() {
  Bind<&tAProtocolContext::hnd_Find>(this, Owner, kEvFindProtocolContext, false);
}

void tAProtocolContext::hnd_Find(TComEvent& event) {
  *static_cast<tAProtocolContext**>(event.Data) = this;
  event.Handled = true;
}

tExportedData::tExportedData(tExport* Export, std::string Text)
    : Text(std::move(Text)), export_(Export) {
  Bind<&tExportedData::hnd_Find>(this, export_, kEvFindExportedData, true);
}

tExportedData::~tExportedData() {
  Bind<&tExportedData::hnd_Find>(this, export_, kEvFindExportedData, false);
}

void tExportedData::hnd_Find(TComEvent& event) {
  *static_cast<tExportedData**>(event.Data) = this;
  event.Handled = true;
}

tAProtocolContext* FindProtocolContext(TSBaseClass* Object) {
  tAProtocolContext* found = nullptr;
  if (Object != nullptr) SendEvent(Object, kEvFindProtocolContext, &found);
  return found;
}

tExportedData* FindExportedData(tExport* Export) {
  tExportedData* found = nullptr;
  if (Export != nullptr) SendEvent(Export, kEvFindExportedData, &found);
  return found;
}

namespace {

// Sends Event on Object; its default sends AppEvent on the application list.
void SendWithAppDefault(TSBaseClass* Object, std::string_view Event,
                        const std::string_view& AppEvent, void* Data) {
  SendEventEx(
      Object, Event, Data,
      ProcToEventHandler(const_cast<std::string_view*>(&AppEvent), [](void* app, TComEvent& event) {
        SendEvent(GetAppEventList(), *static_cast<std::string_view*>(app), event.Data);
      }));
}

}  // namespace

bool NeedProtocolExport(TSBaseClass* Object, tExport* Target) {
  TEvent_NeedProtocolExport data{Object, Target, true};
  SendWithAppDefault(Object, kEvNeedProtocolExport, kEvAppNeedProtocolExport, &data);
  return data.Result;
}

tAbsExportProtocoler* GetExportProtocoler(TSBaseClass* Object) {
  TEvent_GetExportProtocoler data{Object, nullptr};
  SendWithAppDefault(Object, kEvGetExportProtocoler, kEvAppGetExportProtocoler, &data);
  if (data.Result != nullptr && data.Result->Locked()) {
    data.Result->Unlock();
    return nullptr;
  }
  return data.Result;
}

tAbsExportProtocoler* FindExportProtocoler(tExport* Target) {
  tAbsExportProtocoler* found = nullptr;
  if (Target != nullptr) SendEvent(Target, kEvFindExportProtocoler, &found);
  return found;
}

void ClipBeforePaste(TSBaseClass* Object, TObject* Source) {
  TEvent_ClipBeforePaste data{Object, Source};
  if (Object != nullptr) SendEvent(Object, kEvClipBeforePaste, &data);
}

void UnlockExportProtocoler(tAbsExportProtocoler* Protocoler) {
  if (Protocoler != nullptr) Protocoler->Unlock();
}
