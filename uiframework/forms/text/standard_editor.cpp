/*
 * Puts a file-backed text editor into a frame and wraps that frame in a window that asks before it
 * closes. The frame loads its layout from a stored resource, then sends every action through two
 * handlers that tell actions apart by component name: one runs the command, the other sets enabled
 * and checked states. Caret moves and commands end in a refresh of those states, so they follow
 * the text, the selection and the search. The current file name drives saving and, through a
 * callback, the window's caption. Closing runs from the window's query through the frame to a
 * shared helper that may save first.
 */
#include "uiframework/forms/text/standard_editor.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dialogs.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/preview/preview_window.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/text/editor_frames.h"
#include "uiframework/forms/text/sync_edit.h"
#include "uiframework/forms/text/syntax_memo.h"
#include "uiframework/forms/text/text_commands.h"

// The core's message boxes have no title of their own: it leads the text.
void ShowFileError(const char* Format_, const std::string& Name) {
  MessageBox(os::AnsiToOem(std::string(_SFileError) + "\r\n" + Format(Format_, Name.c_str())),
             kMbKindError | kMbOk);
}

// Save runs only after a Yes, and its result becomes the answer, so a save that failed or was
// cancelled keeps the document open. An unchanged document passes without a question.
bool MayCloseChanged(bool Modified, const std::function<bool()>& Save) {
  if (!Modified) return true;
  switch (MessageBox(os::AnsiToOem(std::string(_SFileChanged) + "\r\n" + _SSaveChanges),
                     kMbKindConfirmation | kMbYesNoCancel)) {
    case kMbResultNo:
      return true;
    case kMbResultYes:
      return Save();
    // Cancel lands here, as does any result other than Yes and No, so an unexpected answer keeps
    // the text.
    default:
      return false;
  }
}

namespace {

// The frame's stored layout: actions, the file, editing and search bars,
// the status bar, the editor and its menu.
constexpr char kEditorFrame[] = "{11785100-D25E-4BF2-BF78-35849581F2A2}";

const TObjectXMLClasses& EditorFrameClasses() {
  static const TObjectXMLClasses classes{
      "TFrame",   "TSActionList",      "TSAction",      "TTBXDock",    "TTBXToolbar",
      "TTBXItem", "TTBXSeparatorItem", "TTBXStatusBar", "TSyntaxMemo", "TTBXPopupMenu"};
  return classes;
}

// Shortcuts are built by or-ing this bit onto a key code: kCtrl | 'S' is 0x4000 | 0x53 = 0x4053.
// Letters must be upper case, since a lower-case 'r' is 0x72, the same value as kF3.
constexpr uint16_t kCtrl = 0x4000;
constexpr uint16_t kF3 = 0x72;

// The blocks from the selection's first line to its last (the caret's line
// without a selection); a selection ending at a line's start leaves that
// line out.
std::pair<QTextBlock, QTextBlock> SelectedLines(QPlainTextEdit* Edit) {
  const QTextCursor cursor = Edit->textCursor();
  QTextDocument* doc = Edit->document();
  const QTextBlock first = doc->findBlock(cursor.selectionStart());
  QTextBlock last = doc->findBlock(cursor.selectionEnd());
  // With lines "ab" and "cd", block two starts at position 3. Selecting 0 to 3 covers "ab" and its
  // line break only, so the end falls on that start and the pair returned is "ab", "ab".
  if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position())
    last = last.previous();
  return {first, last};
}

}  // namespace

