// Report executors over the engine's databases. The report layer asks the
// application for an executor bound to a connection ("FZSMWG10P") and for
// the use of a caller's dataset as the report's outside set ("IZ3Q22B1L");
// both are answered here for TMeridDB_Connection and TMeridDB_Table, and
// left to others for anything else.
//
// An executor made here attaches a tFDKSBuilder to every run-time item and
// follows its sub-report executors the same way.
#pragma once

#include <cstdint>

class TMeridDB_Connection;
class tMAB;
class tRWFExec;
class TRWFExecutor;

// Installs (or removes) the two application handlers. Called once by the
// library's start.
void InstallRWFHandlers(bool Install);

// A new executor (the caller's) over Connection, access categories in force.
tRWFExec* CreateRWFExec(TMeridDB_Connection* Connection);

// Narrows the nodes flagged as outside sets (0x10) of Executor's runs to
// Relation (owned when Owns): while such a node prepares or answers its set,
// the request layer's filter relation is Relation. When the run's report
// asks for the current record only and Record is above 0, Relation is
// first restricted to that physical record. Frees itself with Executor.
void CreateExternalSetFilter(TRWFExecutor* Executor, tMAB* Relation, bool Owns,
                             int32_t Record = 0);
