// The database datasets of reports: a table dataset of the current
// connection made for a report, the one data source of each dataset, and
// the mark of datasets a report took from its parent report.
#pragma once

#include <string_view>

#include "core/bus/sbase_class.h"

class TDataSet;
class TDataSource;
class TfrxReport;

// Set to true on every dataset that a report took from its parent report.
inline constexpr std::string_view kAttrAncestorDataSet = "9DAFHSZCO";
// Asks a dataset for its data source (data: TDataSource**, nil on sending).
inline constexpr std::string_view kEvGetReportDataSource = "3MXZIU2PJ";

inline constexpr char _SNoDataSetForSource[] = "GetReportDataSource: Не задан источник данных.";

// Whether the dataset came from a parent report; false for nil.
bool DataSetIsAncestor(TDataSet* DataSet);
// A new closed table dataset of the application's database connection,
// owned by Report (by nobody for nil), with a name unique among the
// report's components and a detail re-query handler. Nil when the
// connection cannot make datasets.
TDataSet* CreateReportDataSet(TfrxReport* Report);
// The dataset's data source, made on first use (owned by the dataset, named
// "DataSource"). Nil raises a logged EError.
TDataSource* GetReportDataSource(TDataSet* DataSet);

// The data source made by GetReportDataSource: answers kEvGetReportDataSource
// on its dataset and lives as long as the data source.
class tDataSourceByDataSet : public TSBaseClass {
  KALO_CLASS(tDataSourceByDataSet, TSBaseClass)
 public:
  explicit tDataSourceByDataSet(TDataSet* DataSet);
  ~tDataSourceByDataSet() override;
  TDataSource* DataSource() const { return dataSource_; }

 private:
  void hnd_GetDataSource(TComEvent& Event);

  TDataSet* dataSet_;
  TDataSource* dataSource_;
};
