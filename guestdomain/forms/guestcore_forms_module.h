// The module handle of the guest domain's visual library: the key under
// which the layouts built into it (resources/kalo-guestcore-widgets/) are
// found.
#pragma once

#include "core/sys/resources.h"

TModuleHandle GuestcoreFormsModule();
