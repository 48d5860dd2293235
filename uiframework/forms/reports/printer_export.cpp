#include "uiframework/forms/reports/printer_export.h"

#include <QPageLayout>
#include <QPrinter>

#include "core/bus/bus.h"
#include "lib/markup/print_parser.h"
#include "lib/progress/static_text.h"
#include "lib/render/canvas_render.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/printers.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/reports/select_printer.h"

tAPrinterExport::tAPrinterExport(TPrinter* Printer)
    : printer_(Printer != nullptr ? Printer : ::Printer()) {
  Kind = 1;
  InstallEventHandler(this, kEvExportUpdate,
                      TComEventHandler::Bind<&tAPrinterExport::hnd_Update>(this));
}

tAPrinterExport::~tAPrinterExport() { EndPrinting(); }

void tAPrinterExport::hnd_Update(TComEvent& event) {
  PassEvent(event);
  if (static_cast<TEvent_ExportUpdate*>(event.Data)->Cancel && printer_->Printing()) {
    parser_.reset();
    printer_->Abort();
  }
}

bool tAPrinterExport::DoPrepareForImport(TObject* Object) {
  Complete = true;
  try {
    SelectPrinter(printer_);
  } catch (const EAbort&) {
    return false;
  }
  if (!InitPrinting()) return false;
  printer_->SetTitle(Object != nullptr ? GetImportName(Object) : std::string());
  StartTime = Now();
  return true;
}

std::string tAPrinterExport::GetInName() { return "на принтер " + printer_->PrinterName(); }

bool tAPrinterExport::PrintStr(const std::string& Text) {
  const bool printed = parser_->PrintPages(Text, [this] {
    if (!printer_->Printing()) return false;  // aborted
    printer_->NewPage();
    return true;
  });
  return printed && printer_->Printing();
}

bool tAPrinterExport::ImportChar(const std::string& Text) {
  if (Text.empty()) return true;
  if (!printer_->Printing()) {
    printer_->BeginDoc();
    parser_ = MakeOwned<TPrintParser>(new tPrinterCanvasRender(printer_));
    if (!InitPrinting()) return false;
  }
  const bool printed = PrintStr(Text);
  Complete = Complete && printed;
  return printed;
}

void tAPrinterExport::EndPrinting() {
  if (printer_->Printing()) printer_->EndDoc();
  parser_.reset();
}

void tAPrinterExport::CloseImport(TObject*) {
  SetVisible(false);
  EndPrinting();
}

namespace {

// The configuration default Name as a small number (its first Size bytes);
// false when absent. The buffer takes any stored length.
bool SmallDefault(const char* Name, int Size, int& Value) {
  alignas(8) unsigned char buffer[1024] = {};
  if (!TryGetDefaults(Name, buffer)) return false;
  Value = Size == 1 ? buffer[0] : static_cast<int16_t>(buffer[0] | (buffer[1] << 8));
  return true;
}

}  // namespace

bool tLazerPrinterExport::InitPrinting() {
  if (!tAPrinterExport::InitPrinting()) return false;
  int value = 0;
  if (Printer()->Printing()) {
    // The seventh letter of the name is the Latin C.
    return PrintStr(Format("#ALI%d#", SmallDefault("ОриентCПП", 2, value) ? value : 1));
  }
  if (SmallDefault("ОриентСтр", 1, value))
    Printer()->QtPrinter()->setPageOrientation(value != 0 ? QPageLayout::Portrait
                                                          : QPageLayout::Landscape);
  return true;
}