TFrame_ecEditor::TFrame_ecEditor(TComponent* AOwner) : TFrame(AOwner) {
  // The layout must be loaded before anything else here, because every FindComponent below looks
  // up a component it creates.
  LoadEditorFrame(this, kEditorFrame, EditorFrameClasses(),
                  {"ecActionList", "Action_New", "Action_Open", "Action_Save", "Action_SaveAs",
                   "Action_SelectAll", "ecActionSearch", "ecActionReplace", "ecActionPrintAction",
                   "SyntaxMemo", "TBXStatusBar", "TBXDock", "TBXPopupMenu"});
  dock_ = As<TWinControl>(FindComponent("TBXDock"));
  status_ = As<TStatusBar>(FindComponent("TBXStatusBar"));
  // UpdateStatusBar writes to these panels by index: 0 holds the modified mark and caret position,
  // 1 the overwrite mark.
  for (int32_t width : {100, 30, 250}) status_->SetPanelWidth(status_->AddPanel(), width);
  memo_ = As<TSyntaxMemo>(FindComponent("SyntaxMemo"));
  memo_->SetOem(false);
  // The search and the synchronous edit both take the memo's edit widget, so memo_ has to be set
  // first. Both must also exist before the first UpdateActions, as on_Update asks them for their
  // state.
  search_ = std::make_unique<TEditorSearch>(this, memo_, memo_->Edit(), _SEditorTextNotFound,
                                            _SEditorTextNotFound);
  sync_ = new TSyncEdit(memo_->Edit());  // owned by the editor widget
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* action = As<TAction>(Components(i))) {
      action->SetOnExecute(TNotifyEvent::Bind<&TFrame_ecEditor::on_Action>(this));
      action->SetOnUpdate(TNotifyEvent::Bind<&TFrame_ecEditor::on_Update>(this));
    }
  BindActionKeys(this, {{"Action_New", kCtrl | 'N'},
                        {"Action_Open", kCtrl | 'O'},
                        {"Action_Save", kCtrl | 'S'},
                        {"ecActionSearch", kCtrl | 'F'},
                        {"ecActionSearchAgain", kF3},
                        {"ecActionReplace", kCtrl | 'R'}});
  QObject::connect(memo_->Edit(), &QPlainTextEdit::cursorPositionChanged, [this] {
    UpdateStatusBar();
    UpdateActions();
  });
  // An edit can leave the caret where it is, as deleting the character after it does, so the
  // modified mark needs this signal too.
  QObject::connect(memo_->Edit(), &QPlainTextEdit::textChanged, [this] { UpdateStatusBar(); });
  // Assigned directly, since no callback can be installed yet; the window sets its first caption
  // itself.
  fileName_ = _SNoName;
  ArrangeBarsInRows(dock_, Width());
  UpdateStatusBar();
  UpdateActions();
}

// Defined here and not in the header, where TEditorSearch is only declared: the unique_ptr needs
// the complete type to delete it.
TFrame_ecEditor::~TFrame_ecEditor() = default;

void TFrame_ecEditor::WndProc(TMessage& Message) {
  TFrame::WndProc(Message);
  // The rows depend on the frame's width, so they are laid out again after the base class has
  // handled the resize.
  if (Message.Msg == kMsgResize) ArrangeBarsInRows(dock_, Width());
}

void TFrame_ecEditor::UpdateActions() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* action = As<TAction>(Components(i))) action->Update();
}

// Actions whose names are not tested here keep the state they have. Names must match the stored
// layout exactly.
void TFrame_ecEditor::on_Update(TObject* Sender) {
  auto* action = As<TAction>(Sender);
  const std::string& name = action->Name();
  QPlainTextEdit* edit = memo_->Edit();
  const bool selected = edit->textCursor().hasSelection();
  const bool writable = !edit->isReadOnly();
  if (name == "ecCopy")
    action->SetEnabled(selected);
  else if (name == "ecCut" || name == "ecClear")
    action->SetEnabled(selected && writable);
  else if (name == "ecUndo")
    action->SetEnabled(writable && edit->document()->isUndoAvailable());
  else if (name == "ecRedo")
    action->SetEnabled(writable && edit->document()->isRedoAvailable());
  else if (name == "ecActionSearchAgain")
    action->SetEnabled(search_->Started());
  else if (name == "ecSyncEdit") {
    // An active synchronous edit keeps its action enabled even when the selection is gone;
    // otherwise the user could not switch it off from here.
    action->SetEnabled(writable && (sync_->Active() || selected));
    action->SetChecked(sync_->Active());
  } else if (name == "ecWordWrap")
    action->SetChecked(edit->lineWrapMode() != QPlainTextEdit::NoWrap);
  else if (name == "ecNonPrinted")
    action->SetChecked(edit->document()->defaultTextOption().flags() &
                       QTextOption::ShowTabsAndSpaces);
}

