// Duplicate control of the users table of a database with a network-address
// directory: within one station's address key no two users may share the
// pair of passwords (their login) nor the user code. A refused password
// pair is reported by its message alone: the duplicate form would open the
// other user's record.
#pragma once

// Installs (true) or removes the handler of a database link being prepared
// that adds both rules to the link's duplicate-control cache. Counted: only
// the first install and the last removal do work.
void SetupUsersDuplicateRules(bool Install);
