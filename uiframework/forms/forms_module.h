// The module handle of the framework's visual library: the key under which
// the layouts built into it (resources/kalo-uiframework-widgets/) are found.
#pragma once

#include "core/sys/resources.h"

#include <cstdint>
#include <string>

TModuleHandle FormsModule();
// The library's string resource Id; empty when it has none.
std::string FormsString(uint32_t Id);
