// The template data stream (rtf_template.h describes its lines) as XLS by
// template reads it: sheets in stream order, each with its values and band
// records.
//   "|SHEET:" name         the following entries fill that sheet
//   "|PAGES:" h "," v      print fitting across and down (one number: down)
//   "|DOS:" / "|WIN:"      the following names and values are OEM / ANSI
//   "|" level ":" name ":" value ...   as in the RTF engine
// Lines that are empty or begin with "#" are skipped.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

inline constexpr char _SXlsWrongLevel[] =
    "Указанный в строке %d уровень \"%s\" не является числом.";
inline constexpr char _SXlsWrongName[] =
    "Указанное в строке %d имя %s содержит недопустимые символы.";
inline constexpr char _SXlsEmptySheet[] =
    "При указании разделителя листов |SHEET: указано пустое имя листа.\r\nСтрока № %d";
inline constexpr char _SXlsSheetTwice[] =
    "Отчет написан некорректно. В результирующем отчете метка «|SHEET:» выводится дважды, что "
    "является недопустимым для выгрузки данных в Excel. Исправьте, пожалуйста, отчет.";
inline constexpr char _SXlsNoSheet[] =
    "Не указан лист Excel, в который будет производиться экспорт данных.";

// One record of a band: field names (upper case) and their values.
struct TReportDataLevel {
  std::map<std::string, std::string> Values;
};
// An entry of a sheet: a value (Level 0, Name and Value) or a group of band
// records (Level above 0, Records).
struct TReportDataEntry {
  int32_t Level = 0;
  std::string Name;
  std::string Value;
  std::vector<TReportDataLevel> Records;
};
struct TReportDataSheet {
  std::string Name;
  std::vector<TReportDataEntry> Entries;
  int32_t HorzPages = 0;  // 0: not given
  int32_t VertPages = 0;
};
struct TReportData {
  std::vector<TReportDataSheet> Sheets;
  std::set<std::string> SheetNames;  // upper case
};

// Reads the stream's bytes. Raises ETXTParameterSearcher_WrongLevel,
// ETXTParameterSearcher_WrongName or EReportXLS with the texts above (line
// numbers from 1).
TReportData ReadReportData(const std::string& Bytes);
