// The database modules of the embedded interpreter: "MeridDBC" (the codes
// that scripts pass), "MeridDB" (tables, records, fields), "MeridReq"
// (request trees), "MeridBinData" (a record's binary data as a stream) and
// "MeridCfg" (the project parameters as a record).
// Loading the library adds their registrations to the host's list (once;
// RegisterDbScriptModules does it again harmlessly for code that runs first);
// when the engine runs already they are built at once.
#pragma once

void RegisterDbScriptModules();
