// Measuring text in the font of a control or of a font object, on the
// screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/controls.h"
#include "platform/widgets/graphics.h"

// The extent of Text in Font on the screen.
TSize GetTextSize(TFont* Font, const std::string& Text);
// The width of Text in the control's font.
int32_t GetTextWidth(TWinControl* Control, const std::string& Text);
// The width of Count characters Ch in the control: for a blank, the
// average character width (plus 1) of the screen's default font, scaled
// by the control's font size over the smallest form font size; for any
// other character, its width in the control's font. The result is the
// overhang plus Count times the character width less the overhang.
int32_t GetTextWidth(TWinControl* Control, int32_t Count, char Ch);
// The height of "Yy" in the control's font.
int32_t GetTextHeight(TControl* Control);
// The measures of Font on the screen.
TTextMetric GetTextMetrics(TFont* Font);
