// Backups of a guest database leave the address register's objects
// ("ADDROBJ") out: the largest table of the database, which comes again with
// every delivery of the register and would only make each backup slower.
#pragma once

inline constexpr char kAddressObjectsTable[] = "ADDROBJ";

// Installs (true) or removes (false) the answer to the backup's question for
// the tables it leaves out.
void InstallBackupExclusion(bool Install);
