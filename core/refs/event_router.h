// `TEventRouter`: re-raises an event of one object (the source) as an event
// of another (the target) while both live.
//
// Target handlers of the target id see the source's event first, with the
// same data record; if none handles it, the source's remaining handlers and
// its default run as if the router were not there; if one does, they are
// skipped. With no target handler the router is transparent. The router is
// owned by nobody: it frees itself when the source or the target is freed
// (after a routed send in progress has finished). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"

class TEventRouter : public TSBaseClass {
  KALO_CLASS(TEventRouter, TSBaseClass)
 public:
  // Installs the router's handlers on source and target. Use
  // InstallEventRouter, which also refuses nil objects.
  TEventRouter(TSBaseClass* source, TSBaseClass* target, std::string_view sourceId,
               std::string_view targetId);

  TSBaseClass* Source() const { return source_; }
  // nil once the target has gone.
  TSBaseClass* Target() const { return target_; }
  const std::string& SourceId() const { return sourceId_; }
  const std::string& TargetId() const { return targetId_; }
  bool Closed() const { return closed_; }

  // Marks the router closed and frees it now, or at the end of the routed
  // send in progress.
  void Close();

  void hnd_Route(TComEvent& event);
  void hnd_Refresh(TComEvent& event);
  void hnd_Close(TComEvent& event);

 protected:
  ~TEventRouter() override;

 private:
  // The default handler of a routed send: continues the source's send.
  void hnd_ContinueSource(TComEvent& event);

  TComEvent* sourceEvent_ = nullptr;  // the source's event while a routed send runs
  TSBaseClass* source_;
  TSBaseClass* target_;
  std::string sourceId_;
  std::string targetId_;
  bool closed_ = false;
  TEventInfo* targetEntry_;  // the target's entry for the target id, kept current
};

// Routes `sourceId` of `source` to `targetId` of `target`; nothing when either
// is nil. Returns the router (owned by nobody) or nil.
TEventRouter* InstallEventRouter(TSBaseClass* source, TSBaseClass* target,
                                 std::string_view sourceId, std::string_view targetId);
// Closes the routers made with the same four arguments.
void RemoveEventRouter(TSBaseClass* source, TSBaseClass* target, std::string_view sourceId,
                       std::string_view targetId);
