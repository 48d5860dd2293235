#include "uiframework/forms/reports/workbook_pages.h"

#include <poppler-qt6.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/os/codepage.h"
#include "uiframework/reports/workbook_documents.h"

struct TXLSDocument {
  std::string Pdf;
  std::unique_ptr<Poppler::Document> Document;
  int32_t Current = 0;
};

int OpenXLSFile(const std::string& Path, TXLSDocument** Handle) {
  *Handle = nullptr;
  auto doc = std::make_unique<TXLSDocument>();
  doc->Pdf = GetTempFileName(GetLocalDir("TEMP"), "xls");
  if (ConvertXSLToPDF(Path, doc->Pdf, false, false) != 0) {
    SDeleteFile(doc->Pdf);
    return 1;
  }
  doc->Document = Poppler::Document::load(QString::fromStdString(os::Cp1251ToUtf8(doc->Pdf)));
  if (doc->Document == nullptr || doc->Document->isLocked()) {
    SDeleteFile(doc->Pdf);
    return 1;
  }
  doc->Document->setRenderHint(Poppler::Document::Antialiasing, true);
  doc->Document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  *Handle = doc.release();
  return 0;
}

bool AddPreviewPage(TXLSDocument* Handle, double Dpi, QPainter& Painter) {
  const int32_t total = GetTotalPages(Handle);
  if (Handle->Current < total) {
    std::unique_ptr<Poppler::Page> page = Handle->Document->page(Handle->Current);
    // Drawn from twice the resolution (at most 600 dots per inch, so a
    // printer's page stays a sane picture), so that letters keep their shape
    // when the page is scaled.
    if (page != nullptr) {
      const double render = std::min(2 * Dpi, 600.0);
      const QImage image = page->renderToImage(render, render);
      const double k = Dpi / render;
      Painter.drawImage(QRectF(0, 0, image.width() * k, image.height() * k), image);
    }
    ++Handle->Current;
  }
  return Handle->Current < total;
}

int32_t GetTotalPages(TXLSDocument* Handle) {
  return Handle != nullptr && Handle->Document != nullptr ? Handle->Document->numPages() : 0;
}

void ResetXLSFile(TXLSDocument* Handle) {
  if (Handle != nullptr) Handle->Current = 0;
}

void CloseXLSFile(TXLSDocument* Handle) {
  if (Handle == nullptr) return;
  Handle->Document.reset();
  SDeleteFile(Handle->Pdf);
  delete Handle;
}
