// The committed state of an engine table, to tell whether anything was
// committed to it since an earlier look.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ks.h"

// The table's journal counts and surrogate counter. Journal entries are only
// ever appended (the merge that empties a journal needs the table open
// alone), so two equal stamps have no commit between them.
using tTableStamp = std::array<int32_t, 5>;

// Reads the stamp of Handle. False where no committed state can be told: no
// handle, or the table inside a transaction of this station (a rollback may
// take away writes a reader saw); also where the engine cannot read the
// state, whose status then comes back in Status (0 otherwise).
bool ReadTableStamp(tKsTable Handle, tTableStamp& Stamp, int16_t& Status);
