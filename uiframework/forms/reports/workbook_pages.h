// The pages of a workbook for the preview: the workbook converted to PDF by
// the office suite (uiframework/reports/workbook_documents.h), its pages
// drawn by poppler. A document handle stays valid until CloseXLSFile.
#pragma once

#include <cstdint>
#include <string>

class QPainter;
struct TXLSDocument;

// Opens Path (1251): 0 and *Handle, else non-zero (the office suite's
// missing binding raises its initialisation error on the first call).
int OpenXLSFile(const std::string& Path, TXLSDocument** Handle);
// Draws the current page at Dpi dots per inch with its top left corner at
// the painter's origin and moves to the next; true while another follows.
bool AddPreviewPage(TXLSDocument* Handle, double Dpi, QPainter& Painter);
int32_t GetTotalPages(TXLSDocument* Handle);
// Back to the first page.
void ResetXLSFile(TXLSDocument* Handle);
// Closes the document and deletes its PDF.
void CloseXLSFile(TXLSDocument* Handle);
