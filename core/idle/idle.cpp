// Idle clients, the round-robin manager and the period gate.
#include "core/idle/idle.h"

#include <algorithm>
#include <utility>

#include "core/refs/safe_ref.h"
#include "platform/os/ticks.h"

// ---------------------------------------------------------------- client

TIdleClient::TIdleClient(TIdleManager* manager, TIdleMethod procedure)
    : manager_(new TSafeRef()), procedure_(procedure) {
  if (manager != nullptr) SetManager(manager);
}

TIdleClient::~TIdleClient() {
  if (freed_ != nullptr) *freed_ = true;
  if (TIdleManager* manager = Manager()) manager->RemoveClient(this);
  FreeObject(manager_);
}

void TIdleClient::EventListChange(const std::string& id, TEventInfo* entry) {
  TSBaseClass::EventListChange(id, entry);
  if (id == kEvIdleExecute) {
    executeEntry_ = entry;
  } else if (id == kEvIdleIsActive) {
    activeEntry_ = entry;
  }
}

bool TIdleClient::IsActive() {
  bool answer = Enabled && (procedure_ || executeEntry_ != nullptr);
  if (activeEntry_ != nullptr) SendEventDirectly(activeEntry_, &answer);
  return answer;
}

uint8_t TIdleClient::Execute() {
  if (!IsActive()) return kIdleNothingDone;
  uint8_t result = kIdleNothingDone;
  waited_ = false;
  due_ = kIdleNoDue;
  // The work may free the client (its owner goes when the work is done).
  // A turn inside a turn tells the outer one too.
  bool freed = false;
  bool* outer = std::exchange(freed_, &freed);
  try {
    SendEventDirectlyEx(executeEntry_, &result,
                        TComEventHandler::Bind<&TIdleClient::hnd_Execute>(this));
  } catch (...) {
    if (freed) {
      if (outer != nullptr) *outer = true;
      throw;
    }
    freed_ = outer;
    due_ = 0;  // the failed work counts as done; the others get their turns first
    throw;
  }
  if (freed) {
    if (outer != nullptr) *outer = true;
    return kIdleWorkDone;
  }
  freed_ = outer;
  if (waited_) {
    result = kIdleNothingDone;
  } else if (result != kIdleNothingDone) {
    due_ = 0;
  }
  // Nothing done without a Wait: a handler held the turn back (a blocker),
  // and whatever ends that is an outside event.
  return result;
}

void TIdleClient::hnd_Execute(TComEvent& event) {
  bool* freed = freed_;
  if (procedure_) procedure_();
  if (freed == nullptr || *freed || !waited_) *static_cast<uint8_t*>(event.Data) = kIdleWorkDone;
}

void TIdleClient::Wait(uint64_t dueTick) {
  waited_ = true;
  due_ = dueTick;
}

uint64_t TIdleClient::DueTick() {
  if (!IsActive()) return kIdleNoDue;
  // The gate is asked anew: its period may have been set since the turn.
  ThIdleClient_TimeOut* gate = nullptr;
  SendEvent(this, kEvIdleFindTimeOut, &gate);
  if (gate != nullptr && gate->DueTick() > os::TickCount()) return gate->DueTick();
  return due_;
}

TIdleManager* TIdleClient::Manager() const { return manager_->InstanceAs<TIdleManager>(); }

void TIdleClient::SetManager(TIdleManager* manager) {
  TIdleManager* target = manager;
  SendEventEx(this, kEvIdleSetManager, &target,
              TComEventHandler::Bind<&TIdleClient::hnd_SetManager>(this));
}

void TIdleClient::hnd_SetManager(TComEvent& event) {
  TIdleManager* target = *static_cast<TIdleManager**>(event.Data);
  if (TIdleManager* current = Manager()) current->RemoveClient(this);
  manager_->set_Instance(target);
  if (target != nullptr) target->AddClient(this);
}

// ---------------------------------------------------------------- manager

namespace {

// The client through which a manager runs in its provider: it is due when
// the earliest of that manager's clients is.
class TIdleProviderClient : public TIdleClient {
  KALO_CLASS(TIdleProviderClient, TIdleClient)
 public:
  TIdleProviderClient(TIdleManager* provider, TIdleManager* nested)
      : TIdleClient(provider), nested_(nested) {}
  uint64_t DueTick() override { return IsActive() ? nested_->NextDue() : kIdleNoDue; }

 private:
  TIdleManager* nested_;
};

}  // namespace

TIdleManager::~TIdleManager() { FreeObject(std::exchange(providerClient_, nullptr)); }

void TIdleManager::AddClient(TIdleClient* client) { clients_.push_back(client); }

