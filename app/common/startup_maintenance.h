// Maintenance the program does after a login: the registration tables'
// change journals are packed once they have grown, because every browse of
// the registrations walks the journal.
#pragma once

#include <cstdint>

class tASubd;

// Pending changes (added, changed and deleted in the journal) of REGISTRY
// and then REG_RF, summed; true as soon as the sum reaches this.
inline constexpr int32_t kPackingThreshold = 200;

// Database is the open engine database (the connection's); a table missing
// from its description counts nothing. A table whose state cannot be read
// raises EKSException.
bool IsPackingNeeded(tASubd* Database);
