// New unique identifiers as text.
#pragma once

#include <string>

// A new random GUID (version 4) in the form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Raises EOSError when the
// system's random generator fails.
std::string CreateGUIDString();