void TFrame_ecEditor::on_Action(TObject* Sender) {
  const std::string& name = As<TComponent>(Sender)->Name();
  QPlainTextEdit* edit = memo_->Edit();
  if (name == "Action_New") {
    on_Action_New_Execute(Sender);
  } else if (name == "Action_Open") {
    on_Action_Open_Execute(Sender);
  } else if (name == "Action_Save") {
    Save();
  } else if (name == "Action_SaveAs") {
    SaveAs();
  } else if (name == "Action_SelectAll") {
    edit->selectAll();
  } else if (name == "ecCopy") {
    edit->copy();
  } else if (name == "ecCut") {
    edit->cut();
  } else if (name == "ecPaste") {
    edit->paste();
  } else if (name == "ecClear") {
    // A QTextCursor edits the document whatever the widget's read-only flag says, so the check is
    // made here. The widget's own cut and paste check it themselves.
    if (!edit->isReadOnly()) edit->textCursor().removeSelectedText();
  } else if (name == "ecUndo") {
    edit->undo();
  } else if (name == "ecRedo") {
    edit->redo();
  } else if (name == "ecIndent" || name == "ecUnindent") {
    Indent(name == "ecIndent");
  } else if (name == "ecSortAscending" || name == "ecSortDescending") {
    SortLines(name == "ecSortAscending");
  } else if (name == "ecWordWrap") {
    edit->setLineWrapMode(edit->lineWrapMode() == QPlainTextEdit::NoWrap
                              ? QPlainTextEdit::WidgetWidth
                              : QPlainTextEdit::NoWrap);
  } else if (name == "ecNonPrinted") {
    QTextOption option = edit->document()->defaultTextOption();
    // The exclusive or flips both flags together, while on_Update reads only ShowTabsAndSpaces for
    // the check mark. Changing one flag alone elsewhere would put them out of step.
    option.setFlags(option.flags() ^
                    (QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators));
    edit->document()->setDefaultTextOption(option);
  } else if (name == "ecActionSearch") {
    search_->ShowFind();
  } else if (name == "ecActionSearchAgain") {
    search_->FindNext();
  } else if (name == "ecActionReplace") {
    search_->ShowReplace();
  } else if (name == "ecActionPrintAction") {
    PrintEditorText(this, edit);
  } else if (name == "ecSyncEdit") {
    if (sync_->Active())
      sync_->Stop();
    else if (!edit->isReadOnly())
      sync_->Start();
  } else if (name == "ecActionPreview") {
    PreviewText(memo_->OemLines(), fileName_);
  }
  // Word wrap, the non-printed marks and a newly started search change states without moving the
  // caret, so the cursor signal alone would leave the actions stale.
  UpdateActions();
}

void TFrame_ecEditor::Indent(bool In) {
  QPlainTextEdit* edit = memo_->Edit();
  if (edit->isReadOnly()) return;
  const auto [first, last] = SelectedLines(edit);
  QTextCursor change(edit->document());
  // The edit block belongs to the document, so the changes made below through other cursors join
  // it and one undo reverts the whole command.
  change.beginEditBlock();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    QTextCursor at(b);
    if (In) {
      at.insertText(QStringLiteral("\t"));
    } else if (b.text().startsWith('\t')) {
      at.deleteChar();
    } else {
      // Up to a tab's width of spaces.
      for (int i = 0; i < 8 && i < b.text().size() && b.text()[i] == ' '; ++i) at.deleteChar();
    }
    // Tested after the work, so the last line is changed too and a single line (first equal to
    // last) gets exactly one pass.
    if (b == last) break;
  }
  change.endEditBlock();
}

void TFrame_ecEditor::SortLines(bool Ascending) {
  QPlainTextEdit* edit = memo_->Edit();
  if (edit->isReadOnly()) return;
  QTextCursor lines(edit->document());
  if (edit->textCursor().hasSelection()) {
    const auto [first, last] = SelectedLines(edit);
    lines.setPosition(first.position());
    // A block's length counts its separator, so one is taken off to keep the following line apart.
    // For lines "b", "a", "c" with the first two selected, the last block starts at 2 with length
    // 2, giving 2 + 2 - 1 = 3.
    lines.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
  } else {
    lines.select(QTextCursor::Document);
  }
  // Qt's selectedText() marks line breaks with the paragraph separator U+2029, not '\n', so that
  // is what the text is split on.
  QStringList text = lines.selectedText().split(QChar::ParagraphSeparator);
  // Lines that compare equal keep their order in both directions, because the sort is stable and
  // each comparison is strict.
  std::stable_sort(text.begin(), text.end(), [Ascending](const QString& A, const QString& B) {
    const int order = QString::localeAwareCompare(A, B);
    return Ascending ? order < 0 : order > 0;
  });
  // Inserting over the selection replaces it as one undo step, and each '\n' starts a new block
  // again.
  lines.insertText(text.join('\n'));
}

void TFrame_ecEditor::SetCurrentFileName(const std::string& Name) {
  fileName_ = Name;
  // Called after the assignment, so the listener can read the new name from CurrentFileName().
  if (OnFileNameChanged) OnFileNameChanged();
}

