// What happens when a post finds a duplicate: the user decides between
// going to the existing record, storing the record anyway (where the key
// allows it) and going back to the card. The decision itself is a window of
// the visual library, which installs it here; without one, or when the key
// asks for no window, the message is shown in an error box.
#pragma once

#include <string_view>

#include "core/bus/bus.h"
#include "uiframework/input/compound_keys.h"

// The user's decisions.
inline constexpr int kCompoundContinue = 11;
inline constexpr int kCompoundDuplicate = 12;
inline constexpr int kCompoundGoTo = 13;

// Shows the duplicates of the error and returns the decision; a go-to
// positions the error's dataset itself (after asking the user).
using TCompoundErrorDialogProc = int (*)(const ECompoundError& Error);
void SetCompoundErrorDialog(TCompoundErrorDialogProc Proc);

// The decision: the dialog when the error asks for it and its dataset
// still exists, else the message in an error box and kCompoundContinue.
int CompoundErrorDecision(const ECompoundError& Error);

// Handler of a failed post (kEvHandlePostError): an ECompoundError of the
// dataset being posted is handled. Storing anyway posts again with the
// dataset marked kDuplicateAttr (an error of that post passes on); any
// other decision ends the post with a silent EAbort.
void hnd_HandlePostError(void* Data, TComEvent& Event);
