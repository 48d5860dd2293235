// The program's whole run, the one entry that main() calls: the libraries'
// start, the user's data folder (settings, local folders, the network
// configuration file and the demo database live there), the main form's
// event loop over the database named by the first argument (none without
// one), and the libraries' end in reverse order.
//
// "kalo --demo-database" makes the demo database in the data folder when it
// is missing, prints the path of its description file and ends; `make run`
// starts the program with that path.
#pragma once

inline constexpr char kDemoDatabaseOption[] = "--demo-database";

// The process's exit code: 0 after the main form closed normally (or the
// code a forced end set), 1 when the program could not start (the reason
// was shown to the user).
int KaloMain(int argc, char** argv);
