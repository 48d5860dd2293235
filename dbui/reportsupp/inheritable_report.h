// Reports that take all the content of a parent report, named by a report
// identifier (report_id.h), together with the parent's datasets.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TfrxReport;

inline constexpr char _SNoParentConnector[] = "Отсутствует коннектор данных \"%s\".";
inline constexpr char _SConnectorHasDataSet[] =
    "Коннектор \"%s\" наследуемого отчета уже содержит источник данных.";
inline constexpr char _SParentLoadError[] =
    "Ошибка загрузки базового отчета с идентефикатором \"%s\". ";

// A new empty report named "Report" (no owner) whose parent may be set by
// identifier: its content is then copied from the parent, and each of its
// data connectors gets the dataset of the parent's connector of that name,
// marked as an ancestor dataset and owned by the report. A failure while
// taking the parent raises its exception with _SParentLoadError before its
// message.
TfrxReport* CreateInheritableReport();

// The report's template-loading callback; lives as long as its report.
class tInheritableReportMaker : public TSBaseClass {
  KALO_CLASS(tInheritableReportMaker, TSBaseClass)
 public:
  explicit tInheritableReportMaker(TfrxReport* Report);

 private:
  void LoadTemplate(TfrxReport* Report, const std::string& ParentName);
  void TakeParent(TfrxReport* Report, TfrxReport* Parent);
};
