// Execution of a chosen desk-menu item (the application handler of
// kEvParseDeskMenuChoice): the item's file must exist, its use is written
// to the session log table DETAILS, and then by kind a saved desktop is
// loaded, a list program run, a stored request applied to the browser, or
// a report run (plain, into an output template, or a report file of the
// report designer, read by tFileReportLoader and previewed over the
// browser's records). The handler leaves the event unhandled, so that later
// handlers see it too; errors of the loaders and runners pass to the sender
// unchanged.
//
// The runner of reports into templates is reached through the hook below.
#pragma once

#include <string>

class TCustomConnection;
class TDataSet;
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

// Installs (true) or removes the executor of kEvParseDeskMenuChoice.
void InstallDeskMenuExec(bool Install);
