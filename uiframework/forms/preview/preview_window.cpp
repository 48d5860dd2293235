#include "uiframework/forms/preview/preview_window.h"

#include <algorithm>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/classes/actions.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/widgets/printers.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/preview/preview_text.h"
#include "uiframework/forms/preview/preview_workbook.h"
#include "uiframework/forms/reports/export_rtf.h"
#include "uiframework/forms/reports/select_printer.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/shell/temp_file_deleter.h"

namespace {

tPreviewParams ResultParams() {
  tPreviewParams params;
  params.Caption = "Просмотр";
  params.ShowPrinterSettings = true;
  params.AllowPrint = true;
  return params;
}

std::string UpperExt(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return ext;
}

void ShowResult(const std::string& FileName, bool GraphicPreview, TObject*) {
  const std::string ext = UpperExt(FileName);
  const std::string failure = Format(_SCannotShowResult, "rtf");
  if (ext == "RPT") {
    if (!GraphicPreview) {
      PreviewText(ReadPrintLines(FileName), FileName);
      return;
    }
    const std::string rtf = GetTempFileName(GetLocalDir("TEMP"), "rpt") + ".rtf";
    ExportToRTF(FileName, rtf);
    AddTempFileToDeleteOnExit(rtf);
    EditOrOpenFile(rtf, true, failure);
  } else if (ext == "PDF") {
    EditOrOpenFile(FileName, false,
                   "Не удалось открыть на просмотр результат выполнения данной формы. Проверьте "
                   "работоспособность приложения Acrobat Reader, которое необходимо для просмотра "
                   "файлов *.pdf.");
  } else if (ext == "XLS") {
    if (GraphicPreview)
      EditOrOpenFile(FileName, true, Format(_SCannotShowResult, "xls"));
    else
      PreviewXLS(FileName, FileName);
  } else {
    EditOrOpenFile(FileName, true, failure);
  }
}

}  // namespace

// The application owns the window until it is closed (then it frees
// itself), so none outlives the program.
TPreviewWindow::TPreviewWindow(const std::string& Caption) : TForm(Application()) {
  SetCaption(Caption);
  SetWidth(800);
  SetHeight(600);
  Frame = new TPreviewDocForm(this);
  Frame->SetParent(this);
  Frame->SetAlign(alClient);
  SetOnClose(TCloseEvent::Bind<&TPreviewWindow::hnd_Close>(this));
  auto* print = new TBasicAction(this);
  print->SetName("Action_Print");
  print->SetOnExecute(TNotifyEvent::Bind<&TPreviewWindow::hnd_Print>(this));
}

void TPreviewWindow::hnd_Print(TObject*) {
  TAPreviewAdapter* adapter = Frame->Adapter();
  TPrinter* printer =
      adapter != nullptr && adapter->Printer != nullptr ? adapter->Printer : Printer();
  // A system printer or a PDF file, as the user chooses, a workbook's pages
  // too.
  try {
    SelectPrinter(printer);
  } catch (const EAbort&) {
    return;
  }
  if (auto* workbook = dynamic_cast<TXLSPreviewAdapter*>(adapter)) {
    workbook->PrintAll();
    return;
  }
  const TJvDeviceInfo& device = *Frame->JvPreviewDoc1->DeviceInfo();
  TJvPrinterOfPrinter target(printer, device.LogPixelsX, device.LogPixelsY);
  Frame->JvPreviewDoc1->PrintRange(&target, 0, Frame->JvPreviewDoc1->GetPageCount() - 1, 1, true);
}

namespace {
// Shown, and on the current desktop when the program has desktops.
TPreviewWindow* Shown(Owned<TPreviewWindow> Window) {
  Window->Show();
  TDesktopsContainer* container = nullptr;
  if (TryGetDesktopsContainer(container)) PlaceOnCurrentDesktop(Window.get());
  return Window.release();
}
}  // namespace

TPreviewWindow* PreviewXLS(const std::string& WorkBook, const std::string& Caption) {
  Owned<TPreviewWindow> window = MakeOwned<TPreviewWindow>(Caption);
  auto* adapter = new TXLSPreviewAdapter;
  window->Frame->SetAdapter(adapter);
  adapter->PreparePreview(WorkBook, ResultParams());
  return Shown(std::move(window));
}

TPreviewWindow* PreviewText(const std::vector<std::string>& Lines, const std::string& Caption) {
  Owned<TPreviewWindow> window = MakeOwned<TPreviewWindow>(Caption);
  auto* adapter = new TTxtPreviewAdapter;
  window->Frame->SetAdapter(adapter);
  adapter->PreparePreview(Lines, ResultParams());
  return Shown(std::move(window));
}

std::vector<std::string> ReadPrintLines(const std::string& FileName) {
  std::string bytes;
  CheckFileExists(FileName);
  os::ReadWholeFile(*os::CurrentFileSystem(), FileName, &bytes);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

void InstallReportPreview(bool Install) { ShowReportResultProc = Install ? &ShowResult : nullptr; }
