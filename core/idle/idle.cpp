// Idle clients, the round-robin manager and the period gate.
#include "core/idle/idle.h"

#include <algorithm>

#include "core/refs/safe_ref.h"
#include "platform/os/ticks.h"

// ---------------------------------------------------------------- client

TIdleClient::TIdleClient(TIdleManager* manager, TIdleMethod procedure)
    : manager_(new TSafeRef()), procedure_(procedure) {
  if (manager != nullptr) SetManager(manager);
}

TIdleClient::~TIdleClient() {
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
  SendEventDirectlyEx(executeEntry_, &result,
                      TComEventHandler::Bind<&TIdleClient::hnd_Execute>(this));
  return result;
}

void TIdleClient::hnd_Execute(TComEvent& event) {
  if (procedure_) procedure_();
  *static_cast<uint8_t*>(event.Data) = kIdleWorkDone;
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
  providerClient_ = new TIdleClient(provider);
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
    : lastRun_(os::TickCount()), period_(periodMs) {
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

void ThIdleClient_TimeOut::hnd_Gate(TComEvent& event) {
  const auto elapsed = static_cast<int64_t>(os::TickCount() - lastRun_);
  if (period_ > elapsed) {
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
