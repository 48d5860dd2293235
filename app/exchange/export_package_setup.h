// The outside export package as the program uses it: its name, the least
// version it accepts, the file it needs in the program folder, the folder of
// finished notifications, and the export types it sends, in their order.
#pragma once

// Run once by the program's initialization, before any export. The package's
// archive becomes a search-path entry of its own when a run imports it (the
// export pipeline adds it); the interpreter's own standard library serves
// the package, so the archive is the only file required.
void SetupExportPythonPackage();
