// Whether a result reads through a snapshot: a reader that remembers what it
// read through one may keep it for as long as it keeps that result.
#pragma once

#include <cstdint>

#include "engine/ks.h"

// 1 when `result` reads through a snapshot of its table (reads and key
// searches within it answer as of that snapshot, whatever is committed
// later), 0 when they read the table as it is now; -5 for nil.
int32_t ksResultHasSnapshot(tKsResult result);
