/*
 * Keeps a second browser's dataset restricted to the records marked in the choice grid. Each
 * change of the marks ends in RebuildChoiceRowBrowserData, which turns the marked keys into a
 * request, stores it with the dataset and reopens that dataset if it was open. In the other
 * direction, the second grid's event edits the same list of marks and then rebuilds too. Without a
 * second browser the marks work as in the base class.
 */
#include "uiframework/forms/choice/marked_rows.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "uiframework/browsing/record_list_key.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/sync_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// The key of a row id has no field description: its marks are compared as
// text; any other key by the type of its field.
std::string MarkLimits(TDataSet* DataSet, const std::string& KeyField, TStringList* Marks) {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  // The field specification is set only when all three tests succeed, so the loop below may use it
  // only when this is true.
  const bool typed = KeyField != kRowIdKeyName && TryGetDataSetTableSpec(DataSet, table) &&
                     table->TryGetFieldSpecByName(KeyField, field);
  std::string limits;
  for (int i = 0; i < Marks->Count(); ++i) {
    const Variant value(Marks->Get(i));
    limits += typed ? GetSelectStr(KeyField, slEqual, field->GetDataTypeSpec()->GetTypeId(), value)
                    : GetSelectStr(KeyField, slEqual, Marks->Get(i));
  }
  // One equality condition per mark, joined by "or": marks 5 and 8 select the records whose key is
  // 5 or 8. The caller makes an empty request itself when there are no marks, so this list has at
  // least one condition.
  return GetListSelects(opOr, false, limits);
}

}  // namespace

TMultiSelSyncBrowserDataHandler::TMultiSelSyncBrowserDataHandler(TMDBGrid* Grid,
                                                                 const std::string& KeyField)
    : TMultiselectRowsHandler(Grid, KeyField) {}

TMultiSelSyncBrowserDataHandler::~TMultiSelSyncBrowserDataHandler() { RemoveChoiceRowBrowser(); }

void TMultiSelSyncBrowserDataHandler::ChangeMultiSelectRow() {
  // The base class changes the marks first, because the rebuild reads them.
  TMultiselectRowsHandler::ChangeMultiSelectRow();
  RebuildChoiceRowBrowserData();
}

void TMultiSelSyncBrowserDataHandler::SetMultiSelect(TStrings* Rows) {
  TMultiselectRowsHandler::SetMultiSelect(Rows);
  RebuildChoiceRowBrowserData();
}

void TMultiSelSyncBrowserDataHandler::MarksCleared() { RebuildChoiceRowBrowserData(); }

bool TMultiSelSyncBrowserDataHandler::AddChoiceRowBrowser(TTableBrowser* Browser) {
  Contract(Browser != nullptr, _SNoSecondBrowser);
  if (Browser == browser_) return false;
  // The old browser is let go while browser_ still points to it, since its handlers are removed
  // through that pointer.
  RemoveChoiceRowBrowser();
  browser_ = Browser;
  // The key must be among the loaded fields because hnd_RemoveFromChoice reads it from the current
  // row.
  new TEnsureFieldsPresent(browser_->GetDataSet(), {KeyField()});
  RebuildChoiceRowBrowserData();
  InstallEventHandler(
      browser_->Grid(), kEvRemoveRowFromChoice,
      TComEventHandler::Bind<&TMultiSelSyncBrowserDataHandler::hnd_RemoveFromChoice>(this));
  InstallEventHandler(
      browser_, kEvBeforeFree,
      TComEventHandler::Bind<&TMultiSelSyncBrowserDataHandler::hnd_BrowserFree>(this));
  return true;
}

// Does nothing when no browser is attached, so the destructor may call it after hnd_BrowserFree
// has already detached the browser.
void TMultiSelSyncBrowserDataHandler::RemoveChoiceRowBrowser() {
  if (browser_ == nullptr) return;
  RemoveEventHandler(
      browser_->Grid(), kEvRemoveRowFromChoice,
      TComEventHandler::Bind<&TMultiSelSyncBrowserDataHandler::hnd_RemoveFromChoice>(this));
  RemoveEventHandler(
      browser_, kEvBeforeFree,
      TComEventHandler::Bind<&TMultiSelSyncBrowserDataHandler::hnd_BrowserFree>(this));
  browser_ = nullptr;
}

void TMultiSelSyncBrowserDataHandler::RebuildChoiceRowBrowserData() {
  if (browser_ == nullptr) return;
  TDataSet* ds = browser_->GetDataSet();
  tRootReq* request = Marked()->Count() > 0
                          ? CreateRequest(browser_->Connection(), browser_->TableName(),
                                          MarkLimits(ds, KeyField(), Marked()))
                          : CreateEmptyRequest(ds);
  // Stored under the same name on every rebuild, even for a closed dataset, which is then left
  // closed.
  SetRequestEntry(GetIRequests(ds)->GetRequests(), kMarkedRecordsRequest, request);
  // Opened anew, so that those who follow its opening (the height of the
  // marked-records browser) see the new records.
  if (ds->Active()) {
    ds->Close();
    ds->Open();
  }
}

void TMultiSelSyncBrowserDataHandler::hnd_RemoveFromChoice(TComEvent& event) {
  event.Handled = true;
  TDataSet* ds = browser_->GetDataSet();
  if (!ds->Active() || ds->IsEmpty()) return;
  // The key is copied before the rebuild below, which closes the dataset and so loses the current
  // row.
  const std::string key = ds->FieldByName(KeyField())->AsString();
  if (const int i = Marked()->IndexOf(key); i >= 0)
    Marked()->Delete(i);
  else
    Marked()->Add(key);
  RebuildChoiceRowBrowserData();
  // The marks were edited directly in the list here, so the choice grid has to be told of the
  // change.
  Grid()->RowSelectionChanged();
}

void TMultiSelSyncBrowserDataHandler::hnd_BrowserFree(TComEvent& event) {
  PassEvent(event);
  // Clears browser_, so later changes of the marks do not reach a freed browser.
  RemoveChoiceRowBrowser();
}
