// The station of a service program started beside the main program (the
// export packager, the update downloader): what it needs to open the
// installation's database and write its records, with the station's network
// configuration ("kalo.cnf") and local folders in the user's data folder, as
// the main program keeps them. No authorization and no windows.
#pragma once

// Installs (true) or removes (false) the libraries' handlers and the answers
// for the station's configuration file and local folders.
void InstallServiceStation(bool Install);
// Finds the user's data folder, writes the default network configuration
// when there is none and starts the data layer. Raises EError when the
// data folder cannot be made. StopDataLayer ends it.
void StartServiceStation();
