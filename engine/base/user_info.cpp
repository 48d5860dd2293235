// The engine's event hook.
#include "engine/base/user_info.h"

void tUserInfoHandler::EventNotify(const std::string& id, void* data) {
  if (!hook_) return;
  tEventNotify event;
  event.Tag = tag_;
  event.Id = id;
  event.Data = data;
  hook_(event);
}
