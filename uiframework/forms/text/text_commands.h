// Searching, replacing and printing in a text editor (a plain-text or a
// rich-text one), shared by the text views, the text editor frame and the
// standard editor windows.
#pragma once

#include <QString>
#include <QTextCursor>

#include "platform/widgets/dialogs.h"

class QTextDocument;
class QWidget;
class TObject;

// The document, cursor and read-only state of an editor widget: a
// QPlainTextEdit or a QTextEdit (anything else breaks a contract).
QTextDocument* EditorDocument(QWidget* Edit);
QTextCursor EditorCursor(QWidget* Edit);
void SetEditorCursor(QWidget* Edit, const QTextCursor& Cursor);
bool EditorReadOnly(QWidget* Edit);

// Looks for Text from the caret on (backwards without frDown; the case
// matters with frMatchCase, whole words only with frWholeWord) and selects
// it; false when there is none.
bool FindInEditor(QWidget* Edit, const QString& Text, TFindOptions Options);
// With frReplaceAll: every match in the text is replaced (the count); else
// a selection that is a match is replaced and the next one selected (1 when
// one was replaced). Nothing in a read-only editor.
int ReplaceInEditor(QWidget* Edit, const QString& Text, const QString& With,
                    TFindOptions Options);
// The editor's text on the process's printer, announced for Owner as a
// print of the export protocol.
void PrintEditorText(TObject* Owner, QWidget* Edit);

class TComponent;
class TFindDialog;
class TReplaceDialog;
class TSBaseClass;

// The search of one editor through the framework's dialogs: Find and
// Replace show theirs (made on first use, owned by Owner, asked for over
// the bus on Editor), Find next repeats the last of the two. A search that
// finds nothing says so (NotFound: "...'%s'...", in 1251).
class TEditorSearch {
 public:
  TEditorSearch(TComponent* Owner, TSBaseClass* Editor, QWidget* Edit,
                const char* NotFound, const char* ReplaceNotFound);
  void ShowFind() { Show(false); }
  void ShowReplace() { Show(true); }
  void FindNext();
  bool Started() const { return find_ != nullptr || replace_ != nullptr; }
  TFindDialog* FindDialog() const { return find_; }
  TReplaceDialog* ReplaceDialog() const { return replace_; }

 private:
  void Show(bool Replacing);
  TFindDialog* Dialog(bool Replacing);
  void DialogFind(TObject* Sender);
  void DialogReplace(TObject* Sender);
  TComponent* owner_;
  TSBaseClass* editor_;
  QWidget* edit_;
  const char* notFound_;
  const char* replaceNotFound_;
  TFindDialog* find_ = nullptr;
  TReplaceDialog* replace_ = nullptr;
  bool lastWasReplace_ = false;
};
