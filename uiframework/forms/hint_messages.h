// The visual side of the shell's hint messages: a hint is a hint window at
// its control (shell/hint_window.h), or centred on the screen when it names
// none. A control that is being destroyed or cannot take the focus (hidden,
// disabled, on a form that is not shown) gets no hint.
#pragma once

// Sets ShowHintMessageProc (uiframework/shell/hint_message.h) to the hint
// window; Stop unsets it again. The library's start calls them.
void StartHintMessages();
void StopHintMessages();
