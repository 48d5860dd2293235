/*
 * Prints exported markup as one job on a page printer. DoPrepareForImport lets the user choose the
 * printer and sets it up, ImportChar opens the job at the first text that is not empty, and
 * CloseImport ends it. InitPrinting therefore runs twice, before the job and inside it, and tells
 * the two apart by the printer's Printing state.
 */
#include "uiframework/forms/reports/printer_export.h"

#include <QPageLayout>
#include <QPrinter>

#include "core/bus/bus.h"
#include "lib/progress/static_text.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/printers.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/reports/select_printer.h"

tAPrinterExport::tAPrinterExport(TPrinter* Printer) : page_(Printer) {
  Kind = 1;
  InstallEventHandler(this, kEvExportUpdate,
                      TComEventHandler::Bind<&tAPrinterExport::hnd_Update>(this));
}

// Ends a job that CloseImport did not reach. After a normal export this is a second EndDoc, so
// page_ must accept one with no job running.
tAPrinterExport::~tAPrinterExport() { page_.EndDoc(); }

void tAPrinterExport::hnd_Update(TComEvent& event) {
  PassEvent(event);
  if (static_cast<TEvent_ExportUpdate*>(event.Data)->Cancel && page_.Printing()) page_.Abort();
}

bool tAPrinterExport::DoPrepareForImport(TObject* Object) {
  Complete = true;
  try {
    // EAbort here means no printer was chosen and refuses the export; other exceptions pass on to
    // the caller.
    SelectPrinter(Printer());
  } catch (const EAbort&) {
    return false;
  }
  if (!InitPrinting()) return false;
  Printer()->SetTitle(Object != nullptr ? GetImportName(Object) : std::string());
  StartTime = Now();
  return true;
}

std::string tAPrinterExport::GetInName() { return "на принтер " + Printer()->PrinterName(); }

bool tAPrinterExport::ImportChar(const std::string& Text) {
  if (Text.empty()) return true;
  if (!page_.Printing()) {
    page_.BeginDoc();
    if (!InitPrinting()) return false;
  }
  const bool printed = PrintStr(Text);
  // One failed piece leaves Complete false for the rest of the export, even if later pieces print.
  Complete = Complete && printed;
  return printed;
}

void tAPrinterExport::CloseImport(TObject*) {
  SetVisible(false);
  page_.EndDoc();
}

namespace {

// The configuration default Name as a small number (its first Size bytes);
// false when absent. The buffer takes any stored length.
bool SmallDefault(const char* Name, int Size, int& Value) {
  alignas(8) unsigned char buffer[1024] = {};
  if (!TryGetDefaults(Name, buffer)) return false;
  // Two-byte values are low byte first and signed: bytes 02 00 give 2, FF FF give -1.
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
  // Qt takes the orientation before painting starts, hence the call ahead of the job. Without the
  // default, the printer keeps its own orientation.
  if (SmallDefault("ОриентСтр", 1, value))
    Printer()->QtPrinter()->setPageOrientation(value != 0 ? QPageLayout::Portrait
                                                          : QPageLayout::Landscape);
  return true;
}
