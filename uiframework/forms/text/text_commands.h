// Searching, replacing and printing in a plain-text editor, shared by the
// text views, the text editor frame and the standard editor window.
#pragma once

#include <QString>

#include "platform/widgets/dialogs.h"

class QPlainTextEdit;
class TObject;

// Looks for Text from the caret on (backwards without frDown; the case
// matters with frMatchCase, whole words only with frWholeWord) and selects
// it; false when there is none.
bool FindInEditor(QPlainTextEdit* Edit, const QString& Text, TFindOptions Options);
// With frReplaceAll: every match in the text is replaced (the count); else
// a selection that is a match is replaced and the next one selected (1 when
// one was replaced). Nothing in a read-only editor.
int ReplaceInEditor(QPlainTextEdit* Edit, const QString& Text, const QString& With,
                    TFindOptions Options);
// The editor's text on the process's printer, announced for Owner as a
// print of the export protocol.
void PrintEditorText(TObject* Owner, QPlainTextEdit* Edit);
