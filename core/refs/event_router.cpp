// The event router and the registry through which RemoveEventRouter finds it.
#include "core/refs/event_router.h"

#include <algorithm>
#include <vector>

namespace {

// Every live router, so RemoveEventRouter can find one by its arguments.
std::vector<TEventRouter*>& Routers() {
  static std::vector<TEventRouter*> routers;
  return routers;
}

}  // namespace

TEventRouter::TEventRouter(TSBaseClass* source, TSBaseClass* target, std::string_view sourceId,
                           std::string_view targetId)
    : source_(source),
      target_(target),
      sourceId_(sourceId),
      targetId_(targetId),
      targetEntry_(GetEventInfo(target, targetId)) {
  Routers().push_back(this);
  auto close = TComEventHandler::Bind<&TEventRouter::hnd_Close>(this);
  InstallEventHandler(source, kEvBeforeFree, close);
  InstallEventHandler(target, kEvBeforeFree, close);
  InstallEventHandler(source, sourceId_, TComEventHandler::Bind<&TEventRouter::hnd_Route>(this));
  InstallEventHandler(target, kEvEventListChange,
                      TComEventHandler::Bind<&TEventRouter::hnd_Refresh>(this));
}

TEventRouter::~TEventRouter() {
  auto& routers = Routers();
  routers.erase(std::remove(routers.begin(), routers.end(), this), routers.end());
}

void TEventRouter::Close() {
  closed_ = true;
  if (sourceEvent_ == nullptr) FreeObject(this);
}

void TEventRouter::hnd_Route(TComEvent& event) {
  TComEvent* saved = sourceEvent_;
  sourceEvent_ = &event;
  TComEventDef routed;
  routed.Data = event.Data;
  routed.Default = TComEventHandler::Bind<&TEventRouter::hnd_ContinueSource>(this);
  try {
    SendEventDirectlyDef(targetEntry_, routed);
  } catch (...) {
    sourceEvent_ = saved;
    if (closed_ && sourceEvent_ == nullptr) FreeObject(this);
    throw;
  }
  event.Handled = routed.Handled;
  sourceEvent_ = saved;
  if (closed_ && sourceEvent_ == nullptr) FreeObject(this);
}

void TEventRouter::hnd_ContinueSource(TComEvent& event) {
  PassEvent(*sourceEvent_);
  if (event.Handled || sourceEvent_->Handled) event.Handled = true;
}

void TEventRouter::hnd_Refresh(TComEvent& event) {
  auto* change = static_cast<TEvent_EventListChange*>(event.Data);
  if (change->EventId == targetId_) targetEntry_ = change->Info;
}

void TEventRouter::hnd_Close(TComEvent& event) {
  if (event.Data == static_cast<TObject*>(target_)) {
    // The target's entry goes with it; a later routed send must not use it.
    target_ = nullptr;
    targetEntry_ = nullptr;
  }
  Close();
}

TEventRouter* InstallEventRouter(TSBaseClass* source, TSBaseClass* target,
                                 std::string_view sourceId, std::string_view targetId) {
  if (source == nullptr || target == nullptr) return nullptr;
  return new TEventRouter(source, target, sourceId, targetId);
}

void RemoveEventRouter(TSBaseClass* source, TSBaseClass* target, std::string_view sourceId,
                       std::string_view targetId) {
  std::vector<TEventRouter*> matching;
  for (TEventRouter* r : Routers()) {
    if (!r->Closed() && r->Source() == source && r->Target() == target &&
        r->SourceId() == sourceId && r->TargetId() == targetId)
      matching.push_back(r);
  }
  for (TEventRouter* r : matching) r->Close();
}
