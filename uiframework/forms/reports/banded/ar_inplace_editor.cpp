// The banded grid's in-place cell editor.
#include "uiframework/forms/reports/banded/ar_inplace_editor.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/reports/banded/ar_grid_rep.h"

namespace {

// The memo's text with the cell's line breaks (CR LF).
std::string CellText(const std::string& Memo) {
  // A line feed gets a carriage return in front only when it lacks one: "a\nb" becomes a, CR, LF,
  // b, while a CR LF pair already in the memo is copied unchanged.
  std::string text;
  for (size_t i = 0; i < Memo.size(); ++i) {
    if (Memo[i] == '\n' && (i == 0 || Memo[i - 1] != '\r')) text += '\r';
    text += Memo[i];
  }
  return text;
}

}  // namespace

TARInplaceEditorDlg::TARInplaceEditorDlg(TComponent* AOwner)
    : TCustomControl(AOwner), grid_(As<TARGridRep>(AOwner)) {
  if (grid_ == nullptr) throw Exception(_SInplaceEditorOwner);
  SetParent(grid_);
  SetVisible(false);
  editor_ = new TMemo(this);
  editor_->SetParent(this);
  editor_->SetOnKeyDown(TKeyEvent::Bind<&TARInplaceEditorDlg::EditorKeyDown>(this));
  editor_->SetOnExit(TNotifyEvent::Bind<&TARInplaceEditorDlg::EditorExit>(this));
}

void TARInplaceEditorDlg::RunEdit(char FirstChar) {
  TARCell* cell = grid_->GetCurrCell();
  if (cell == nullptr) return;
  // The grid's popup menu goes and stays away: no form uses both.
  grid_->SetPopupMenu(nullptr);
  grid_->Editing = true;
  const TRect r = grid_->CellRect(grid_->GetCurrBandIdx(), grid_->GetCurrCellIdx());
  // The memo stays inside the cell's frame: for a cell from 0 to 100 with a frame of 1, Left is 1
  // and the width is 100 - 2 - 1 = 97.
  const int32_t frame = cell->FrameWidth();
  SetBounds(r.Left + frame, r.Top + frame, r.Right - r.Left - 2 * frame - 1,
            r.Bottom - r.Top - 2 * frame - 1);
  editor_->SetBounds(0, 0, Width(), Height());
  editor_->SetColor(cell->Color());
  editor_->Font()->SetName(cell->FontName());
  editor_->Font()->SetSize(cell->FontSize());
  editor_->Font()->SetStyle(cell->FontStyle());
  editor_->Font()->SetColor(cell->FontColor());
  editor_->Font()->SetCharset(static_cast<uint8_t>(grid_->Rep()->Font().Charset));
  auto* memo = static_cast<QPlainTextEdit*>(editor_->Widget());
  memo->setFrameShape(QFrame::NoFrame);
  memo->setLineWrapMode(cell->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Kept as the baseline that Finish compares with to decide whether the edit changed anything.
  original_ = cell->Value();
  editor_->SetText(original_);
  // Shown: the cell is held in an update, all text selected and focused.
  SetVisible(true);
  // Until this is set Finish returns at once, so a focus change during the set-up above cannot end
  // the edit.
  open_ = true;
  // Paired with the EndUpdate in Finish.
  cell->BeginUpdate();
  editor_->SetSelStart(0);
  // Counted on Qt's own string, because cursor positions are UTF-16 units and not bytes of a
  // std::string.
  editor_->SetSelLength(static_cast<int32_t>(memo->toPlainText().size()));
  editor_->SetFocus();
  if (FirstChar != 0) memo->textCursor().insertText(ToQString(std::string(1, FirstChar)));
}

void TARInplaceEditorDlg::EndEdit() {
  // Set before the focus moves: SetFocus can run EditorExit, and so Finish, before it returns. The
  // direct call to Finish covers the case where no exit event came.
  Cancelled = false;
  grid_->SetFocus();
  Finish();
}

void TARInplaceEditorDlg::CancelEdit() {
  Cancelled = true;
  grid_->SetFocus();
  Finish();
}

void TARInplaceEditorDlg::EditorKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // Ctrl+Enter is tested first, since the plain Enter branch would match it too. A handled key is
  // set to 0 so that it is not processed further.
  if (Key == VK_RETURN && (Shift & ssCtrl)) {
    static_cast<QPlainTextEdit*>(editor_->Widget())->textCursor().insertText("\n");
    Key = 0;
  } else if (Key == VK_RETURN) {
    Key = 0;
    EndEdit();
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    CancelEdit();
  }
}

void TARInplaceEditorDlg::EditorExit(TObject*) { Finish(); }

void TARInplaceEditorDlg::Finish() {
  if (!open_ || finished_) return;
  finished_ = true;
  TARCell* cell = grid_->GetCurrCell();
  bool modified = false;
  // Without a current cell there is no value to store and nothing to report, but the grid still
  // leaves edit mode and the editor still goes.
  if (cell != nullptr) {
    const std::string text = CellText(editor_->Text());
    modified = text != original_;
    if (!Cancelled) cell->SetValue(text);
    cell->EndUpdate();
  }
  grid_->Editing = false;
  SetVisible(false);
  // The handlers run after the update has ended and Editing is off, so they see the stored value
  // and a grid no longer in edit mode.
  if (!Cancelled && modified && cell != nullptr) {
    if (grid_->OnCellChange) grid_->OnCellChange(grid_->GetCurrBand(), cell);
    if (grid_->OnAfterEdit) grid_->OnAfterEdit(grid_);
  }
  FreeObject(this);  // waits while a handler of ours is on the stack
}
