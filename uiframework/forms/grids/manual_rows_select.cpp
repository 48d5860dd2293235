/*
 * Turns Enter and Space in a grid into row marks by listening to the grid's control messages.
 */
#include "uiframework/forms/grids/manual_rows_select.h"

#include "core/bus/bus.h"
#include "uiframework/forms/grids/mdbgrid.h"

TMDBGrid_ManualRowsSelect::TMDBGrid_ManualRowsSelect(TMDBGrid* Grid) : grid_(Grid) {
  InstallEventHandler(grid_, kEvControlMessage,
                      TComEventHandler::Bind<&TMDBGrid_ManualRowsSelect::hnd_GridMessage>(this));
  InstallEventHandler(grid_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

// Uses the same method binding as the constructor, so the message handler is found and removed.
TMDBGrid_ManualRowsSelect::~TMDBGrid_ManualRowsSelect() {
  RemoveEventHandler(grid_, kEvControlMessage,
                     TComEventHandler::Bind<&TMDBGrid_ManualRowsSelect::hnd_GridMessage>(this));
}

void TMDBGrid_ManualRowsSelect::hnd_GridMessage(TComEvent& event) {
  auto* m = static_cast<TMessage*>(event.Data);
  if (m->Msg != WM_KEYDOWN || !grid_->RowSelectionAllowed()) return;
  if (m->WParam == VK_RETURN) {
    // Enter only ever sets a mark, so a row already marked keeps it; argument 0 means the current
    // record.
    if (!grid_->IsRowSelected()) grid_->ChangeRowSelection(0);
  } else if (m->WParam == VK_SPACE) {
    grid_->ChangeRowSelection(0);
    event.Handled = true;
    m->Result = 1;
  }
}
