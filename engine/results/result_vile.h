// The bridge between a result's contents and a spill-file descriptor (VILE,
// engine/spill/vile.h): a descriptor that views the contents, and a
// descriptor's data made the contents of a result.
#pragma once

#include "engine/base/status.h"
#include "engine/results/req_result.h"
#include "engine/spill/vile.h"

// v := a closed descriptor of the result's contents: item size 1 for kind
// 1, else the source row length; the size the data length; the memory
// block, or the temporary file's name in the context's temp folder. The
// contents stay the result's: the caller opens and closes the descriptor
// (amOpenVile, amCloseVile) but never deletes it, and the result outlives
// it. -4 when the result holds no contents; -1 for a file outside the temp
// folder or with a name the descriptor cannot hold.
tKsStatus amBuildResultVile(tReqResult& result, VILE& v);

// Closes `v` and makes its data the result's contents (in memory, or the
// temporary file, which the result deletes when it lets it go); `v` is
// zeroed. The record count stays the caller's. 0 or a status (the file's
// open failure: -1, `v` unchanged).
tKsStatus amCloseMAB(tReqResult& result, VILE& v);
