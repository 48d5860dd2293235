/*
 * Edits one grid cell in a borderless window laid over it. The handler marks the change command as
 * its own and, when that command comes back to it, shows the form. The form prepares a dataset and
 * a hidden card, borrows the card's edit frame for the current column and spins a local event loop
 * until FWaiting drops. An application-wide event filter turns keys and outside presses into
 * CloseEditor and MoveToColumn calls. The frame must be back in its card before the card is freed,
 * and the card before its dataset.
 */
#include "uiframework/forms/browser/inplace_edit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/qualified_name.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/dbgrids.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/row_commands.h"

// Watches the application's events while an editor is open: the keys that
// end or move it, typed anywhere in its window, and mouse presses outside
// the window, which close it (the press then goes on to where it was
// aimed, so a press on another cell selects that cell).
class TInplaceEditFilter : public QObject {
 public:
  // Installed on the application, not the window, because presses outside the window have to be
  // seen too.
  explicit TInplaceEditFilter(TMDBGridInplaceEditForm* Form) : form_(Form) {
    qApp->installEventFilter(this);
  }
  ~TInplaceEditFilter() override { qApp->removeEventFilter(this); }

  // A failure (a value the field refuses on posting) is shown and leaves
  // the editor open to mend it; it never unwinds through Qt's dispatch.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    try {
      return Filter(Watched, Event);
    } catch (...) {
      Application()->HandleException(form_);
      return true;
    }
  }

 private:
  bool Filter(QObject* Watched, QEvent* Event) {
    auto* widget = qobject_cast<QWidget*>(Watched);
    // Events that are not aimed at a widget, or that arrive once the wait has ended, pass through
    // untouched.
    if (widget == nullptr || !form_->Editing()) return false;
    const bool inside = widget->window() == form_->Widget()->window();
    if (Event->type() == QEvent::MouseButtonPress && !inside) {
      form_->CloseEditor(false);
      return false;
    }
    if (Event->type() != QEvent::KeyPress || !inside) return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    // Qt marks the keypad's Enter with KeypadModifier; masking it out lets that key pass the
    // no-modifier test below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
        if (mods != Qt::NoModifier) return false;
        // Enter gives true and posts; Esc gives false and closes without posting.
        form_->CloseEditor(key->key() != Qt::Key_Escape);
        return true;
      case Qt::Key_Tab:
        if ((mods & (Qt::ControlModifier | Qt::AltModifier)) != 0) return false;
        form_->MoveToColumn((mods & Qt::ShiftModifier) == 0);
        return true;
      // Qt commonly reports Shift+Tab as this separate key, so it always moves back.
      case Qt::Key_Backtab:
        form_->MoveToColumn(false);
        return true;
      default:
        return false;
    }
  }

  TMDBGridInplaceEditForm* form_;
};

// ---- The handler ----

TMDBGridInplaceEditHandler::TMDBGridInplaceEditHandler(TTableBrowser* Browser)
    : FBrowser(Browser) {}

TMDBGridInplaceEditHandler::~TMDBGridInplaceEditHandler() {
  if (FForm == nullptr) return;
  // The handler is removed first, so that freeing the form does not call back into an object
  // already being destroyed.
  RemoveEventHandler(FForm, kEvBeforeFree,
                     TComEventHandler::Bind<&TMDBGridInplaceEditHandler::hnd_FormFree>(this));
  FreeObject(FForm);
}

bool TMDBGridInplaceEditHandler::AllowInplaceEditor() {
  bool allow = true;
  SendEvent(FBrowser, kEvAllowInplaceEditor, &allow);
  return allow;
}

void TMDBGridInplaceEditHandler::ShowEditor() {
  // Has to be set before the command is sent, since whoever performs it reads Showing, and is
  // cleared on failure too; otherwise later change commands would open the editor instead of the
  // card.
  FShowing = true;
  try {
    if (AllowInplaceEditor()) FBrowser->SendRecordCommand(ROW_MODIFY);
  } catch (...) {
    FShowing = false;
    throw;
  }
  FShowing = false;
}

void TMDBGridInplaceEditHandler::DoShowEditor() {
  if (FForm == nullptr) {
    FForm = new TMDBGridInplaceEditForm(FBrowser);
    InstallEventHandler(FForm, kEvBeforeFree,
                        TComEventHandler::Bind<&TMDBGridInplaceEditHandler::hnd_FormFree>(this));
  }
  FForm->ShowEditor();
}

// The browser owns the form and may free it first; forgetting it here prevents a second free in
// the destructor and lets DoShowEditor make a new one.
void TMDBGridInplaceEditHandler::hnd_FormFree(TComEvent&) { FForm = nullptr; }

// ---- The window ----

