// The program's whole run, the one entry that main() calls: the libraries'
// start, the user's data folder (settings, local folders, the network
// configuration file and the demo database live there), the database named
// by the first argument or the demo database, the main form's event loop,
// and the libraries' end in reverse order.
#pragma once

// The process's exit code: 0 after the main form closed normally (or the
// code a forced end set), 1 when the program could not start (the reason
// was shown to the user).
int KaloMain(int argc, char** argv);
