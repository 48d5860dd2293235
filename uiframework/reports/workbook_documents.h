// Workbooks as documents: a workbook converted to PDF by the office suite
// (started from an argument vector with a private profile, never through a
// shell). Drawing the pages of a workbook for the preview is the widgets
// library's (uiframework/forms/reports/workbook_pages.h), over this PDF.
#pragma once

#include <string>

inline constexpr char _SXlsUtilsInitError[] = "Ошибка инициализации библиотеки xlslibutils.dll!";

// The office suite's program, looked up in PATH (a test may name another).
extern std::string OfficeProgram;

// Finds the office suite once. When it is missing the first call raises
// EError _SXlsUtilsInitError; the binding then counts as made and later
// conversions do nothing (the caller then reports the missing result).
void InitXLSUtilsInterface();
// Forgets the binding (the next call looks again).
void DestroyXLSUtilsInterface();

// Converts the document Source (1251 path) by the office suite into
// Target in Format (its --convert-to argument, "pdf" or "txt:..."),
// replacing Target in one step. 0 on success, else a non-zero number (no
// Target is written then; a missing suite as InitXLSUtilsInterface says).
int ConvertWithOffice(const std::string& Source, const std::string& Format,
                      const std::string& Target);
// Converts Workbook (1251 path) into Pdf, replacing it in one step; the
// flags are kept for the callers and not used. 0 on success, else a
// non-zero number (no Pdf is written then).
int ConvertXSLToPDF(const std::string& Workbook, const std::string& Pdf, bool Flag1, bool Flag2);

// The file URL of a 1251 path, as the office suite takes its profile.
std::string FileUrlOf(const std::string& Path);