TMDBGridInplaceEditForm::TMDBGridInplaceEditForm(TTableBrowser* Browser)
    : TForm(Browser), FBrowser(Browser) {
  SetBorderStyle(bsNone);
  SetKeyPreview(true);
  Font()->Assign(Browser->Grid()->Font());
  // The editor takes the cell's size, never the font scaling's or the
  // resizer's.
  SetResizeFlags(0);
}

TMDBGridInplaceEditForm::~TMDBGridInplaceEditForm() {
  // Tells a ShowEditor still on the stack that its form is gone, so that it touches no member
  // afterwards.
  if (FFreed != nullptr) *FFreed = true;
  delete FFilter;
}

void TMDBGridInplaceEditForm::ShowEditor() {
  // The local loop keeps dispatching events, so this can be called again while an editor is open;
  // the second call is ignored.
  if (FWaiting) return;
  TDataSet* list = FBrowser->GetDataSet();
  // Lives on the stack, not in the form, because the form can be destroyed while the loop below
  // runs.
  bool freed = false;
  FFreed = &freed;
  // Undone in this order whatever happens: the frame goes back to the card,
  // the card goes, then the dataset it showed.
  auto finish = [&] {
    if (freed) return;
    FFreed = nullptr;
    FWaiting = false;
    delete FFilter;
    FFilter = nullptr;
    Hide();
    RestoreEditFrameParams();
    FreeObject(FOwnSource);
    FOwnSource = nullptr;
    FreeObject(FCard);
    FCard = nullptr;
    // The prepared dataset may be the list itself, which belongs to the browser and must survive.
    if (FDataSet != list) FreeObject(FDataSet);
    FDataSet = nullptr;
  };
  try {
    FDataSet = PrepareRowCommand(list, ROW_MODIFY, true);
    if (FDataSet != nullptr) FCard = CreateForm(list, FDataSet, ROW_MODIFY);
    SetupEditFrame();
    if (FEditFrame != nullptr) {
      ChangePosition();
      Show();
      SetFocusToEditFrame();
      FFilter = new TInplaceEditFilter(this);
      FWaiting = true;
      // The loop sleeps until events arrive and then tests freed before FWaiting, since FWaiting
      // is a member of a form that may no longer exist.
      QEventLoop loop;
      while (!freed && FWaiting) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (!freed && FBrowser->Grid()->CanFocus()) FBrowser->Grid()->SetFocus();
}

// Lowers the flag and leaves the cleanup to ShowEditor: this runs inside the event filter's own
// call, where deleting the filter would pull it from under itself.
void TMDBGridInplaceEditForm::CloseEditor(bool Post) {
  if (!FWaiting) return;
  // A post that fails keeps the editor open.
  if (Post) PostField();
  FWaiting = false;
}

void TMDBGridInplaceEditForm::PostField() {
  // With no dataset or no edit under way, nothing is written and the list is not refreshed.
  if (FDataSet == nullptr || !IsDataSetInEditState(FDataSet)) return;
  FDataSet->Post();
  // The list shows the value as stored now.
  TrySafeRefresh(FBrowser->GetDataSet());
}

bool TMDBGridInplaceEditForm::MoveToColumn(bool Forward) {
  TMDBGrid* grid = FBrowser->Grid();
  const int32_t target = grid->SelectedIndex() + (Forward ? 1 : -1);
  // With five columns and index 4 selected, Tab gives 5 and is refused before anything is posted.
  if (target < 0 || target >= grid->Columns()->Count()) return false;
  // Posting comes before the selection moves, so a refused value throws here and the editor stays
  // on its column.
  PostField();
  grid->SetSelectedIndex(target);
  SetupEditFrame();
  // The new column offers nothing to edit, so the wait ends; the move itself still counts as done.
  if (FEditFrame == nullptr) {
    FWaiting = false;
    return true;
  }
  ChangePosition();
  SetFocusToEditFrame();
  return true;
}

void TMDBGridInplaceEditForm::SetupEditFrame() {
  // The previous frame goes back first, because borrowing another one overwrites the single
  // FFrameParams record.
  RestoreEditFrameParams();
  FreeObject(FOwnSource);
  FOwnSource = nullptr;
  TMDBGrid* grid = FBrowser->Grid();
  TField* field = grid->SelectedField();
  if (field == nullptr || FDataSet == nullptr) return;
  std::string name = field->FieldName();
  // An alias in the field name marks a column that comes from a joined table.
  const bool joined = !StringToQualifiedName(name).Alias.empty();
  ComPtr<IFieldSpec> spec;
  TJoinInfo* joins = GetDataSetJoinInfo(FBrowser->GetDataSet());
  // The meaning of a joined record is edited through the key that finds it.
  if (joined && joins != nullptr && TryGetFieldDescription(field, spec) && spec->GetIsMean()) {
    std::string key = joins->GetJoinMasterKey(name);
    if (!key.empty()) name = key;
  }
  TDBEditFrame* frame = nullptr;
  if (FCard != nullptr && TryFindEditFrameByFieldName(FCard, name, FDataSet, frame) &&
      frame->Visible()) {
    // The place in the card is recorded before the frame is moved; RestoreEditFrameParams relies
    // on these values.
    FFrameParams = {frame->Parent(),
                    frame->Left(),
                    frame->Top(),
                    frame->Height(),
                    frame->Width(),
                    frame->Constraints()->MinWidth(),
                    frame->Constraints()->MinHeight(),
                    frame->Constraints()->MaxWidth(),
                    frame->Constraints()->MaxHeight(),
                    frame->Align(),
                    frame->Caption(),
                    frame->TabOrder()};
    FBorrowed = true;
    const int32_t width = frame->Width(), height = frame->Height();
    frame->SetParent(this);
    // Alignment and minimum sizes are lifted so that the frame keeps the size given here and
    // ChangePosition can narrow it.
    frame->SetAlign(alNone);
    frame->Constraints()->SetMinWidth(0);
    frame->Constraints()->SetMinHeight(0);
    frame->SetBounds(0, 0, width, height);
    if (FBrowser->ReadOnly()) frame->SetReadOnly(true);
  } else {
    // No visible frame in the card fits, so a read-only one is made, to show the value without
    // changing it. A joined column reads through the grid's source, any other through a source on
    // the prepared dataset.
    frame = new TDBEditFrame(this);
    frame->SetParent(this);
    if (joined) {
      frame->SetDataSource(grid->DataSource());
    } else {
      FOwnSource = new TDataSource(this);
      FOwnSource->SetDataSet(FDataSet);
      frame->SetDataSource(FOwnSource);
    }
    frame->SetFieldName(name);
    frame->SetReadOnly(true);
  }
  Contract(frame->DataSource() != nullptr, "У рамки редактора нет источника данных.");
  FEditFrame = frame;
  SetClientWidth(frame->Width());
  SetClientHeight(frame->Height());
}

void TMDBGridInplaceEditForm::RestoreEditFrameParams() {
  TDBEditFrame* frame = FEditFrame;
  // Cleared before the frame is freed or handed back, so a repeated call finds nothing to do.
  FEditFrame = nullptr;
  if (frame == nullptr) return;
  // A frame made here is simply freed; a borrowed one belongs to the card and is returned to it.
  if (!FBorrowed) {
    FreeObject(frame);
    return;
  }
  FBorrowed = false;
  const TEditFrameParams& p = FFrameParams;
  frame->SetParent(p.Parent);
  frame->Constraints()->SetMinWidth(p.MinWidth);
  frame->Constraints()->SetMinHeight(p.MinHeight);
  frame->Constraints()->SetMaxWidth(p.MaxWidth);
  frame->Constraints()->SetMaxHeight(p.MaxHeight);
  frame->SetBounds(p.Left, p.Top, p.Width, p.Height);
  // Set after the bounds, since an aligned control takes its place from its parent rather than
  // from its own bounds.
  frame->SetAlign(p.Align);
  frame->SetCaption(p.Caption);
  frame->SetTabOrder(p.TabOrder);
}

void TMDBGridInplaceEditForm::ChangePosition() {
  TMDBGrid* grid = FBrowser->Grid();
  // CellRect counts the indicator column and the title row as well: with an indicator offset of 1,
  // selected column 2 is cell column 3.
  TRect cell = grid->CellRect(grid->SelectedIndex() + grid->IndicatorOffset(),
                              grid->Row() + grid->TitleOffset());
  auto* area = qobject_cast<QAbstractScrollArea*>(grid->Widget());
  // A scroll area draws its cells in the viewport, so the cell's corner is mapped to the screen
  // from there.
  QWidget* inside = area != nullptr ? area->viewport() : grid->Widget();
  const QPoint at = inside->mapToGlobal(QPoint(cell.Left, cell.Top));
  const int32_t gridLeft = grid->Widget()->mapToGlobal(QPoint(0, 0)).x();
  const int32_t gridRight = gridLeft + grid->Width();
  // With the grid spanning 100 to 500 on screen and the cell at 450, a window 200 wide moves to
  // 300; one 600 wide stops at 100 and is narrowed to 400.
  int32_t left = at.x();
  // A window past the grid's right edge moves left, and narrows when it
  // still does not fit.
  if (left + Width() > gridRight) left = std::max(gridLeft, gridRight - Width());
  if (left + Width() > gridRight) {
    SetWidth(gridRight - left);
    if (FEditFrame != nullptr) FEditFrame->SetWidth(ClientWidth());
  }
  SetBounds(left, at.y(), Width(), Height());
}

void TMDBGridInplaceEditForm::SetFocusToEditFrame() {
  if (FEditFrame == nullptr) return;
  TWinControl* control = nullptr;
  // The focus goes to the input control inside the frame, so typing can start at once.
  if (FEditFrame->TryGetControl(control) && control->CanFocus()) control->SetFocus();
}
