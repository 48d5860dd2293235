#include "core/core_unit.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"

void StartCore() {
  StartEventBus();
  StartExceptionHooks();
  StartIdentity();
}

void StopCore() {
  StopIdentity();
  StopExceptionHooks();
  StopEventBus();
}
