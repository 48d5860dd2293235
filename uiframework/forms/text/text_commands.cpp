/*
 * Gives plain-text and rich-text editors one set of search, replace and print operations, and
 * drives them from the Find and Replace dialogs. Small accessors hide which of the two widget
 * classes is in use, so the rest works on a document and a cursor. TEditorSearch creates each
 * dialog when first needed, binds its buttons to the search functions and remembers which one was
 * shown last. Matches are passed on as the editor's selection: a find selects, and a later replace
 * acts on what is selected.
 */
#include "uiframework/forms/text/text_commands.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/forms/text/srva_dialogs.h"
#include "uiframework/reports/export_targets.h"

namespace {

// Qt searches forward unless told otherwise, so it is the absence of frDown that sets a flag.
// frDown with frMatchCase gives just FindCaseSensitively.
QTextDocument::FindFlags FlagsOf(TFindOptions Options) {
  QTextDocument::FindFlags flags;
  if (!(Options & frDown)) flags |= QTextDocument::FindBackward;
  if (Options & frMatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (Options & frWholeWord) flags |= QTextDocument::FindWholeWords;
  return flags;
}

// Tells whether the selection can be replaced as a match. An empty selection never counts.
bool SelectionMatches(QWidget* Edit, const QString& Text, TFindOptions Options) {
  const QString selected = EditorCursor(Edit).selectedText();
  return !selected.isEmpty() &&
         selected.compare(Text, (Options & frMatchCase) ? Qt::CaseSensitive
                                                        : Qt::CaseInsensitive) == 0;
}

// The editor as a rich-text one, when it is no plain-text one.
QTextEdit* RichOf(QWidget* Edit) {
  // Callers try QPlainTextEdit first, as it is not derived from QTextEdit; any other widget ends
  // here in a broken contract.
  auto* rich = qobject_cast<QTextEdit*>(Edit);
  Contract(rich != nullptr, "Не текстовый редактор");
  return rich;
}

}  // namespace

QTextDocument* EditorDocument(QWidget* Edit) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(Edit)) return plain->document();
  return RichOf(Edit)->document();
}

// Qt hands out a copy of the cursor. Editing through it changes the document, but moving it
// doesn't move the caret; that takes SetEditorCursor.
QTextCursor EditorCursor(QWidget* Edit) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(Edit)) return plain->textCursor();
  return RichOf(Edit)->textCursor();
}

void SetEditorCursor(QWidget* Edit, const QTextCursor& Cursor) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(Edit)) {
    plain->setTextCursor(Cursor);
    return;
  }
  RichOf(Edit)->setTextCursor(Cursor);
}

bool EditorReadOnly(QWidget* Edit) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(Edit)) return plain->isReadOnly();
  return RichOf(Edit)->isReadOnly();
}

bool FindInEditor(QWidget* Edit, const QString& Text, TFindOptions Options) {
  if (Text.isEmpty()) return false;
  // Qt starts beyond a current selection, so repeating the call goes on to the next match. It
  // doesn't wrap around at the end of the text.
  const QTextCursor found = EditorDocument(Edit)->find(Text, EditorCursor(Edit), FlagsOf(Options));
  // With no match, the caret and selection stay as they were.
  if (found.isNull()) return false;
  SetEditorCursor(Edit, found);
  return true;
}

int ReplaceInEditor(QWidget* Edit, const QString& Text, const QString& With,
                    TFindOptions Options) {
  if (Text.isEmpty() || EditorReadOnly(Edit)) return 0;
  if (Options & frReplaceAll) {
    int count = 0;
    QTextCursor edit(EditorDocument(Edit));
    // Groups all the replacements into a single undo step.
    edit.beginEditBlock();
    // A fresh cursor stands at the start of the document, so the whole text is covered wherever
    // the caret is; frDown is forced for the same reason.
    QTextCursor at(EditorDocument(Edit));
    const QTextDocument::FindFlags flags = FlagsOf(Options | frDown);
    for (;;) {
      at = EditorDocument(Edit)->find(Text, at, flags);
      if (at.isNull()) break;
      // Replaces the match and leaves the cursor behind the new text, which is therefore not
      // searched again. Replacing "a" with "aa" in "aba" gives "aabaa" and a count of 2, and the
      // loop ends.
      at.insertText(With);
      ++count;
    }
    edit.endEditBlock();
    return count;
  }
  int count = 0;
  if (SelectionMatches(Edit, Text, Options)) {
    EditorCursor(Edit).insertText(With);
    count = 1;
  }
  // Moves to the next match whether or not something was replaced; the result doesn't tell if one
  // was found.
  FindInEditor(Edit, Text, Options);
  return count;
}

