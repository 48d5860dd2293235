// The visual side of the shell's hint messages: a hint is a balloon at its
// control, or at the mouse pointer when it names none. A control that is
// being destroyed or cannot take the focus (hidden, disabled, on a form
// that is not shown) gets no hint.
#pragma once

// Sets ShowHintMessageProc (uiframework/shell/hint_message.h) to the
// balloon; Stop unsets it again.
void StartHintMessages();
void StopHintMessages();
