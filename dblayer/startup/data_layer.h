// The start and end of the data layer in a process, counted like the core's:
// the first start makes the master of databases (PDBApp) and installs the
// answers to the engine's shut-down (a running application transaction is
// logged and rolled back; objects left open in the databases are reported)
// and the preparation of every database that opens (the binary-data
// definitions of its tables) and of every record changer of a table with
// binary data (its write stores the descriptor fields), and gives every
// batch object its technical-fields handler; the last end shuts the engine down, logs the station out, ends the
// application transaction, reports what was left open (and tells the user
// how many objects) and frees the master.
//
// The first start applies the system settings file named by "/CNF:" before
// anything else (sys_parms.h); a named file that is missing raises and
// leaves the layer unstarted.
#pragma once

void StartDataLayer();
void StopDataLayer();
