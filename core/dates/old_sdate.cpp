// Conversion of the older day numbers.
#include "core/dates/old_sdate.h"

SDate ConvertOldSDateValue(SDate old) {
  if (old == kNullSDate || old == kInvalidSDate) return old;
  if (old <= 10226) return MinDate + 1;
  if (old <= 10285) return static_cast<SDate>(old - 10226);
  return static_cast<SDate>(old - 10227);
}
