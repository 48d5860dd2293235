// Packing of a whole engine database: every ordinary and codifier table has
// its binary data packed and is rebuilt, with a progress window, the engine
// exclusive meanwhile. Used by the maintenance menu and by programs that
// pack after a login once the change journals have grown.
#pragma once

class TMeridDB_Connection;

inline constexpr char _SPackingQuestion[] = "Сделать резервную копию базы данных перед упаковкой?";

// The application's idle processing is off while it runs and on again
// afterwards, also after a failure, which passes on.
void ExecuteDataBasePacking(TMeridDB_Connection* Connection);
// The same for compressing every table, and for restoring every table
// (which asks its own confirmation).
void ExecuteDataBaseCompression(TMeridDB_Connection* Connection);
void ExecuteDataBaseRestore(TMeridDB_Connection* Connection);
