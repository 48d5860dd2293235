/*
 * Routes a browser's row command to the in-place editor or to the general row command, and marks
 * the event handled once that has run.
 */
#include "uiframework/forms/browser/handle_row_commands.h"

#include "core/bus/bus.h"
#include "uiframework/forms/browser/inplace_edit.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

void PerformBrowserRowCommand(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_TableBrowser_RowCommand*>(event.Data);
  TTableBrowser* browser = data->Browser;
  TRowCommand command = data->Command;
  if (browser->ReadOnly()) {
    if (command != ROW_MODIFY) return;
    command = ROW_VIEW;
  }
  TMDBGridInplaceEditHandler* inplace = browser->InplaceEdit();
  // Showing is set while the in-place handler itself sends the command, so the same ROW_MODIFY
  // opens the editor then and the card at other times.
  if (inplace != nullptr && inplace->Showing()) {
    inplace->DoShowEditor();
  } else {
    PerformRowCommand(browser->GetDataSet(), command);
  }
  event.Handled = true;
}

// One constant serves both installation and removal, so both name the same handler.
const TComEventHandler kHandler = ProcToEventHandler(&PerformBrowserRowCommand);

}  // namespace

void InstallHandleRowCommands(bool Install) {
  SetupAppEventHandler(kEvPerformBrowserRowCommand, kHandler, Install);
}
