// Which rich-text editor a command of the rich-text editor's actions works
// on. The commands first ask RichTextEditorLookup for "the editor in use"
// (by default the screen's active control when it is an editable rich-text
// control, so that one action list can serve whatever editor has the
// focus), and fall back to the editor of the frame that owns the action. The framework's
// start replaces the look-up by one that answers none: a window's commands
// then never reach an editor of another window (a card's memo, another
// document), only their own.
#pragma once

class TBasicAction;
class TRichView;

// Nil: none in use. Main thread only.
using TRichTextEditorLookup = TRichView* (*)(TBasicAction* Action);
extern TRichTextEditorLookup RichTextEditorLookup;

// The look-up's answer, else Own.
TRichView* RichTextActionEditor(TBasicAction* Action, TRichView* Own);
// The start's look-up: always none.
TRichView* NoRichTextEditor(TBasicAction* Action);
