// Day numbers of the older storage form, which counted a 29 February 1900
// that never was: from 1 March 1900 on they are one higher than SDate.
#pragma once

#include "core/dates/sdate.h"

// 0 and 65535 stay; 1 .. 10226 cannot be converted and give MinDate + 1;
// 10227 .. 10285 give old - 10226; from 10286 on old - 10227 (so 10285 and
// 10286 both give 59, 28 February 1900).
SDate ConvertOldSDateValue(SDate old);
