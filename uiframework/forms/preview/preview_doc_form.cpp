#include "uiframework/forms/preview/preview_doc_form.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>

#include "core/text/strings.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/rtl/format.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/reports/select_printer.h"

KALO_WIDGET_CLASS(TPreviewDocForm);

namespace {

// The scales of the box, largest first.
std::vector<int32_t> ListScales(TComboBox* Box) {
  std::vector<int32_t> scales;
  TStrings* items = Box->Items();
  for (int i = 0; i < items->Count(); ++i)
    scales.push_back(TPreviewDocForm::ScaleOf(items->Get(i)));
  std::sort(scales.begin(), scales.end());
  return scales;
}

}  // namespace

TPreviewDocForm::TPreviewDocForm(TComponent* AOwner) : TFrame(AOwner) {
  LoadComponentFromResource(this, FormsModule(), kPreviewDocFormLayout);
  StatusBar1 = FindComponentOfClass<TStatusBar>(this, "StatusBar1");
  BtPrint = FindComponentOfClass<TSpeedButton>(this, "BtPrint");
  BtPrinterSettings = FindComponentOfClass<TSpeedButton>(this, "BtPrinterSettings");
  BtRTFExport = FindComponentOfClass<TSpeedButton>(this, "BtRTFExport");
  BtFirstPage = FindComponentOfClass<TSpeedButton>(this, "BtFirstPage");
  BtPrevPage = FindComponentOfClass<TSpeedButton>(this, "BtPrevPage");
  BtNextPage = FindComponentOfClass<TSpeedButton>(this, "BtNextPage");
  BtLastPage = FindComponentOfClass<TSpeedButton>(this, "BtLastPage");
  BtZoomOut = FindComponentOfClass<TSpeedButton>(this, "BtZoomOut");
  CbScale = FindComponentOfClass<TComboBox>(this, "CbScale");
  BtZoomIn = FindComponentOfClass<TSpeedButton>(this, "BtZoomIn");
  BtFitPage = FindComponentOfClass<TSpeedButton>(this, "BtFitPage");
  BtOnePage = FindComponentOfClass<TSpeedButton>(this, "BtOnePage");
  BtFewPages = FindComponentOfClass<TSpeedButton>(this, "BtFewPages");
  StatusBar1->SetSimplePanel(true);

  JvPreviewDoc1 = new TJvPreviewControl(this);
  JvPreviewDoc1->SetName("JvPreviewDoc1");
  JvPreviewDoc1->SetParent(this);
  JvPreviewDoc1->SetAlign(alClient);
  JvPreviewDoc1->SetColor(clGray);
  TJvPreviewPageOptions& o = JvPreviewDoc1->Options();
  o.DrawMargins = true;
  o.Rows = o.Cols = 1;
  o.ShadowOffset = 4;
  o.Scale = 17;
  JvPreviewDoc1->OnChange = [this] { PreviewChanged(); };

  BtPrinterSettings->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtPrinterSettingsClick>(this));
  BtPrint->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::tbPrintButton1Click>(this));
  BtZoomIn->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtZoomInClick>(this));
  BtZoomOut->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtZoomOutClick>(this));
  BtFitPage->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtFitPageClick>(this));
  BtOnePage->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtOnePageClick>(this));
  BtFewPages->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtFewPagesClick>(this));
  BtFirstPage->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtTopPageClick>(this));
  BtPrevPage->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtPrevPageClick>(this));
  BtNextPage->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtNextPageClick>(this));
  BtLastPage->SetOnClick(TNotifyEvent::Bind<&TPreviewDocForm::BtLastPageClick>(this));
  CbScale->SetOnExit(TNotifyEvent::Bind<&TPreviewDocForm::CbScaleExit>(this));
  CbScale->SetOnChange(TNotifyEvent::Bind<&TPreviewDocForm::CbScaleExit>(this));
  // The page width once, then that scale kept.
  JvPreviewDoc1->SetScaleMode(smPageWidth);
  JvPreviewDoc1->SetScaleMode(smScale);
}

TPreviewDocForm::~TPreviewDocForm() {
  if (JvPreviewDoc1 != nullptr) JvPreviewDoc1->OnChange = nullptr;
}

void TPreviewDocForm::SetAdapter(TAPreviewAdapter* Adapter) {
  adapter_.reset(Adapter);
  if (Adapter != nullptr) Adapter->Form = this;
}

void TPreviewDocForm::SetPrinter(TPrinter* Printer) {
  JvPreviewDoc1->DeviceInfo()->SetReferenceHandle(Printer != nullptr ? Printer->QtPrinter()
                                                                     : nullptr);
  if (adapter_ != nullptr) adapter_->Printer = Printer;
}

void TPreviewDocForm::ApplyParams(const tPreviewParams& Params) {
  if (!Params.ShowPrinterSettings) BtPrinterSettings->SetVisible(false);
  SetPrinter(Params.Printer);
}

