/*
 * Keeps a connected flag and a list of clients, and tells the clients of each change. SetConnected
 * drives it: on connecting, DoConnect runs first and the clients hear of it afterwards; on
 * disconnecting they are told while connected_ is still true, and DoDisconnect follows. The news
 * travels as an event whose default handler calls the callbacks and the datasets.
 */
#include "platform/classes/custom_connection.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

KALO_PUBLISHED(TCustomConnection) {
  p.Property("Connected", &TCustomConnection::Connected, &TCustomConnection::SetConnected)
      .Default(0);
}

TCustomConnection::TCustomConnection(TComponent* AOwner) : TComponent(AOwner) {}

// Destroying comes first so that SetConnected skips the disconnect handlers. The derived part is
// already gone here, so the DoDisconnect that runs is this class's own; a descendant has to close
// its physical link in its own destructor.
TCustomConnection::~TCustomConnection() {
  Destroying();
  LogFailureOf("Соединение не закрыто", [&] { SetConnected(false); });
  for (const Client& c : clients_) {
    if (auto* comp = As<TComponent>(c.object)) comp->RemoveFreeNotification(this);
  }
}

void TCustomConnection::SetConnected(bool Value) {
  if ((ComponentState() & csLoading) != 0) {
    streamedConnected_ = Value;
    return;
  }
  if (Value == connected_) return;
  if (Value) {
    if (beforeConnect_) beforeConnect_(this);
    DoConnect();
    // Set only after DoConnect returns: if that raises, the component stays disconnected and no
    // client is told.
    connected_ = true;
    SendConnectEvent(true);
    if (afterConnect_) afterConnect_(this);
  } else {
    bool destroying = (ComponentState() & csDestroying) != 0;
    if (!destroying && beforeDisconnect_) beforeDisconnect_(this);
    SendConnectEvent(false);
    DoDisconnect();
    connected_ = false;
    if (!destroying && afterDisconnect_) afterDisconnect_(this);
  }
}

void TCustomConnection::Loaded() {
  // The inherited call must come first, since SetConnected only stores the value while csLoading
  // is set.
  TComponent::Loaded();
  if (streamedConnected_) {
    streamedConnected_ = false;
    SetConnected(true);
  }
}

void TCustomConnection::RegisterClient(TObject* Client, TConnectChangeEvent Event) {
  // Keeps one entry per client; registering again replaces the event and moves the client to the
  // end.
  UnRegisterClient(Client);
  clients_.push_back({Client, Event});
  if (auto* comp = As<TComponent>(Client)) comp->FreeNotification(this);
}

void TCustomConnection::UnRegisterClient(TObject* Client) {
  auto it = std::find_if(clients_.begin(), clients_.end(),
                         [&](const auto& c) { return c.object == Client; });
  if (it == clients_.end()) return;
  clients_.erase(it);
  if (auto* comp = As<TComponent>(Client)) comp->RemoveFreeNotification(this);
}

int TCustomConnection::DataSetCount() const {
  return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) {
    return As<TDataSet>(c.object) != nullptr;
  }));
}

TDataSet* TCustomConnection::DataSets(int Index) const {
  int left = Index;
  for (const Client& c : clients_) {
    if (auto* ds = As<TDataSet>(c.object); ds != nullptr && left-- == 0) return ds;
  }
  throw EListError(Format("%s (%d)", _SListIndexError, Index));
}

void TCustomConnection::SendConnectEvent(bool Connecting) {
  TEvent_Connection_ConnectChange data{Connecting};
  SendEventEx(this, kEvConnectChange, &data,
              ProcToEventHandler(this, &TCustomConnection::DefaultConnectChange));
}

void TCustomConnection::DefaultConnectChange(void* self, TComEvent& event) {
  auto* conn = static_cast<TCustomConnection*>(self);
  bool connecting = static_cast<TEvent_Connection_ConnectChange*>(event.Data)->Connecting;
  // Callbacks may change the list, so a copy is walked and each client is looked up again before
  // it is told.
  std::vector<Client> clients = conn->clients_;
  for (const Client& c : clients) {
    auto registered = [&] {
      return std::any_of(conn->clients_.begin(), conn->clients_.end(),
                         [&](const auto& other) { return other.object == c.object; });
    };
    if (!registered()) continue;
    if (c.event) c.event(conn, connecting);
    if (auto* ds = As<TDataSet>(c.object); ds != nullptr && registered()) {
      ds->DataEvent(deConnectChange, connecting ? 1 : 0);
    }
  }
}

void TCustomConnection::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    std::erase_if(clients_, [&](const auto& c) { return c.object == AComponent; });
  }
}
