// The checks that tie a table's files together when the table is opened:
// the head (.KSB), the permanent part (.KDT) and the associator (.KAS) must
// agree. Each file's own checks are in its format's unit; the caller records
// the failing file (tFileCheck::Kind) in the error information.
#pragma once

#include <cstdint>

#include "engine/tables/assoc_format.h"
#include "engine/tables/data_format.h"
#include "engine/tables/head_format.h"
#include "engine/tables/journal_format.h"

// Open mode bits that concern these checks.
inline constexpr uint32_t kOpenRepair = 1u << 10;
// Opens that do not need the indexes (their element count and indexed flag
// are not checked).
inline constexpr uint32_t kOpenNoIndexMask = (1u << 4) | (1u << 8) | (1u << 12);

// Checks `data` and `assoc` (nullptr: the file does not exist) against
// `head` for an open in `openMode`. Outside repair mode: -31 naming the
// missing file when only one of the two exists; -51 on the .KDT when its
// password image or record length differ from the head's; -51 on the .KAS
// when its N differs from the .KDT's, or (unless the mode holds one of
// kOpenNoIndexMask) when its element count differs from E; -33 on the .KAS
// when it is marked unindexed. In repair mode nothing is checked.
tFileCheck CheckTableFiles(const tTableHead& head, const tDataHead* data, const tAssocHead* assoc,
                           uint32_t openMode);
