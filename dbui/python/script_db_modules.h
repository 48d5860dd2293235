// The database modules of the embedded interpreter: "MeridDBC" (the codes
// that scripts pass), and with them the modules over the open database.
// RegisterDbScriptModules adds their registrations to the host's list once;
// when the engine runs already they are built at once.
#pragma once

void RegisterDbScriptModules();
