// The idle manager: deferred work of the main thread, run one piece per idle
// pass, round-robin.
//
// A `TIdleManager` holds `TIdleClient`s in joining order (it owns none of
// them). Each `Perform` runs clients from the current position until one does
// work or every client has had a turn; the next pass begins after the client
// that worked. A client is a procedure plus an `Enabled` flag; bus handlers
// change its behaviour: "3NPHVML86" is its turn to work (a
// `ThIdleClient_TimeOut` gate there makes it wait for a period), "9CWEPUB5I"
// may veto it. A manager can itself run as one client of another manager (its
// provider). The host calls `Perform` of the application's manager when the
// application is idle and uses the result to decide whether to call again.
//
// Results of a client's execution and of a pass: 0 nothing done, 1 work done,
// 2 work done and the turn is kept (only a manager under a provider).
//
// A client that has nothing to do yet (a delay not over, a closed gate)
// says so with `Wait`, and its turn counts as nothing done; `NextDue` of a
// manager tells the host when the earliest of its clients wants its next
// turn, so the host sleeps until then instead of asking again at once.
// Main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"
#include "platform/rtl/delegate.h"

class TIdleManager;
class TSafeRef;

// The client's turn to work. Data: uint8_t* result (0 at the start); default:
// runs the procedure and sets the result to 1.
inline constexpr std::string_view kEvIdleExecute = "3NPHVML86";
// Whether the client is active. Data: bool* answer; no default.
inline constexpr std::string_view kEvIdleIsActive = "9CWEPUB5I";
// The client gets another manager. Data: TIdleManager** new manager; default:
// leaves the old manager's list and joins the new one.
inline constexpr std::string_view kEvIdleSetManager = "FSIJLENW6";
// The manager gets a provider. Data: TIdleManager** provider; default:
// creates or re-points the provider client.
inline constexpr std::string_view kEvIdleSetProvider = "4EVQERL86";
// Find the period gate of a client. Data: ThIdleClient_TimeOut** receiving it.
inline constexpr std::string_view kEvIdleFindTimeOut = "744OCYQD2";

inline constexpr uint8_t kIdleNothingDone = 0;
inline constexpr uint8_t kIdleWorkDone = 1;
inline constexpr uint8_t kIdleKeepTurn = 2;
// A due tick that never comes: only an outside event can give work.
inline constexpr uint64_t kIdleNoDue = UINT64_MAX;

// The work of a client: a method without arguments.
using TIdleMethod = Delegate<void()>;

class TIdleClient : public TSBaseClass {
  KALO_CLASS(TIdleClient, TSBaseClass)
 public:
  // Joins `manager` (when not nil) through kEvIdleSetManager.
  explicit TIdleClient(TIdleManager* manager = nullptr, TIdleMethod procedure = {});

  // Cleared by users to keep the client from running.
  bool Enabled = true;

  // Caches the entries of kEvIdleExecute and kEvIdleIsActive.
  void EventListChange(const std::string& id, TEventInfo* entry) override;
  // Enabled, and a procedure or a kEvIdleExecute handler to run; then
  // kEvIdleIsActive handlers may change the answer.
  virtual bool IsActive();
  // Runs the client once if it is active; returns the result byte.
  uint8_t Execute();
  // Called during the client's turn (by its procedure or a handler of its
  // turn) when it has nothing to do before `dueTick` (os::TickCount):
  // the turn counts as nothing done. kIdleNoDue: it waits for an outside
  // event, not for a moment.
  void Wait(uint64_t dueTick = kIdleNoDue);
  // When the client wants its next turn (os::TickCount), as its last turn
  // and its period gate tell: kIdleNoDue while it is not active or waits
  // for an event; a tick in the past when it has work now.
  virtual uint64_t DueTick();

  // The manager, nil when none or when it was freed.
  TIdleManager* Manager() const;
  // Moves the client to `manager` (nil: to none) through kEvIdleSetManager.
  void SetManager(TIdleManager* manager);
  TIdleMethod Procedure() const { return procedure_; }

 protected:
  // Leaves the manager directly (without the event).
  ~TIdleClient() override;

 private:
  void hnd_Execute(TComEvent& event);
  void hnd_SetManager(TComEvent& event);

  TSafeRef* manager_;
  TIdleMethod procedure_;
  // Set by Wait during a turn; due_ holds what the last turn left.
  bool waited_ = false;
  uint64_t due_ = 0;
  // While a turn runs: the turn's flag that the client was freed by it.
  bool* freed_ = nullptr;
  TEventInfo* executeEntry_ = nullptr;
  TEventInfo* activeEntry_ = nullptr;
};

class TIdleManager : public TSBaseClass {
  KALO_CLASS(TIdleManager, TSBaseClass)
 public:
  TIdleManager() = default;

  // One idle pass; returns the result byte. An exception of a client's work
  // propagates after the position has moved past that client.
  uint8_t Perform();
  // The earliest DueTick of the clients (kIdleNoDue when none waits for a
  // moment); a manager under this one answers for its own clients.
  uint64_t NextDue();
  // Runs this manager as one client of `provider`, or detaches it (nil),
  // through kEvIdleSetProvider.
  void SetProvider(TIdleManager* provider);
  // The client through which this manager runs in its provider; nil when
  // it has none.
  TIdleClient* ProviderClient() const { return providerClient_; }

  int ClientCount() const { return static_cast<int>(clients_.size()); }
  TIdleClient* Client(int index) const { return clients_.at(index); }
  // The index of the client whose turn it is.
  int32_t Position() const { return position_; }

  // Used by clients joining and leaving. Removing a client before the
  // current position keeps the turn on the same client.
  void AddClient(TIdleClient* client);
  void RemoveClient(TIdleClient* client);

 protected:
  // Frees the provider client; the clients stay alive without a manager.
  ~TIdleManager() override;

 private:
  void hnd_SetProvider(TComEvent& event);
  void hnd_ProviderExecute(TComEvent& event);
  void hnd_ProviderSetManager(TComEvent& event);

  TIdleClient* providerClient_ = nullptr;
  std::vector<TIdleClient*> clients_;
  int32_t position_ = 0;
};

// A period gate on one client: the client runs at most once per period. It
// lives as long as its client; a closed gate makes the client wait until it
// opens.
class ThIdleClient_TimeOut : public TSBaseClass {
  KALO_CLASS(ThIdleClient_TimeOut, TSBaseClass)
 public:
  // Sets the period and restarts it.
  ThIdleClient_TimeOut(TIdleClient* client, int32_t periodMs);

  // Sets the period and restarts it.
  void SetPeriod(int32_t periodMs);
  int32_t Period() const { return period_; }
  // When the gate opens (os::TickCount).
  uint64_t DueTick() const;

  void hnd_Gate(TComEvent& event);
  void hnd_Answer(TComEvent& event);

 private:
  // os::TickCount() of the last run: a monotonic clock, so that a change of
  // the system time neither stalls nor hurries the gate.
  uint64_t lastRun_;
  int32_t period_;
  TIdleClient* client_;
};
