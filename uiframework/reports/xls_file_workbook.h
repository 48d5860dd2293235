// Workbooks as ".xls" files, served by the office suite: a small Python
// program (resources/kalo-tarqcommon/RCDATA/XLSWORKBOOK.py, run by the
// system's Python 3 with its office bindings) starts a headless office suite
// with a private profile, opens the workbook and answers the operations of
// TWorkBookHandler over a channel, one line a request (the helper's head
// comment lays the protocol out). Nothing passes through a shell: the
// programs start from argument vectors.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "uiframework/reports/xls_workbook.h"

// The Python 3 that has the office suite's bindings (Debian's python3-uno).
inline constexpr char kOfficePython[] = "/usr/bin/python3";
inline constexpr char _SOfficeNotStarted[] =
    "Не удалось запустить программу работы с книгами Excel: %s";

class TFileWorkBookHandler : public TWorkBookHandler {
  KALO_CLASS(TFileWorkBookHandler, TWorkBookHandler)
 public:
  // Opens Path (code page 1251); the first sheet is current. Raises
  // EExcelError when the helper cannot start or the file is no workbook.
  // Script replaces the embedded helper (a test's stand-in); every answer
  // that lacks a field or holds a bad count raises EExcelError.
  explicit TFileWorkBookHandler(const std::string& Path, const std::string& Script = {});
  // Closes the workbook if still open and waits for the helper to end.
  ~TFileWorkBookHandler() override;
  TFileWorkBookHandler(const TFileWorkBookHandler&) = delete;
  TFileWorkBookHandler& operator=(const TFileWorkBookHandler&) = delete;

  void SetCurrentSheetByName(const std::string& Name) override;
  void DeleteRows(int32_t First, int32_t Last) override;
  void CopyRowsTo(int32_t First, int32_t Last, int32_t Target) override;
  void SetCellValueEx(int32_t Row, int32_t Column, const std::string& Text, bool Formula) override;
  std::string GetCellValue(int32_t Row, int32_t Column) override;
  TRangeInfo GetRange(int32_t Row, int32_t ColumnCount) override;
  std::string GetCurWorkSheetName() override;
  void GetCurWorkSheetMaxRowAndColumn(int32_t& Row, int32_t& Column) override;
  void AddPageBreak(int32_t Row, int32_t Column) override;
  void EmbedFile(const std::string& FileName, int32_t Row, int32_t Column) override;
  void Save() override;
  void Close(bool Flag) override;
  void SetPrintNumberOfHorizontalPages(int32_t Count) override;
  void SetPrintNumberOfVerticalPages(int32_t Count) override;

 private:
  // Sends one request (1251 fields) and answers the fields of "OK"; an
  // "ERR" raises EExcelError with its text.
  std::vector<std::string> Ask(const std::vector<std::string>& Request);
  std::string ReadLine();
  void Stop();

  pid_t pid_ = -1;
  int channel_ = -1;
  std::string buffer_;
  std::string profile_;
  bool open_ = false;
};

class TExcelFileApplicationHandler : public TExcelApplicationHandler {
  KALO_CLASS(TExcelFileApplicationHandler, TExcelApplicationHandler)
 public:
  TWorkBookHandler* OpenXLSFile(const std::string& Path) override {
    return new TFileWorkBookHandler(Path);
  }
};

// The helper program's text (the embedded resource).
std::string OfficeWorkbookScript();
// A new empty folder for an office suite's private profile, under the local
// TEMP folder; the caller removes it (RemoveDirTree).
std::string NewOfficeProfile();
