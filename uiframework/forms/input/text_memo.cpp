/*
 * Shows a field's text in an editor and decides, when the data reloads, whether the caret returns
 * to its place or the text goes to its top. The view hooks events of the editor, of its data link
 * and of the dataset behind that link; the handlers share savedPosition_, where -1 means nothing
 * to restore, and scrollToTop_, which a detail update sets and the next requery clears. Work
 * placed before PassEvent sees the old state, work after it the new one. A synchronizer carries a
 * caret position between two such views, waiting on an idle task until the target view can be
 * seen.
 */
#include "uiframework/forms/input/text_memo.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <cstring>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "platform/widgets/graphics.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/data_source_watch.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/data_links.h"
#include "uiframework/forms/input/blob_input.h"
#include "uiframework/input/idle_vcl.h"

// Walks from the form's own class up through its ancestors, so a descendant of TTextBoxForm counts
// as well. The match is by class name: renaming that class would quietly turn off typing tabs. A
// null Form gives false.
bool IsTextBoxWindow(TCustomForm* Form) {
  for (TClass c = Form != nullptr ? Form->ClassType() : nullptr; c != nullptr; c = c->parent)
    if (std::strcmp(c->name, "TTextBoxForm") == 0) return true;
  return false;
}

// ---- the editor ----------------------------------------------------------------

TInputMemoEdit::TInputMemoEdit(TComponent* AOwner) : TDBMemo(AOwner) {
  Font()->SetName("Courier New");
  Font()->SetSize(8);
  // The distance is in pixels, so it does not grow with the font.
  static_cast<QPlainTextEdit*>(Widget())->setTabStopDistance(64);
}

int32_t TInputMemoEdit::CaretPosition() const {
  return static_cast<QPlainTextEdit*>(Widget())->textCursor().position();
}

void TInputMemoEdit::SetCaretPosition(int32_t Value) {
  auto* edit = static_cast<QPlainTextEdit*>(Widget());
  QTextCursor cursor = edit->textCursor();
  // characterCount includes the closing paragraph separator, hence the minus one: "abc" counts 4
  // and allows positions 0 to 3, an empty text only 0. The clamp lets a position saved on a longer
  // text be applied to a shorter one.
  cursor.setPosition(std::clamp<int32_t>(Value, 0, edit->document()->characterCount() - 1));
  edit->setTextCursor(cursor);
}

void TInputMemoEdit::ScrollToTop() {
  auto* edit = static_cast<QPlainTextEdit*>(Widget());
  edit->moveCursor(QTextCursor::Start);
  edit->verticalScrollBar()->setValue(0);
}

bool TInputMemoEdit::WidgetEvent(QEvent* Event) {
  // The undo keys go to the window's commands first (the text bar's undo
  // also ends the edit); without one the editor undoes by itself.
  if (Event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(Event)->matches(QKeySequence::Undo)) {
    // An accepted ShortcutOverride would claim the key for the editor. Ignoring it leaves the key
    // to the shortcuts, and returning true keeps the base class from accepting it after all.
    Event->ignore();
    return true;
  }
  if (wantTabs_ && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // Only a plain Tab in an editable memo is typed; with a modifier, or in read-only text, the
    // key goes on to the base class.
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && !ReadOnly()) {
      static_cast<QPlainTextEdit*>(Widget())->insertPlainText("\t");
      return true;
    }
  }
  return TDBMemo::WidgetEvent(Event);
}

// ---- the view --------------------------------------------------------------------

