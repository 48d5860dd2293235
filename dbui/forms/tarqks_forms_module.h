// The module handle of this library: the key under which its layouts
// (resources/kalo-tarqks-widgets/) are found.
#pragma once

#include "core/sys/resources.h"

TModuleHandle TarqksFormsModule();
