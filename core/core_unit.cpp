#include "core/core_unit.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "platform/classes/persistent.h"

void StartCore() {
  StartEventBus();
  StartExceptionHooks();
  StartIdentity();
  StartClasses();
}

void StopCore() {
  StopClasses();
  StopIdentity();
  StopExceptionHooks();
  StopEventBus();
}
