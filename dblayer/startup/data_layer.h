// The start and end of the data layer in a process, counted: only the
// first start and the last end do work. The first start, in this order:
// the master of databases (PDBApp) and its answer to the engine's shut-down
// (objects left open reported); the transaction state and its answer (a
// running application transaction logged and rolled back); the batch
// objects' technical-fields handler; the four user request kinds; the
// answers to "the table of an object" (a record changer), "the schema
// description of an object" and "the schema of an object" (a database);
// the preparation of every database that opens (the binary-data
// definitions of its tables) and of every record changer of a table with
// binary data; the waiting procedures. The last end takes them away in the
// reverse order (the library's own answers in the order they came), then
// shuts the engine down (its shut-down answers still in place), ends the
// application transaction, reports what was left open (and tells the user
// how many objects), frees the master, forgets the time server of the last
// clock synchronisation and puts the default DBMS settings back.
//
// The first start applies the system settings file named by "/CNF:" before
// anything else (sys_parms.h); a named file that is missing raises and
// leaves the layer unstarted.
#pragma once

void StartDataLayer();
void StopDataLayer();
