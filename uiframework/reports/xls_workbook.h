// The workbook behind XLS by template (xls_template.h): the engine knows a
// workbook only through TWorkBookHandler, rows and columns counted from 1
// and cells read as text; xls_file_workbook.h serves it from a real ".xls"
// file. The rules by which a text becomes a cell value are shared here, so
// that every workbook sets cells alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"

// Errors of the workbook itself (a missing sheet, a failed cell).
class EExcelError : public ESException {
  KALO_EXCEPTION(EExcelError, ESException)
 public:
  using ESException::ESException;
};
// Errors of the template or the data stream.
class EReportXLS : public ESException {
  KALO_EXCEPTION(EReportXLS, ESException)
 public:
  using ESException::ESException;
};
class ETXTParameterSearcher : public EReportXLS {
  KALO_EXCEPTION(ETXTParameterSearcher, EReportXLS)
 public:
  using EReportXLS::EReportXLS;
};
class ETXTParameterSearcher_WrongLevel : public ETXTParameterSearcher {
  KALO_EXCEPTION(ETXTParameterSearcher_WrongLevel, ETXTParameterSearcher)
 public:
  using ETXTParameterSearcher::ETXTParameterSearcher;
};
class ETXTParameterSearcher_WrongName : public ETXTParameterSearcher {
  KALO_EXCEPTION(ETXTParameterSearcher_WrongName, ETXTParameterSearcher)
 public:
  using ETXTParameterSearcher::ETXTParameterSearcher;
};

inline constexpr char _SSheetNotFound[] = "Не найден лист с именем \"%s\"";
inline constexpr char _SCellSetError[] =
    ". Ошибка при установке значения строки %d колонки %d (%s) листа %s";

// One row of cell texts (formula cells give their formula text).
class TRangeInfo {
 public:
  std::vector<std::string> Values;
  // The text of Column (from 1); empty beyond the row's values.
  std::string GetCellValue(int32_t Column) const;
};

// A workbook opened for filling; texts are code page 1251. Every operation
// raises EExcelError (or the workbook's own error) on failure.
class TWorkBookHandler : public TSBaseClass {
  KALO_CLASS(TWorkBookHandler, TSBaseClass)
 public:
  // Names compare trimmed and upper-cased; none: EExcelError _SSheetNotFound.
  virtual void SetCurrentSheetByName(const std::string& Name) = 0;
  virtual void DeleteRows(int32_t First, int32_t Last) = 0;
  // Inserts one copy of rows First..Last before row Target.
  virtual void CopyRowsTo(int32_t First, int32_t Last, int32_t Target) = 0;
  // Sets a cell from text by the rules of ClassifyCellText (with Formula
  // false a text beginning "=" stays a text); a failure gets _SCellSetError
  // appended to its message.
  virtual void SetCellValueEx(int32_t Row, int32_t Column, const std::string& Text,
                              bool Formula) = 0;
  virtual std::string GetCellValue(int32_t Row, int32_t Column) = 0;
  virtual TRangeInfo GetRange(int32_t Row, int32_t ColumnCount) = 0;
  virtual std::string GetCurWorkSheetName() = 0;
  virtual void GetCurWorkSheetMaxRowAndColumn(int32_t& Row, int32_t& Column) = 0;
  // Row starts a new printed page.
  virtual void AddPageBreak(int32_t Row, int32_t Column) = 0;
  // The picture with its top left corner at the cell.
  virtual void EmbedFile(const std::string& FileName, int32_t Row, int32_t Column) = 0;
  // Autofits the rows of every visible sheet, activates the first visible
  // sheet and writes the workbook as ".xls".
  virtual void Save() = 0;
  virtual void Close(bool Flag) = 0;
  virtual void SetPrintNumberOfHorizontalPages(int32_t Count) = 0;
  virtual void SetPrintNumberOfVerticalPages(int32_t Count) = 0;
};

// Opens workbooks; the caller frees what it gets.
class TExcelApplicationHandler : public TSBaseClass {
  KALO_CLASS(TExcelApplicationHandler, TSBaseClass)
 public:
  virtual TWorkBookHandler* OpenXLSFile(const std::string& Path) = 0;
};

// What a text becomes in a cell of number format Format.
enum class TCellKind { Formula, Date, Time, Number, String };
struct TCellSetting {
  TCellKind Kind = TCellKind::String;
  double Value = 0;  // Date, Time (TDateTime) and Number
  std::string Text;  // Formula and String
};
// A format containing D/Д or Y/Г, or M/М without H/Ч and S/С (any case).
bool IsDateFormat(const std::string& Format);
// A format containing H/Ч, M/М or S/С and neither D/Д nor Y/Г.
bool IsTimeFormat(const std::string& Format);
// "dd/mm/yyyy" and "hh:mm:ss" (the parts may be shorter); false when the
// text is not such a date or time.
bool DateStrToDateTime(const std::string& Text, double& Value);
bool TimeStrToDateTime(const std::string& Text, double& Value);
// Only digits, at most one "." or "," in all, at most two "+" or "-", at
// most one E or e, at least one digit.
bool LooksLikeNumber(const std::string& Text);
// The converting setter: a decimal number ("," or "." as the separator)
// becomes that number, anything else stays the text (document numbers such
// as "12-05-03" are never read as dates, and digits with a leading zero such
// as "0123456" or the room "0101" keep their zeros as a text).
TCellSetting ConvertCellText(const std::string& Text);
// The rules of SetCellValueEx: a trimmed text beginning "=" is a formula (the
// untrimmed text) when Formula is set, else a plain text; a date or time
// format reads a date or time and falls back to the converting setter; a
// text that looks like a number goes through the converting setter; anything
// else is a plain text.
TCellSetting ClassifyCellText(const std::string& Format, const std::string& Text,
                              bool Formula = true);
// The A1 name of a cell ("B12").
std::string CellName(int32_t Row, int32_t Column);
[[noreturn]] void RaiseSheetNotFound(const std::string& Name);
