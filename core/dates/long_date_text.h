// The long date and time forms of protocols: "18 декабря 2026 г." and
// "7:05:09", with the system's own month names.
#pragma once

#include <string>

#include "platform/rtl/date_time.h"

std::string LongDateText(TDateTime Value);
std::string LongTimeText(TDateTime Value);
