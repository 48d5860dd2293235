// How wide an edit of a field must be to show the field's values, measured
// in the font of the control that shows them. Edit frames give their
// control this width when no width was set by hand.
#pragma once

#include <cstdint>

#include "platform/classes/fields.h"
#include "platform/widgets/controls.h"

// Contract: a field and a control. By the field's type: 16- and 32-bit
// signed and 16-bit unsigned integers hold display width + 1 characters
// "0"; a Boolean the text "ДаНет "; a date "00/00/0000" ("00/00/000000"
// above display width 9); a time "00:000" ("00:00:000" above display width
// 5); fixed-size bytes Size groups "000" joined by "." and one "0" more;
// any other field display width + 1 characters "Ф".
int32_t MeasureFieldWidth(TField* Field, TWinControl* Control);
