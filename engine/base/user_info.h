// The hook through which the engine reports events to the host (file I/O,
// cache reads, table I/O, key searches, ...). Nothing else of the system
// receives these events; without a hook they go nowhere.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/ks_records.h"
#include "platform/rtl/object.h"

class tUserInfoHandler : public TObject {
  KALO_CLASS(tUserInfoHandler, TObject)
 public:
  // Stores the host's hook (an empty delegate removes it).
  void SetParam(tOnEventNotify hook) { hook_ = hook; }
  // Calls the hook, when one is set, with (Tag, id, data) on the calling
  // thread; an exception of the hook propagates to the engine code that
  // raised the event.
  void EventNotify(const std::string& id, void* data);
  // A hook is set: events reach the host.
  bool Listening() const { return static_cast<bool>(hook_); }

  int32_t Tag() const { return tag_; }

 private:
  int32_t tag_ = 0;
  tOnEventNotify hook_;
};
