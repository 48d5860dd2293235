// The module handle of the framework's visual library: the key under which
// the layouts built into it (resources/kalo-uiframework-widgets/) are found.
#pragma once

#include "core/sys/resources.h"

TModuleHandle FormsModule();
