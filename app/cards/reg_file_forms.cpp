#include "app/cards/reg_file_forms.h"

#include "app/workspace/workspace_slots.h"
#include "guestdomain/forms/table_browser_form_list.h"

namespace {

const bool kRegistered =
    (RegisterEventSlot("TTableBrowserForm_List", &CreateRegFileListForm), true);

}  // namespace

void CreateRegFileListForm(TComEvent& Event) {
  auto* data = static_cast<TEvent_CreateTableBrowserForm*>(Event.Data);
  Owned<TTableBrowserForm> form(
      new TTableBrowserForm_List(data->Owner, kRegFileListFrame, kRegFileListBrowser));
  form->SetConnection(data->Connection);
  form->SetTableName(data->TableName);
  data->Form = form.release();
  Event.Handled = true;
}
