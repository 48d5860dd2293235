// A balloon of text that points at a control, for notices that must not stop
// the user (such as why the value of the field just left is wrong). It goes
// away by itself after a while or at the next click or key.
#pragma once

#include <string>

class TControl;

// Shows Text below Control (nil: at the mouse pointer), replacing a balloon
// that is still shown.
void ShowHintBalloon(TControl* Control, const std::string& Text);
// The text of the balloon shown now; empty when none is.
std::string ShownHintBalloon();
