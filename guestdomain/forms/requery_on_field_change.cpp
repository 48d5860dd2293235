/*
 * The base class listens to one field of the card's dataset and, on a change of value, only
 * enables its idle client; the client later calls Requery, which disables the client again and
 * re-reads the dataset that GetRequeryDataSet returns. The two subclasses differ in where that
 * dataset comes from and in whose idle manager runs the client. The install functions look up the
 * component by name and create the matching handler on the card.
 */
#include "guestdomain/forms/requery_on_field_change.h"

#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/input/idle_vcl.h"

TFHRequeryDataSourceOnFieldChange::TFHRequeryDataSourceOnFieldChange(tCommonViewEditForm* Form,
                                                                     const std::string& FieldName,
                                                                     TIdleManager* IdleManager)
    : TCommonViewEditFormHandler(Form) {
  using R = TFHRequeryDataSourceOnFieldChange;
  idle_ = new TIdleClient(IdleManager, TIdleMethod::Bind<&R::Requery>(this));
  new TIdleProcBlockerOnAsyncReq(idle_, GetConnection());
  // Disabled until FieldChanged enables it, so creating the handler causes no re-read of its own.
  idle_->Enabled = false;
  new TFHDataSetFieldValueChangeNotifier(this, GetDataSet(), FieldName,
                                         ChangeTypeBit(ct_ValueChange),
                                         TValueChangedEvent::Bind<&R::FieldChanged>(this));
}

TFHRequeryDataSourceOnFieldChange::~TFHRequeryDataSourceOnFieldChange() { FreeObject(idle_); }

void TFHRequeryDataSourceOnFieldChange::FieldChanged(TField*, const Variant&, TChangeType) {
  // Enabling an enabled client adds nothing: three changes before the idle pass still end in one
  // Requery.
  idle_->Enabled = true;
}

void TFHRequeryDataSourceOnFieldChange::Requery() {
  // Disabled before the re-read, so that a field change raised while the dataset is read enables
  // the client again; in the other order that change would be lost.
  idle_->Enabled = false;
  RequeryDataSet(GetRequeryDataSet());
}

TFHRequeryTableBrowserOnFieldChange::TFHRequeryTableBrowserOnFieldChange(
    tCommonViewEditForm* Form, TTableBrowser* Browser, const std::string& FieldName)
    : TFHRequeryDataSourceOnFieldChange(Form, FieldName, GetIdleManager(Browser)),
      browser_(Browser) {}

TDataSet* TFHRequeryTableBrowserOnFieldChange::GetRequeryDataSet() {
  return browser_->GetDataSet();
}

TFHRequeryTableDataSourceOnFieldChange::TFHRequeryTableDataSourceOnFieldChange(
    tCommonViewEditForm* Form, TTableDataSource* DataSource, const std::string& FieldName)
    : TFHRequeryDataSourceOnFieldChange(Form, FieldName, GetIdleManager(Form)),
      dataSource_(DataSource) {}

TDataSet* TFHRequeryTableDataSourceOnFieldChange::GetRequeryDataSet() {
  return dataSource_->DataSet();
}

void InstallTableBrowserRequery(tCommonViewEditForm* Form, const std::string& BrowserName,
                                const std::string& FieldName) {
  new TFHRequeryTableBrowserOnFieldChange(
      Form, FindComponentOfClass<TTableBrowser>(Form, BrowserName), FieldName);
}

void InstallTableDataSourceRequery(tCommonViewEditForm* Form, const std::string& DataSourceName,
                                   const std::string& FieldName) {
  new TFHRequeryTableDataSourceOnFieldChange(
      Form, FindComponentOfClass<TTableDataSource>(Form, DataSourceName), FieldName);
}
