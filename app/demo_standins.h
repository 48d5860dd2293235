// What the demo database carries in place of the outside programs that a
// real installation has beside its database, so that the demo's logins show
// only what a real installation would: the signer's files in the signer's
// folder of the demo database (a program that signs nothing and says so),
// and the update downloader's last check and last successful check in
// "globals.db", written at each start of the demo as the downloader's
// hourly run writes them.
#pragma once

#include <string>

// The signer's folder of the demo database in Folder: "SIGNER" there.
std::string DemoSignerFolder(const std::string& Folder);

// Puts the stand-ins into the demo database in Folder: the signer's files
// when missing (never replacing what is there), and the downloader's check
// times as now. Raises EError when a file cannot be written.
void InstallDemoStandIns(const std::string& Folder);
