// XLS by template: a workbook template whose cells hold markers between two
// "#" signs is filled from a template data stream (xls_report_data.h) and
// saved as a new workbook.
//
// Markers: a name (filled from a value of the stream, upper case; one whose
// name holds "?OBJECT" takes a picture file), "D<n>" and "<n>D" (the rows
// between them form band n, copied once per record, bands nested), "EQ"
// (the cell becomes a formula at the end: "#EQ#SUM(B2:B9)" is
// "=SUM(B2:B9)"), "EOR" (the search ends after the row), "EOC" (later rows
// are searched only left of it), "EOP" (a page break after the row),
// "DATE", "TIME", and "##" (a "#").
//
// Rows move while bands grow, so every position the engine still needs is
// kept as an anchor that row insertions and deletions move (TRowTracker).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TExcelApplicationHandler;

inline constexpr char _SXlsNoTemplate[] = "Не указан файл шаблона.";
inline constexpr char _SXlsEndWithoutBegin[] =
    "Некорректная структура шаблона. Найдена метка конца уровня: %s, без метки начала уровня.";
inline constexpr char _SXlsBeginWithoutEnd[] =
    "Некорректная структура шаблона. Для метки начала уровня %s не найдена метка конца уровня.";
inline constexpr char _SXlsProgressCaption[] = "Экспорт";
inline constexpr char _SXlsProgressText[] = "Выполняется экспорт в Excel";
inline constexpr char _SXlsIndexing[] = "Индексирование данных...";
inline constexpr char _SXlsSheetProgress[] = "Экспорт листа \"%s\"...\r\n";

// The workbooks' opener of CreateXLSByTemplate (a test may set its own);
// unset, workbooks are files served by the office suite
// (xls_file_workbook.h). The handler is the caller's.
extern std::function<TExcelApplicationHandler*()> XLSApplicationHandlerProc;

// Fills Template from the data stream DataFile into Result: the template is
// copied to "<template name>.tmp" in the local TEMP folder, filled, saved
// and put in place of Result in one step. A failure of the filling still
// saves what was filled, then passes on. An empty Template raises
// EReportXLS _SXlsNoTemplate. ShowProgress shows "Экспорт" after 2000 ms.
void CreateXLSByTemplate(const std::string& DataFile, const std::string& Template,
                         const std::string& Result, bool ShowProgress);
