// The in-place editor of a banded grid's current cell: a borderless memo
// laid over the cell in the cell's colours and font. Enter ends the edit,
// Ctrl+Enter breaks the line, Escape cancels; when the editor loses the
// focus the text becomes the cell's value (unless cancelled), the grid
// reports the change and the editor goes. While it is open the cell is
// held in an update, so the edit reports one change.
#pragma once

#include <string>

#include "platform/widgets/extctrls.h"

class TARGridRep;
class TMemo;

inline constexpr char _SInplaceEditorOwner[] = "Owner of TARInplaceEditorDlg must be TARGridRep";

class TARInplaceEditorDlg : public TCustomControl {
  KALO_CLASS(TARInplaceEditorDlg, TCustomControl)
 public:
  // Owner must be the grid it edits; raises Exception with
  // _SInplaceEditorOwner otherwise. Hidden until RunEdit.
  explicit TARInplaceEditorDlg(TComponent* AOwner);

  // Opens over the grid's current cell; a FirstChar other than 0 replaces
  // the (selected) text as if typed.
  void RunEdit(char FirstChar);
  void EndEdit();
  void CancelEdit();
  TMemo* Editor() const { return editor_; }
  bool Cancelled = false;

 private:
  void EditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void EditorExit(TObject* Sender);
  // What losing the focus does; runs once.
  void Finish();

  TARGridRep* grid_;
  TMemo* editor_;
  std::string original_;
  bool open_ = false;
  bool finished_ = false;
};
