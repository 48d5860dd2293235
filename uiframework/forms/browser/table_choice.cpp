// The table list, its dialog and the rights filter; see table_choice.h.
#include "uiframework/forms/browser/table_choice.h"

#include "core/bus/bus.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/classes/custom_connection.h"
#include "platform/classes/memory_dataset.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser_forms.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/grids/memory_grid_form.h"
#include "uiframework/forms/shell/standard_menus.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr int kTableNameSize = 64;
constexpr int kTableTitleSize = 192;

// The answer when no other handler decides. Without an authorization for the connection every
// table is allowed, and the right is not asked for; with one, the view right on the table decides.
void default_FilterTable(void* connection, TComEvent& Event) {
  auto* data = static_cast<TEvent_Connection_FilterChoiceTableForBrowse*>(Event.Data);
  TAuthorization* authorization = nullptr;
  data->Allowed =
      !TryGetAuthorization(static_cast<TCustomConnection*>(connection), authorization) ||
      TTableRight::GetRight(authorization, data->TableName, kRightKindView);
}

bool ChooseAllowedTable(TCustomConnection* Connection, std::string& TableName) {
  // A local is enough: the dialog is modal, so the filter is used only while this call runs.
  TBrowseAllowedTablesFilter filter(Connection);
  return ChoiceTableFromSchema(ExtractSchemaDef(Connection), TableName, filter.AsFilter(), nullptr);
}

TCustomForm* BuildBrowserWindow(TCustomConnection* Connection, const std::string& Table,
                                const std::string& Layout) {
  return BuildTableBrowserForm(Connection, Table, Layout, omIdleOpen);
}

}  // namespace

TInMemoryDataSet* CreateDataSetWithTableNames(TSchemaDef* Schema, const TTableFilter& Filter) {
  auto list = MakeOwned<TInMemoryDataSet>();
  list->FieldDefs()->Add(kTableListName, ftString, kTableNameSize);
  list->FieldDefs()->Add(kTableListTitle, ftString, kTableTitleSize);
  list->Open();
  bool added = false;
  for (int i = 0; i < Schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = Schema->get_SubSchema(i);
    // A table at exactly UserAccessLevel stays in the list: with a level of 3, one marked 2 is
    // skipped and one marked 3 is kept.
    if (table == nullptr || table->GetSubSchemaAccessLevel() < UserAccessLevel) continue;
    if (Filter && !Filter(table)) continue;
    // The name is stored in upper case, and the dialog returns it that way: "Orders" is listed and
    // chosen as "ORDERS".
    list->AppendRecord({Variant(os::UpperCase1251(table->GetSubSchemaName())),
                        Variant(os::UpperCase1251(table->GetSubSchemaTitle()))});
    added = true;
  }
  if (added) {
    // Only after the last record is appended, because filling records writes to these fields.
    // First then moves the cursor back from the last appended row to the top.
    for (int i = 0; i < list->FieldCount(); ++i) list->Fields()->Fields(i)->SetReadOnly(true);
    list->First();
  }
  return list.release();
}

bool ChoiceTableFromSchema(TSchemaDef* Schema, std::string& TableName, const TTableFilter& Filter,
                           TControl* Control) {
  // Declared before the form, so it is destroyed after it and the grid never outlives its records.
  Owned<TInMemoryDataSet> list(CreateDataSetWithTableNames(Schema, Filter));
  TMDBGrid* grid = nullptr;
  Owned<TForm> form(BuildGridFormForMemorydataset(list.get(), grid));
  form->SetCaption(_STablesCaption);
  grid->SetAutoSizeColumnIndex(kAutoSizeByText);
  grid->SetAutoSizeColumns(true);
  InstallFormClosers(form.get(), grid, CloserModes({cmKeyboard, cmDblClick}));
  if (Control != nullptr) SetDefaultFormPosition(form.get(), Control);
  // Cancelling, an empty list or a blank name returns false and leaves TableName as the caller
  // passed it.
  if (form->ShowModal() != mrOk || list->IsEmpty()) return false;
  // The list's cursor follows the grid, so the current record is the row selected when the dialog
  // closed.
  const std::string chosen = list->FieldByName(kTableListName)->AsString();
  if (chosen.empty()) return false;
  TableName = chosen;
  return true;
}

bool TBrowseAllowedTablesFilter::CheckTable(TSubSchema* SubSchema) {
  // Allowed starts as false, so a handler that takes the event without setting it hides the table.
  TEvent_Connection_FilterChoiceTableForBrowse data{SubSchema->GetSubSchemaName(), false};
  SendEventEx(connection_, kEvFilterChoiceTableForBrowse, &data,
              ProcToEventHandler(connection_, &default_FilterTable));
  return data.Allowed;
}

void InstallTableChoice(bool Install) {
  TMenuEntryPoints& entries = MenuEntryPoints();
  // Uninstalling sets both entries to null, so code that calls through them has to test them
  // first.
  entries.ChoiceTableFromSchema = Install ? &ChooseAllowedTable : nullptr;
  entries.BuildTableBrowserForm = Install ? &BuildBrowserWindow : nullptr;
}