void TIdleManager::RemoveClient(TIdleClient* client) {
  auto it = std::find(clients_.begin(), clients_.end(), client);
  if (it == clients_.end()) return;
  auto index = static_cast<int32_t>(it - clients_.begin());
  clients_.erase(it);
  if (index < position_) --position_;
}

uint8_t TIdleManager::Perform() {
  if (position_ >= ClientCount()) position_ = 0;
  if (clients_.empty()) return kIdleNothingDone;
  const int32_t start = position_;
  uint8_t result = kIdleNothingDone;
  // Clients may leave during the pass, so the start position may never come
  // round again: a pass also ends after as many turns as there are clients.
  int visited = 0;
  for (;;) {
    bool wrapped = false;
    auto advance = [&] {
      if (++position_ >= ClientCount()) {
        position_ = 0;
        wrapped = true;
      }
    };
    try {
      result = clients_[position_]->Execute();
    } catch (...) {
      advance();
      throw;
    }
    if (result != kIdleKeepTurn) advance();
    if (wrapped && providerClient_ != nullptr) return result;
    if (result != kIdleNothingDone || position_ == start || ++visited >= ClientCount() ||
        clients_.empty())
      break;
  }
  if (providerClient_ != nullptr && result == kIdleWorkDone && position_ > 0 && position_ != start)
    return kIdleKeepTurn;
  return result;
}

uint64_t TIdleManager::NextDue() {
  // A client's activity question may make clients join or leave.
  const std::vector<TIdleClient*> clients = clients_;
  uint64_t due = kIdleNoDue;
  for (TIdleClient* client : clients) due = std::min(due, client->DueTick());
  return due;
}

void TIdleManager::SetProvider(TIdleManager* provider) {
  TIdleManager* target = provider;
  SendEventEx(this, kEvIdleSetProvider, &target,
              TComEventHandler::Bind<&TIdleManager::hnd_SetProvider>(this));
}

void TIdleManager::hnd_SetProvider(TComEvent& event) {
  TIdleManager* provider = *static_cast<TIdleManager**>(event.Data);
  if (providerClient_ != nullptr) {
    providerClient_->SetManager(provider);
    return;
  }
  if (provider == nullptr) return;
  providerClient_ = new TIdleProviderClient(provider, this);
  InstallEventHandler(providerClient_, kEvIdleExecute,
                      TComEventHandler::Bind<&TIdleManager::hnd_ProviderExecute>(this));
  InstallEventHandler(providerClient_, kEvIdleSetManager,
                      TComEventHandler::Bind<&TIdleManager::hnd_ProviderSetManager>(this));
}

void TIdleManager::hnd_ProviderExecute(TComEvent& event) {
  *static_cast<uint8_t*>(event.Data) = Perform();
  event.Handled = true;
}

void TIdleManager::hnd_ProviderSetManager(TComEvent& event) {
  PassEvent(event);
  if (*static_cast<TIdleManager**>(event.Data) == nullptr) FreeAndNil(providerClient_);
}

// ---------------------------------------------------------------- period gate

ThIdleClient_TimeOut::ThIdleClient_TimeOut(TIdleClient* client, int32_t periodMs)
    : lastRun_(os::TickCount()), period_(periodMs), client_(client) {
  InstallEventHandler(client, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(client, kEvIdleExecute,
                      TComEventHandler::Bind<&ThIdleClient_TimeOut::hnd_Gate>(this));
  InstallEventHandler(client, kEvIdleFindTimeOut,
                      TComEventHandler::Bind<&ThIdleClient_TimeOut::hnd_Answer>(this));
}

void ThIdleClient_TimeOut::SetPeriod(int32_t periodMs) {
  period_ = periodMs;
  lastRun_ = os::TickCount();
}

uint64_t ThIdleClient_TimeOut::DueTick() const {
  return lastRun_ + static_cast<uint64_t>(std::max(period_, 0));
}

void ThIdleClient_TimeOut::hnd_Gate(TComEvent& event) {
  const auto elapsed = static_cast<int64_t>(os::TickCount() - lastRun_);
  if (period_ > elapsed) {
    client_->Wait(DueTick());
    event.Handled = true;
    return;
  }
  try {
    PassEvent(event);
  } catch (...) {
    lastRun_ = os::TickCount();
    throw;
  }
  if (*static_cast<uint8_t*>(event.Data) == kIdleWorkDone) lastRun_ = os::TickCount();
}

void ThIdleClient_TimeOut::hnd_Answer(TComEvent& event) {
  *static_cast<ThIdleClient_TimeOut**>(event.Data) = this;
}
