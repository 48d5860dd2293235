/*
 * Runs a print job as a small state machine around a QPrinter and a canvas that paints on it.
 * BeginDoc applies the output settings, attaches the canvas and only then sets printing_; NewPage
 * and EndDoc demand that state, and EndDoc or Abort leaves it. Printer() hands out one shared
 * instance, kept in gPrinter.
 */
#include "platform/widgets/printers.h"

#include <QPainter>
#include <QPrinter>

#include "platform/rtl/format.h"
#include "platform/widgets/qt_text.h"

namespace {
TPrinter* gPrinter = nullptr;
}

TPrinter::TPrinter()
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      canvas_(MakeOwned<TCanvas>()) {}

TPrinter::~TPrinter() {
  canvas_->Release();
  // A TPrinter created apart from Printer() must not make the shared one forgotten.
  if (gPrinter == this) gPrinter = nullptr;
}

void TPrinter::SetFileName(const std::string& Value) {
  if (printing_) throw EPrinter("Нельзя сменить вывод во время печати");
  fileName_ = Value;
}

std::string TPrinter::PrinterName() const { return FromQString(printer_->printerName()); }

void TPrinter::SetPrinterName(const std::string& Value) {
  if (printing_) throw EPrinter("Нельзя сменить принтер во время печати");
  printer_->setPrinterName(ToQString(Value));
}

void TPrinter::BeginDoc() {
  if (printing_) throw EPrinter("Печать уже идёт");
  if (fileName_.empty()) {
    printer_->setOutputFormat(QPrinter::NativeFormat);
  } else {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(ToQString(fileName_));
  }
  // The format, file name and title are set before the canvas is attached, because attaching
  // starts the painting and Qt does not accept such changes after that.
  printer_->setDocName(ToQString(title_));
  canvas_->SetDevice(printer_.get());
  // Qt only warns when the printer or the file cannot be opened, and every
  // page drawn afterwards is lost: the user has to hear why nothing prints.
  if (!canvas_->Painter().isActive()) {
    // Detaching leaves the object idle, so BeginDoc can be called again with another file or
    // printer.
    canvas_->SetDevice(nullptr);
    throw EPrinter(CannotBeginPrintingText(*printer_));
  }
  printing_ = true;
  pageNumber_ = 1;
}

void TPrinter::NewPage() {
  if (!printing_) throw EPrinter("Печать не начата");
  printer_->newPage();
  ++pageNumber_;
}

void TPrinter::EndDoc() {
  if (!printing_) throw EPrinter("Печать не начата");
  canvas_->SetDevice(nullptr);  // ends the painting: the document is written
  printing_ = false;
}

void TPrinter::Abort() {
  // Unlike EndDoc this is silent when nothing is printing, so cleanup code may call it at any
  // time.
  if (!printing_) return;
  // Must come before the detach, which would otherwise finish the document normally.
  printer_->abort();
  canvas_->SetDevice(nullptr);
  printing_ = false;
}

int32_t TPrinter::PageWidth() const {
  // At 600 dots per inch a printable width of 200 mm gives about 4724.
  return printer_->pageLayout().paintRectPixels(printer_->resolution()).width();
}

int32_t TPrinter::PageHeight() const {
  return printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
}

std::string CannotBeginPrintingText(const QPrinter& Printer) {
  const std::string file = FromQString(Printer.outputFileName());
  const std::string name = FromQString(Printer.printerName());
  if (Printer.outputFormat() == QPrinter::PdfFormat && !file.empty())
    return Format(_SCannotPrintToFile, file.c_str());
  if (name.empty()) return _SNoPrinterToPrint;
  return Format(_SCannotOpenPrinter, name.c_str());
}

TPrinter* Printer() {
  if (gPrinter == nullptr) gPrinter = new TPrinter;
  return gPrinter;
}

void FreePrinter() {
  TPrinter* printer = gPrinter;
  FreeObject(printer);  // the destructor forgets it
}