void TFrame_ecEditor::UpdateStatusBar() {
  const QTextCursor cursor = memo_->Edit()->textCursor();
  // Qt counts from zero and the bar from one, column first: a caret at offset 4 of block 2 in a
  // modified text shows "* 5: 3".
  status_->SetPanelText(0, Format("%s%d: %d", memo_->Modified() ? "* " : "",
                                  cursor.positionInBlock() + 1, cursor.blockNumber() + 1));
  status_->SetPanelText(1, memo_->Edit()->overwriteMode() ? _SOverwriteMode : "");
}

bool TFrame_ecEditor::OpenFile(const std::string& FileName) {
  try {
    memo_->LoadFromFile(FileName);
  } catch (Exception& e) {
    ShowFileError(_SCantOpenFile, FileName);
    return false;
  }
  // Reached only when the load succeeded, so a failed open leaves the former name and caption.
  SetCurrentFileName(FileName);
  UpdateStatusBar();
  return true;
}

bool TFrame_ecEditor::SaveFile(const std::string& FileName) {
  try {
    memo_->SaveToFile(FileName);
  } catch (Exception& e) {
    ShowFileError(_SCantSaveFile, FileName);
    return false;
  }
  // The name changes only after the write, so a failed Save As keeps the text tied to its former
  // file.
  SetCurrentFileName(FileName);
  UpdateStatusBar();
  return true;
}

void TFrame_ecEditor::on_Action_New_Execute(TObject*) {
  SetCurrentFileName(_SNoName);
  memo_->Edit()->clear();
  memo_->SetModified(false);
  // clear() can refresh the bar through textChanged before the modified flag is reset, so the bar
  // is drawn once more from the settled state.
  UpdateStatusBar();
}

void TFrame_ecEditor::on_Action_Open_Execute(TObject*) {
  TOpenDialog dialog(this);
  dialog.SetTitle("Открыть файл");
  if (dialog.Execute()) OpenFile(dialog.FileName());
}

bool TFrame_ecEditor::Save() {
  // The placeholder name itself is the mark of a text without a file, so this comparison decides
  // between writing and asking.
  if (fileName_ == _SNoName) return SaveAs();
  return SaveFile(fileName_);
}

bool TFrame_ecEditor::SaveAs() {
  TSaveDialog dialog(this);
  if (fileName_ != _SNoName) dialog.SetFileName(fileName_);
  // A cancelled dialog gives false without writing, and AskCloseFile passes that on as a reason to
  // stay open.
  return dialog.Execute() && SaveFile(dialog.FileName());
}

bool TFrame_ecEditor::AskCloseFile() {
  return MayCloseChanged(memo_->Modified(), [this] { return Save(); });
}

// ---- the window ------------------------------------------------------------------

TForm_ecEditor::TForm_ecEditor(TComponent* AOwner) : TForm(AOwner) {
  SetBounds(0, 0, 700, 500);
  SetCaption(_SNoName);
  SetShowHint(true);
  editor_ = new TFrame_ecEditor(this);
  editor_->SetParent(this);
  editor_->SetAlign(alClient);
  // The form owns the frame that holds this callback, so the captured pointer is used only within
  // the form's own object tree.
  editor_->OnFileNameChanged = [this] { SetCaption(editor_->CurrentFileName()); };
  SetOnCloseQuery(TCloseQueryEvent::Bind<&TForm_ecEditor::on_FormCloseQuery>(this));
}

void TForm_ecEditor::on_FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = editor_->AskCloseFile();
}

bool TForm_ecEditor::OpenFile() {
  TOpenDialog dialog(this);
  dialog.SetTitle("Открыть файл");
  return dialog.Execute() && editor_->OpenFile(dialog.FileName());
}

TForm_ecEditor* CreateStandardEditorForm(TComponent* Owner, bool OpenFile) {
  auto* form = new TForm_ecEditor(Owner);
  // The result is ignored on purpose of the contract in the header: the window appears with an
  // empty text when nothing was opened.
  if (OpenFile) form->OpenFile();
  ShowOnCurrentDesktop(form);
  return form;
}

void ShowOnCurrentDesktop(TForm* Form) {
  MakeFormDockable(Form);
  TDesktopsContainer* container = nullptr;
  // The container is fetched only to learn whether desktops exist; without them the form is simply
  // shown.
  if (TryGetDesktopsContainer(container)) PlaceOnCurrentDesktop(Form);
  Form->Show();
}