TDBInputMemo::TDBInputMemo(TComponent* AOwner) : TFrame(AOwner) {
  SetName("FrameDBInputMemo");
  SetWidth(744);
  SetHeight(320);
  editor_ = new TInputMemoEdit(this);
  editor_->SetName("DBRichViewEdit");
  editor_->SetParent(this);
  editor_->SetAlign(alClient);
  InstallEventHandler(editor_, kEvControlEnter,
                      TComEventHandler::Bind<&TDBInputMemo::hnd_Enter>(this));
  InstallEventHandler(editor_, kEvControlExit,
                      TComEventHandler::Bind<&TDBInputMemo::hnd_Exit>(this));
  InstallEventHandler(editor_->DataLink(), kEvFieldLinkDataChange,
                      TComEventHandler::Bind<&TDBInputMemo::hnd_RecordChanged>(this));
  InstallEventHandler(GetDataSourceInspector(editor_->DataLink()), kEvInspectedDataSetChanged,
                      TComEventHandler::Bind<&TDBInputMemo::hnd_DataSetChanged>(this));
  // A dataset linked before the hooks existed is taken up here; later switches come through
  // hnd_DataSetChanged.
  Watch(editor_->DataLink()->DataSet());
}

TDBInputMemo::~TDBInputMemo() { Watch(nullptr); }

void TDBInputMemo::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(editor_->DataLink()));
  else
    TFrame::WndProc(Message);
}

void TDBInputMemo::SavePosition() {
  savedPosition_ = editor_->CaretPosition();
  savedSelStart_ = editor_->SelStart();
  savedSelLength_ = editor_->SelLength();
}

void TDBInputMemo::RestorePosition() {
  // The saved values are kept when the editor cannot take the focus, so the next entry can still
  // apply them.
  if (savedPosition_ < 0 || !editor_->CanFocus()) return;
  if (savedSelLength_ != 0) {
    editor_->SetSelStart(savedSelStart_);
    editor_->SetSelLength(savedSelLength_);
  } else {
    editor_->SetCaretPosition(savedPosition_);
  }
}

int32_t TDBInputMemo::LastCaretPosition() const {
  // With the editor unable to take the focus and 12 saved, the result is 12; with -1 saved, the
  // live caret is the fallback.
  return editor_->CanFocus() || savedPosition_ < 0 ? editor_->CaretPosition() : savedPosition_;
}

void TDBInputMemo::SetCaretPosition(int32_t Position) {
  // Stored before restoring, so that a request made while the editor cannot take the focus is
  // applied by the next hnd_Enter. The selection length is zeroed because a stored selection would
  // win over the position.
  savedPosition_ = Position;
  savedSelLength_ = 0;
  RestorePosition();
}

void TDBInputMemo::hnd_Enter(TComEvent& event) {
  // Looked up on each entry, since the constructor runs before the frame has a place in a window.
  editor_->SetWantTabs(IsTextBoxWindow(GetParentForm(this)));
  PassEvent(event);
  RestorePosition();
}

void TDBInputMemo::hnd_Exit(TComEvent& event) {
  SavePosition();
  PassEvent(event);
}

// The position is taken before PassEvent, as the reload it lets through can move the caret. With
// the caret at 55 and no selection, it returns to 55, or to 20 if the new text has only 20
// characters.
void TDBInputMemo::hnd_RecordChanged(TComEvent& event) {
  const bool top = scrollToTop_ || savedPosition_ < 0;
  if (!top) SavePosition();
  PassEvent(event);
  if (!top) RestorePosition();
}

// Moves the three dataset hooks from the old dataset to DataSet; null only removes them. The early
// return keeps a repeated call from hooking the same dataset twice.
void TDBInputMemo::Watch(TDataSet* DataSet) {
  if (watched_ == DataSet) return;
  if (watched_ != nullptr) {
    RemoveEventHandler(watched_, kEvDetailDoUpdate,
                       TComEventHandler::Bind<&TDBInputMemo::hnd_DetailUpdate>(this));
    RemoveEventHandler(watched_, kEvRequeryDataSet,
                       TComEventHandler::Bind<&TDBInputMemo::hnd_Requery>(this));
    RemoveEventHandler(watched_, kEvBeforeFree,
                       TComEventHandler::Bind<&TDBInputMemo::hnd_DataSetFree>(this));
  }
  watched_ = DataSet;
  if (DataSet == nullptr) return;
  InstallEventHandler(DataSet, kEvDetailDoUpdate,
                      TComEventHandler::Bind<&TDBInputMemo::hnd_DetailUpdate>(this));
  InstallEventHandler(DataSet, kEvRequeryDataSet,
                      TComEventHandler::Bind<&TDBInputMemo::hnd_Requery>(this));
  InstallEventHandler(DataSet, kEvBeforeFree,
                      TComEventHandler::Bind<&TDBInputMemo::hnd_DataSetFree>(this));
}

