#include "uiframework/forms/preview/preview_workbook.h"

#include <QPainter>
#include <QPrinter>

#include "core/exceptions/exceptions.h"
#include "lib/progress/progress.h"
#include "platform/rtl/format.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/printers.h"
#include "uiframework/forms/preview/open_file.h"
#include "uiframework/forms/reports/workbook_pages.h"

TSPreviewRenderXLS::~TSPreviewRenderXLS() { CloseXLSFile(Handle); }

void TSPreviewRenderXLS::DoAddPage(TObject*, int32_t Index, TCanvas* Canvas, const QRect&,
                                   const QRect&, bool& NeedMorePages) {
  if (Index == 0) ResetXLSFile(Handle);
  NeedMorePages = false;
  if (GetTotalPages(Handle) == 0) return;
  if (Progress != nullptr) {
    Progress->SetText(Format("%d / %d", Index + 1, GetTotalPages(Handle)));
    Progress->UpdateRatio(static_cast<float>(Index + 1) / GetTotalPages(Handle));
  }
  NeedMorePages = AddPreviewPage(Handle, PrintPreview->DeviceInfo()->LogPixelsX, Canvas->Painter());
}

void TXLSPreviewAdapter::PreparePreview(const std::string& Path, const tPreviewParams& Params) {
  WorkBook = Path;
  Form->ApplyParams(Params);
  Form->BtRTFExport->SetCaption("Открыть в Excel");
  Form->BtRTFExport->SetEnabled(true);
  Form->BtRTFExport->SetOnClick(TNotifyEvent::Bind<&TXLSPreviewAdapter::OpenInExcel>(this));
  if (!Params.AllowPrint) Form->BtPrint->SetVisible(false);
  if (renderer_ == nullptr) renderer_ = new TSPreviewRenderXLS(Form);
  CloseXLSFile(renderer_->Handle);
  renderer_->Handle = nullptr;
  if (OpenXLSFile(Path, &renderer_->Handle) != 0)
    throw EError("Не удалось открыть книгу Excel " + Path + ".");
  renderer_->PrintPreview = Form->JvPreviewDoc1;
  Form->Rebuild = [this] {
    // A window "Подождите" shows page / total when the pages take a while.
    Owned<tProgress> progress =
        CreateProgressWindowDef("Подождите", "Подготовка документа", false, 2000);
    renderer_->Progress = progress.get();
    struct Forget {
      TSPreviewRenderXLS* r;
      ~Forget() { r->Progress = nullptr; }
    } forget{renderer_};
    renderer_->CreatePreview(false);
  };
  Form->Rebuild();
  Form->ApplyMode(Params.Mode);
}

void TXLSPreviewAdapter::OpenInExcel(TObject*) { EditOrOpenFile(WorkBook, true, ""); }

void TXLSPreviewAdapter::PrintAll() {
  TPrinter* printer = Printer != nullptr ? Printer : ::Printer();
  ResetXLSFile(renderer_->Handle);
  // Workbooks print on both sides of the sheet, turned on the long edge.
  printer->QtPrinter()->setDuplex(QPrinter::DuplexLongSide);
  Owned<tProgress> progress =
      CreateProgressWindowDef("Подождите", "Подготовка документа", false, 2000);
  const int32_t total = GetTotalPages(renderer_->Handle);
  printer->BeginDoc();
  try {
    const double dpi = printer->QtPrinter()->resolution();
    for (int32_t page = 1;; ++page) {
      if (progress != nullptr) {
        progress->SetText(Format("%d / %d", page, total));
        progress->UpdateRatio(static_cast<float>(page) / std::max(1, total));
      }
      if (!AddPreviewPage(renderer_->Handle, dpi, printer->Canvas()->Painter())) break;
      printer->NewPage();
    }
    printer->EndDoc();
  } catch (...) {
    if (printer->Printing()) printer->Abort();
    throw;
  }
}
