// New unique identifiers as text.
#pragma once

#include <string>

#include "platform/rtl/interface.h"

// A new random GUID (version 4) in the form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Raises EOSError when the
// system's random generator fails.
std::string CreateGUIDString();
// The same GUID as its fields.
TGUID CreateGUID();
