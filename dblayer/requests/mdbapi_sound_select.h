// Selections of names by their companion fields: by sound (the phonetic
// code within a tolerance) and by OSK key (the key as a prefix).
#pragma once

#include <cstdint>

#include "descriptions/db_const.h"

class tMAB;
class trMAB;

namespace mdbapi {

// The records whose phonetic companion of text field `field` lies within
// `*tolerance` (one byte) of the code of `text` (NUL-terminated), combined
// by `op`. A field without that companion raises a logged EError.
trMAB* SelectSound(tMAB& set, lOperation op, int16_t field, const char* text,
                   const uint8_t* tolerance);
// The records whose OSK companion of `field` begins with the key of
// `text`; a key of one or two characters also takes the companions that
// begin with the text itself. A field without that companion raises a
// logged EError.
trMAB* SelectOSK(tMAB& set, lOperation op, int16_t field, const char* text);

}  // namespace mdbapi
