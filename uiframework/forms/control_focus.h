// Focusing a control even when it lies on a page of a page control that is
// not shown: the pages on the way are brought forward first. Other
// libraries may take the focusing over through "IHI138LHK".
#pragma once

#include <string_view>

#include "platform/widgets/controls.h"

// Focus a control (application list; data: TEvent_SelectControl; default:
// the focusing below).
// A control that never takes the focus (a panel, a page; a label on one of
// them) is not reached.
inline constexpr std::string_view kEvSelectControl = "IHI138LHK";
struct TEvent_SelectControl {
  TControl* Control = nullptr;
  bool Result = false;  // whether the control got the focus
};

// Through kEvSelectControl. The default: nil does nothing (false); a
// control that is not windowed stands for its parent. A control that can
// take the focus gets it. Otherwise every control from it up to its form
// that is hidden or disabled must be a tab sheet: then each such sheet,
// innermost first, becomes its page control's active page and the control
// gets the focus; when any other hidden or disabled control (or form) is
// met, nothing changes and the result is false.
bool SelectControl(TControl* Control);
// Whether the default of SelectControl would reach the control; changes
// nothing.
bool ControlCanBeSelected(TControl* Control);
// The control's top-level form exists, is shown and enabled, and the
// control can take the focus.
bool SCanFocus(TWinControl* Control);
// The control has the focus or contains the control that has it. Control
// must not be nil (contract).
bool IsFocusedOrContainsFocus(TWinControl* Control);
