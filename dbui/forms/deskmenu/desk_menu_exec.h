// Execution of a chosen desk-menu item (the application handler of
// kEvParseDeskMenuChoice): the item's file must exist, its use is written
// to the session log table DETAILS, and then by kind a saved desktop is
// loaded, a list program run, a stored request applied to the browser, or
// a report run (plain, into an output template, or a report of the report
// designer over the browser's records). The handler leaves the event
// unhandled, so that later handlers see it too; errors of the loaders and
// runners pass to the sender unchanged.
//
// The report designer and the runner of reports into templates live in
// libraries above this one; they reach the executor through the hooks
// below, set when they start.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TComponent;
class TCustomConnection;
class TDataSet;
class TMeridDB_Connection;
class TObject;

inline constexpr char kDeskMenuDetailsTable[] = "DETAILS";
inline constexpr char kDetailsSession[] = "КодСеанса";

inline constexpr char _SDeskMenuFileNotFound[] = "Файл %s \"%s\" не найден.";
inline constexpr char _SBadRequestFileOfItem[] = "Ошибка чтения запроса из файла \"%s\"";
inline constexpr char _SNoTemplateReports[] =
    "Выполнение отчетов по шаблону в этой версии программы недоступно.";

// Whether the Shift key alone is held (a desktop then loads at once).
using TIsShiftAloneProc = bool (*)();
extern TIsShiftAloneProc IsShiftAloneProc;

// Runs the report file into the output template Template found in the
// report's folder (ExecuteRWFReportByTemplate unless replaced); nil makes a
// kind-8 item raise EError _SNoTemplateReports.
using TExecuteRWFReportByTemplateProc = void (*)(TCustomConnection* Connection, TObject* Object,
                                                 TDataSet* DataSet, const std::string& ReportFile,
                                                 const std::string& Template);
extern TExecuteRWFReportByTemplateProc ExecuteRWFReportByTemplateProc;

// The report designer's loader of ".FRM" reports, made on a connection for
// one load. The report is a component whose components include its
// datasets; ShowReport previews it (clearing an earlier result).
class tFileReportLoader : public TSBaseClass {
  KALO_CLASS(tFileReportLoader, TSBaseClass)
 public:
  // A new report owned by the caller; raises "Не удалось загрузить отчет из
  // файла ..." when it cannot be loaded.
  virtual TComponent* LoadReportFromFile(const std::string& FileName) = 0;
  virtual void ShowReport(TComponent* Report) = 0;
};
// Set by the report designer; nil until it starts, and then a kind-10
// item does nothing.
using TCreateReportLoaderProc = tFileReportLoader* (*)(TMeridDB_Connection* Connection);
extern TCreateReportLoaderProc CreateReportLoaderProc;

// Installs (true) or removes the executor of kEvParseDeskMenuChoice.
void InstallDeskMenuExec(bool Install);