void TDBInputMemo::hnd_DataSetChanged(TComEvent& event) {
  Watch(static_cast<TEvent_InspectedDataSetChanged*>(event.Data)->DataSet);
}

void TDBInputMemo::hnd_DataSetFree(TComEvent& event) {
  PassEvent(event);
  // Clears watched_ too, so that neither a later Watch nor the destructor touches the freed
  // dataset.
  Watch(nullptr);
}

void TDBInputMemo::hnd_DetailUpdate(TComEvent& event) {
  // Both are set before PassEvent, so a data change arriving ahead of the requery does not bring
  // back the caret of the previous master's text.
  scrollToTop_ = true;
  savedPosition_ = -1;
  PassEvent(event);
}

void TDBInputMemo::hnd_Requery(TComEvent& event) {
  PassEvent(event);
  // A requery with no detail update before it leaves the caret to hnd_RecordChanged.
  if (!scrollToTop_) return;
  scrollToTop_ = false;
  editor_->ScrollToTop();
}

// ---- the caret synchronizer ----------------------------------------------------

TCursorPositionSynchronizer::TCursorPositionSynchronizer(TDBInputCustomBLOB* Source,
                                                         TDBInputCustomBLOB* Target)
    : source_(Source), target_(Target) {
  // Without a text view in the source, saved_ stays -1 and DirectSynchronize moves nothing.
  if (auto* memo = dynamic_cast<TDBInputMemo*>(Source->InputControl()))
    saved_ = memo->Editor()->CaretPosition();
  for (TDBInputCustomBLOB* input : {Source, Target})
    InstallEventHandler(input, kEvBeforeFree,
                        TComEventHandler::Bind<&TCursorPositionSynchronizer::hnd_InputFree>(this));
  idle_ = new TIdleClient(GetIdleManager(Target),
                          TIdleMethod::Bind<&TCursorPositionSynchronizer::IdleSynchronize>(this));
}

TCursorPositionSynchronizer::~TCursorPositionSynchronizer() {
  FreeObject(idle_);
  for (TDBInputCustomBLOB* input : {source_, target_})
    RemoveEventHandler(input, kEvBeforeFree,
                       TComEventHandler::Bind<&TCursorPositionSynchronizer::hnd_InputFree>(this));
}

void TCursorPositionSynchronizer::hnd_InputFree(TComEvent& event) {
  PassEvent(event);
  // Must come last: no member may be touched after it.
  FreeObject(this);
}

void TCursorPositionSynchronizer::IdleSynchronize() {
  auto* memo = dynamic_cast<TDBInputMemo*>(target_->InputControl());
  // The task stays enabled here, so the search for the view is repeated at a later idle; once it
  // succeeds, the task is switched off.
  if (memo == nullptr || !memo->Visible()) return;
  targetMemo_ = memo;
  DirectSynchronize();
  idle_->Enabled = false;
}

void TCursorPositionSynchronizer::DirectSynchronize() {
  Contract(targetMemo_ != nullptr);
  if (saved_ >= 0) targetMemo_->SetCaretPosition(saved_);
}

void TCursorPositionSynchronizer::ReverseSynchronize() {
  Contract(targetMemo_ != nullptr);
  if (auto* memo = dynamic_cast<TDBInputMemo*>(source_->InputControl()))
    memo->SetCaretPosition(targetMemo_->LastCaretPosition());
}
