// The dialog that asks for a date and a time (the departure of a guest, the
// end of a prolonged stay): a stored frame of two edits in a simple dialog,
// with a question when the time is left empty and an optional check that
// sends the user back to the edit at fault.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/variant.h"

// The stored frame of the dialog.
inline constexpr char kInputDateTimeFrame[] = "{A533CE11-0889-4CFF-85D9-D3748B199DB6}";
inline constexpr char kInputDateFrameName[] = "DBEditFrame_Date";
inline constexpr char kInputTimeFrameName[] = "DBEditFrame_Time";

inline constexpr char _SEmptyTimeQuestion[] =
    "Введите время убытия, или программа установит его автоматически в значение %s.";

// Asks the empty-time question (Text is the whole question); true for OK.
// The default is a question box with OK and Cancel, Cancel the default
// button; tests replace it.
using TEmptyTimeQuestion = bool (*)(const std::string& Text);
extern TEmptyTimeQuestion AskLeaveTimeEmpty;

// What the check answers: accept, back to the date, back to the time.
enum TDateTimeCheckResult : int32_t { dtcAccept = 0, dtcDate = 1, dtcTime = 2 };
// Gets the entered date and time (Null when empty).
using TDateTimeCheck =
    std::function<TDateTimeCheckResult(const Variant& Date, const Variant& Time)>;

// Shows the dialog captioned Prompt with Date and Time (Null: empty) until
// the user cancels (false) or confirms a pair that passes: an empty time
// beside a date, unless the time edit reads "00:00" (":00" more in the long
// time format), asks whether to leave it so (Cancel goes back to the time
// edit); then Check, when given, accepts or sends the user back. Every
// confirmation writes the entered values into Date and Time.
bool InputDateTime(const std::string& Prompt, Variant& Date, Variant& Time,
                   const TDateTimeCheck& Check = {});
