// The in-place field editor of a browser ("Редактировать поле", F2): the
// current cell is edited over the grid, in a small borderless window that
// borrows the field's edit frame from the record card the change command
// would open (the card itself is never shown), so that the field is typed
// with the same control, presets and checks as in the card.
//
// Enter posts and closes, Esc closes and drops the change; Tab and
// Shift+Tab post and move to the next or previous column (nothing at the
// last or first); a mouse press outside the window closes it, and a press
// on another cell of the same grid selects that cell. While the window is
// open the other windows stay usable: it waits in a local event loop, and
// an application event filter watches the keys and presses.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/widgets/forms.h"

class TControlSizes;
class TDataSet;
class TDataSource;
class TDBEditFrame;
class TTableBrowser;
class TInplaceEditFilter;

// May the in-place editor be used now (on the browser; data: bool*, true
// on entry; no default): a handler sets false to refuse.
inline constexpr std::string_view kEvAllowInplaceEditor = "H27BFXEKS";

class TMDBGridInplaceEditForm;

class TMDBGridInplaceEditHandler : public TSBaseClass {
  KALO_CLASS(TMDBGridInplaceEditHandler, TSBaseClass)
 public:
  // One per browser, owned by it.
  explicit TMDBGridInplaceEditHandler(TTableBrowser* Browser);
  ~TMDBGridInplaceEditHandler() override;

  // The command: unless a handler refuses (kEvAllowInplaceEditor), the
  // browser's change command runs with Showing set, and the framework's
  // row-command performer shows the editor instead of the card.
  void ShowEditor();
  // Shows the editor on the current cell (the form made on first use).
  void DoShowEditor();
  bool AllowInplaceEditor();
  // True while ShowEditor runs.
  bool Showing() const { return FShowing; }
  // Nil before the first use.
  TMDBGridInplaceEditForm* GetInplaceEditForm() const { return FForm; }

 private:
  void hnd_FormFree(TComEvent& event);

  TTableBrowser* FBrowser;
  bool FShowing = false;
  TMDBGridInplaceEditForm* FForm = nullptr;  // owned by the browser; freed here
};

// Where a borrowed edit frame stood in its card.
struct TEditFrameParams {
  TWinControl* Parent = nullptr;
  int32_t Left = 0, Top = 0, Height = 0, Width = 0;
  int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  TAlign Align = alNone;
  std::string Caption;
  int32_t TabOrder = 0;
};

class TMDBGridInplaceEditForm : public TForm {
  KALO_CLASS(TMDBGridInplaceEditForm, TForm)
 public:
  // Borderless, previewing keys, in the grid's font; owned by the browser.
  explicit TMDBGridInplaceEditForm(TTableBrowser* Browser);
  ~TMDBGridInplaceEditForm() override;

  // Prepares the change command's dataset and its card (never shown), puts
  // the current field's frame into the window and waits until the editor
  // closes; then the frame goes back, the card and the dataset are freed
  // (also on failure). Nothing when the grid has no selected field.
  void ShowEditor();
  // Ends the wait; with Post the field's value is written and posted first.
  void CloseEditor(bool Post);
  // Tab: the next (Forward) or previous column, after posting; false at the
  // last (first) column, where nothing happens.
  bool MoveToColumn(bool Forward);
  // A press at a global screen point outside the window: closes it and,
  // on another cell of the grid, selects that cell.
  void PressedOutside(int GlobalX, int GlobalY);

  TDBEditFrame* EditFrame() const { return FEditFrame; }
  TDataSet* EditDataSet() const { return FDataSet; }
  TCustomForm* Card() const { return FCard; }
  bool Editing() const { return FWaiting; }

 private:
  void SetupEditFrame();
  void RestoreEditFrameParams();
  void ChangePosition();
  void SetFocusToEditFrame();
  void PostField();

  TTableBrowser* FBrowser;
  TCustomForm* FCard = nullptr;
  TEditFrameParams FFrameParams;
  bool FBorrowed = false;
  TDataSet* FDataSet = nullptr;
  TDBEditFrame* FEditFrame = nullptr;
  TDataSource* FOwnSource = nullptr;  // for a frame made here
  bool FWaiting = false;
  bool* FFreed = nullptr;  // ShowEditor's flag that the form went
  TInplaceEditFilter* FFilter = nullptr;
};
