// How an edit frame shows that its control cannot be typed into: the
// control and its windowed children leave the Tab order, and the control is
// painted in the button-face colour. Both are undone when the control
// becomes editable again, giving back only what was taken.
#pragma once

#include "platform/widgets/controls.h"
#include "platform/widgets/graphics.h"

// Present on a windowed control whose tab stop the frame switched off
// because the control became read-only.
inline constexpr char kTabStopTakenAttr[] = "KEX1LMAQI";

// The control and every windowed control inside it: becoming read-only, a
// control with a tab stop loses it and is marked with kTabStopTakenAttr;
// becoming editable, a marked control gets its tab stop back (the mark
// stays) and the others keep theirs. Nothing for nil.
void ChangeTabStop(TWinControl* Control, bool ReadOnly);

// The colour of a control before it was shown read-only.
class TReadOnlyColour {
 public:
  // Read-only: the control's colour is remembered (only the first time, so
  // that showing it read-only twice keeps the real colour) and it becomes
  // clBtnFace. Editable: a remembered colour comes back and is forgotten.
  // Contract: a control.
  void Apply(TControl* Control, bool ReadOnly);

 private:
  TColor saved_ = clDefault;
  bool isSaved_ = false;
};
