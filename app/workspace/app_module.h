// The module handle of the program's library: the key under which the
// layouts built into it (resources/kalo-app/) are found.
#pragma once

#include "core/sys/resources.h"

TModuleHandle KaloAppModule();
