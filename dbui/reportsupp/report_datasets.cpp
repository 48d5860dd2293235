/*
 * Creates datasets for reports and gives a dataset one shared data source, found by event instead
 * of through a table. GetReportDataSource asks the dataset with kEvGetReportDataSource; a
 * tDataSourceByDataSet from an earlier call answers, and without an answer a new one is made. That
 * object closes itself when its data source is freed.
 */
#include "dbui/reportsupp/report_datasets.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/detail_requery.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/abstract_db_form_factory.h"

bool DataSetIsAncestor(TDataSet* DataSet) {
  // The attribute's presence decides, not its value: even one set to false would count.
  return DataSet != nullptr && !DataSet->get_Attr(kAttrAncestorDataSet).IsNull();
}

TDataSet* CreateReportDataSet(TfrxReport* Report) {
  ComPtr<IMeridConnection> connection;
  if (!TryGetIConnection(GetDataBaseConnection(), connection)) return nullptr;
  TDataSet* dataSet = connection->CreateDataSet(Report, false);
  try {
    ComPtr<IMeridSQLDataSet> sql;
    if (Supports(dataSet, IMeridSQLDataSet::IID, sql)) sql->SetSelectAllData(true);
    dataSet->SetName(DesignUniqueName(Report, dataSet->ClassName()));
    new TDetailRequeryHandler(dataSet);
  } catch (...) {
    // Report may already own the dataset, so it is freed here to keep a half-prepared one from
    // staying in the report.
    FreeObject(dataSet);
    throw;
  }
  return dataSet;
}

TDataSource* GetReportDataSource(TDataSet* DataSet) {
  if (DataSet == nullptr) throw ELog(EError(_SNoDataSetForSource), 1);
  TDataSource* source = nullptr;
  SendEvent(DataSet, kEvGetReportDataSource, &source);
  if (source != nullptr) return source;
  return (new tDataSourceByDataSet(DataSet))->DataSource();
}

tDataSourceByDataSet::tDataSourceByDataSet(TDataSet* DataSet)
    : dataSet_(DataSet), dataSource_(new TDataSource(DataSet)) {
  dataSource_->SetDataSet(DataSet);
  dataSource_->SetName("DataSource");
  InstallEventHandler(dataSet_, kEvGetReportDataSource,
                      TComEventHandler::Bind<&tDataSourceByDataSet::hnd_GetDataSource>(this));
  InstallEventHandler(dataSource_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

tDataSourceByDataSet::~tDataSourceByDataSet() {
  // The dataset can outlive this object, and a handler left on it would be called on freed memory.
  RemoveEventHandler(dataSet_, kEvGetReportDataSource,
                     TComEventHandler::Bind<&tDataSourceByDataSet::hnd_GetDataSource>(this));
}

void tDataSourceByDataSet::hnd_GetDataSource(TComEvent& Event) {
  *static_cast<TDataSource**>(Event.Data) = dataSource_;
  Event.Handled = true;
}