void PrintEditorText(TObject* Owner, QWidget* Edit) {
  ExportToExportClassForProtocol(Owner, tSimplePrinterExport::StaticClass(), [Edit](tExport*) {
    EditorDocument(Edit)->print(Printer()->QtPrinter());
    return true;
  });
}

// The two message pointers are kept, not their text, so the strings must live as long as this
// object.
TEditorSearch::TEditorSearch(TComponent* Owner, TSBaseClass* Editor, QWidget* Edit,
                             const char* NotFound, const char* ReplaceNotFound)
    : owner_(Owner), editor_(Editor), edit_(Edit), notFound_(NotFound),
      replaceNotFound_(ReplaceNotFound) {
  InstallSrvaDialogs(Editor);
}

// Returns the dialog made earlier, or asks for one over the bus. An event that comes back without
// a dialog breaks the contract.
TFindDialog* TEditorSearch::Dialog(bool Replacing) {
  TFindDialog* existing = Replacing ? static_cast<TFindDialog*>(replace_) : find_;
  if (existing != nullptr) return existing;
  TEvent_CreateSrvaDialog data;
  data.Owner = owner_;
  SendEvent(editor_, Replacing ? kEvCreateReplaceDialog : kEvCreateFindDialog, &data);
  Contract(data.Dialog != nullptr, "Нет диалога поиска");
  data.Dialog->SetName(Replacing ? "ReplaceDialog" : "FindDialog");
  // New dialogs start out searching forward.
  data.Dialog->SetOptions(data.Dialog->Options() | frDown);
  data.Dialog->SetOnFind(TNotifyEvent::Bind<&TEditorSearch::DialogFind>(this));
  if (Replacing) {
    replace_ = As<TReplaceDialog>(data.Dialog);
    replace_->SetOnReplace(TNotifyEvent::Bind<&TEditorSearch::DialogReplace>(this));
  } else {
    find_ = data.Dialog;
  }
  return data.Dialog;
}

void TEditorSearch::Show(bool Replacing) {
  TFindDialog* dialog = Dialog(Replacing);
  lastWasReplace_ = Replacing;
  const QString selected = EditorCursor(edit_).selectedText();
  std::string text;
  // With nothing selected, or a selection that can't be converted, the dialog keeps its previous
  // search text.
  if (!selected.isEmpty() && TryFromQString(selected, &text)) dialog->SetFindText(text);
  dialog->Execute();
}

// Repeats the dialog shown last, falling back on whichever exists. Before either has been opened
// it does nothing.
void TEditorSearch::FindNext() {
  if (lastWasReplace_ && replace_ != nullptr)
    DialogReplace(replace_);
  else if (find_ != nullptr)
    DialogFind(find_);
  else if (replace_ != nullptr)
    DialogReplace(replace_);
}

void TEditorSearch::DialogFind(TObject* Sender) {
  auto* dialog = static_cast<TFindDialog*>(Sender);
  if (!FindInEditor(edit_, ToQString(dialog->FindText()), dialog->Options()))
    MessageBox(os::AnsiToOem(Format(dialog == replace_ ? replaceNotFound_ : notFound_,
                                    dialog->FindText().c_str())),
               kMbKindInformation | kMbOk);
}

void TEditorSearch::DialogReplace(TObject* Sender) {
  auto* dialog = static_cast<TReplaceDialog*>(Sender);
  // With neither replace option set, the dialog is only asking to find, so it is handled as a
  // plain search.
  if (!(dialog->Options() & (frReplace | frReplaceAll))) {
    DialogFind(Sender);
    return;
  }
  const int count = ReplaceInEditor(edit_, ToQString(dialog->FindText()),
                                    ToQString(dialog->ReplaceText()), dialog->Options());
  // The first press often replaces nothing and just selects a match; the selection then keeps the
  // message from appearing.
  if (count == 0 && !EditorCursor(edit_).hasSelection())
    MessageBox(os::AnsiToOem(Format(replaceNotFound_, dialog->FindText().c_str())),
               kMbKindInformation | kMbOk);
}
