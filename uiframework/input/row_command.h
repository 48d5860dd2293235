// Row commands of the record input layer: what a grid or card is about to
// do with a dataset's row.
#pragma once

#include <cstdint>

enum TRowCommand : uint8_t { ROW_DOUBLE = 0, ROW_INSERT, ROW_MODIFY, ROW_DELETE, ROW_VIEW };
