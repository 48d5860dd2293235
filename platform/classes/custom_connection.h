// TCustomConnection: the base of database connections. It keeps the
// clients that follow it (datasets among them) and tells them when it
// connects or disconnects, through kEvConnectChange.
#pragma once

#include <string_view>
#include <vector>

#include "platform/classes/dataset.h"

// A connection connects or disconnects (data: TEvent_Connection_ConnectChange;
// default: each client's callback and, for datasets, deConnectChange).
inline constexpr std::string_view kEvConnectChange = "7GDP7VROA";
struct TEvent_Connection_ConnectChange {
  bool Connecting;
};

class TCustomConnection;
using TConnectChangeEvent = Delegate<void(TObject* Sender, bool Connecting)>;

class TCustomConnection : public TComponent {
  KALO_CLASS(TCustomConnection, TComponent)
 public:
  explicit TCustomConnection(TComponent* AOwner = nullptr);
  // Disconnects (a failure is logged) and lets the clients go.
  ~TCustomConnection() override;

  bool Connected() const { return connected_; }
  // While the component is read from a stream the value waits for Loaded.
  void SetConnected(bool Value);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  // Client follows the connection; Event (if any) is called at each change.
  // A client that is a component is let go when it is freed.
  void RegisterClient(TObject* Client, TConnectChangeEvent Event = nullptr);
  void UnRegisterClient(TObject* Client);
  int DataSetCount() const;
  TDataSet* DataSets(int Index) const;

  TNotifyEvent BeforeConnect() const { return beforeConnect_; }
  void SetBeforeConnect(TNotifyEvent Value) { beforeConnect_ = Value; }
  TNotifyEvent AfterConnect() const { return afterConnect_; }
  void SetAfterConnect(TNotifyEvent Value) { afterConnect_ = Value; }
  TNotifyEvent BeforeDisconnect() const { return beforeDisconnect_; }
  void SetBeforeDisconnect(TNotifyEvent Value) { beforeDisconnect_ = Value; }
  TNotifyEvent AfterDisconnect() const { return afterDisconnect_; }
  void SetAfterDisconnect(TNotifyEvent Value) { afterDisconnect_ = Value; }

  void Loaded() override;

 protected:
  // The physical connect and disconnect of descendants.
  virtual void DoConnect() {}
  virtual void DoDisconnect() {}
  // Raises kEvConnectChange.
  void SendConnectEvent(bool Connecting);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  struct Client {
    TObject* object;
    TConnectChangeEvent event;
  };
  static void DefaultConnectChange(void* self, TComEvent& event);

  std::vector<Client> clients_;
  bool connected_ = false;
  bool streamedConnected_ = false;
  TNotifyEvent beforeConnect_, afterConnect_, beforeDisconnect_, afterDisconnect_;
};