void TPreviewDocForm::ApplyMode(tPreviewMode Mode) {
  if (Mode == pmFewPages)
    BtFewPagesClick(nullptr);
  else
    BtFitPageClick(nullptr);
}

int32_t TPreviewDocForm::ScaleOf(const std::string& Text) {
  const std::string word = ExtractWord(1, TrimSp(Text), TCharSet::Of(" %"));
  if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos)
    throw EError(Format(_SBadScale, Text.c_str()));
  return std::atoi(word.c_str());
}

void TPreviewDocForm::SetScale(int32_t Scale) {
  JvPreviewDoc1->Options().ScaleMode = smScale;
  JvPreviewDoc1->SetScale(Scale);
  JvPreviewDoc1->SetTopRow(JvPreviewDoc1->GetTopRow());
}

std::function<bool(TPrinter*)> TPreviewDocForm::SetupPrinterProc = [](TPrinter* Printer) {
  QPageSetupDialog dialog(Printer->QtPrinter());
  return dialog.exec() == QDialog::Accepted;
};

void TPreviewDocForm::BtPrinterSettingsClick(TObject*) {
  if (PrinterNames().empty()) throw ELog(EError(_SNoPrintersInstalled), 1);
  TPrinter* printer =
      adapter_ != nullptr && adapter_->Printer != nullptr ? adapter_->Printer : ::Printer();
  const QPageLayout::Orientation orientation = printer->QtPrinter()->pageLayout().orientation();
  try {
    if (!SetupPrinterProc(printer)) return;
    SetPrinter(printer);
    if (Rebuild) Rebuild();
  } catch (...) {
    printer->QtPrinter()->setPageOrientation(orientation);
    throw;
  }
}

void TPreviewDocForm::tbPrintButton1Click(TObject*) {
  TComponent* form = GetParentForm(this);
  TComponent* found =
      form != nullptr ? TryFindComponentByName(form, "Action_Print", true) : nullptr;
  if (auto* action = dynamic_cast<TBasicAction*>(found)) action->Execute();
}

void TPreviewDocForm::BtZoomInClick(TObject*) {
  const int32_t scale = ScaleOf(CbScale->Text());
  const std::vector<int32_t> list = ListScales(CbScale);
  int32_t next = scale + 1;
  if (scale >= list.back()) {
    next = scale + 100;
  } else if (scale >= list.front()) {
    next = *std::upper_bound(list.begin(), list.end(), scale);
  }
  SetScale(next);
}

void TPreviewDocForm::BtZoomOutClick(TObject*) {
  const int32_t scale = ScaleOf(CbScale->Text());
  const std::vector<int32_t> list = ListScales(CbScale);
  int32_t next = scale - 1;
  if (scale > list.back()) {
    next = scale - 100;
  } else if (scale > list.front()) {
    next = *(std::lower_bound(list.begin(), list.end(), scale) - 1);
  }
  SetScale(std::max(1, next));
}

void TPreviewDocForm::CbScaleExit(TObject*) {
  if (showingScale_) return;
  const int32_t scale = ScaleOf(CbScale->Text());
  if (fewPages_ && scale > JvPreviewDoc1->GetOptimalScale()) fewPages_ = false;
  if (!fewPages_) {
    JvPreviewDoc1->Options().Cols = JvPreviewDoc1->Options().Rows = 1;
  }
  SetScale(scale);
}

void TPreviewDocForm::BtFitPageClick(TObject*) {
  fewPages_ = false;
  JvPreviewDoc1->Options().Cols = JvPreviewDoc1->Options().Rows = 1;
  JvPreviewDoc1->SetScaleMode(smPageWidth);
  SetScale(JvPreviewDoc1->Options().Scale);
}

void TPreviewDocForm::BtOnePageClick(TObject*) {
  if (!fewPages_) return;
  fewPages_ = false;
  JvPreviewDoc1->SetScaleMode(smFullPage);
  SetScale(JvPreviewDoc1->Options().Scale);
}

void TPreviewDocForm::BtFewPagesClick(TObject*) {
  if (fewPages_) return;
  fewPages_ = true;
  JvPreviewDoc1->Options().Rows = 1;
  JvPreviewDoc1->Options().Cols = 2;
  JvPreviewDoc1->SetScaleMode(smAutoScale);
  JvPreviewDoc1->SetTopRow(JvPreviewDoc1->GetTopRow());
}

void TPreviewDocForm::PreviewChanged() {
  showingScale_ = true;
  CbScale->SetText(Format("%d %%", JvPreviewDoc1->Options().Scale));
  showingScale_ = false;
  const int32_t count = JvPreviewDoc1->GetPageCount();
  const int32_t first =
      count == 0 ? 0 : JvPreviewDoc1->GetTopRow() * JvPreviewDoc1->ColsShown() + 1;
  StatusBar1->SetSimpleText(Format(_SPageOf, first, count));
}
