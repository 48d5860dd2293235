#include "uiframework/forms/preview/preview_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "lib/markup/print_parser.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/dialogs.h"
#include "uiframework/forms/reports/export_rtf.h"

void tExtCanvasRender::GetResolution(int32_t& X, int32_t& Y) {
  X = device_->LogPixelsX;
  Y = device_->LogPixelsY;
}

void tExtCanvasRender::GetPixSize(int32_t& Width, int32_t& Height) {
  Width = device_->PageWidth;
  Height = device_->PageHeight;
}

void tExtCanvasRender::GetSize(int32_t& Width, int32_t& Height) {
  Width = static_cast<int32_t>(device_->PageWidth * 25.4 / std::max(1, device_->LogPixelsX));
  Height = static_cast<int32_t>(device_->PageHeight * 25.4 / std::max(1, device_->LogPixelsY));
}

void tExtCanvasRender::TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) {
  if (fontInfo_ == nullptr || Text.size() < 2 || font_.Orientation != 0 ||
      fontInfo_->Has(styScalable)) {
    tCanvasRender::TextOut(X, Y, Text, Scale);
    return;
  }
  const QFontMetricsF metrics(qfont_, GetDevice());
  const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
  if (advance <= 0 || metrics.horizontalAdvance(QLatin1Char('i')) != advance) {
    tCanvasRender::TextOut(X, Y, Text, Scale);
    return;
  }
  QFont font = qfont_;
  font.setLetterSpacing(QFont::AbsoluteSpacing, Scale * fontInfo_->GetCharSizeX() - advance);
  double baseline = Y;
  if (fontInfo_->Has(styUpLine)) baseline -= 0.75 * metrics.ascent();
  QPainter& painter = GetHandle();
  painter.save();
  painter.setFont(font);
  painter.setPen(ToQColor(ColorToRGB(font_.Color)));
  painter.drawText(QPointF(X, baseline), OemToQString(Text));
  painter.restore();
}

TSPreviewRenderStrings::TSPreviewRenderStrings(TComponent* AOwner)
    : TJvCustomPreviewRenderer(AOwner) {}

TSPreviewRenderStrings::~TSPreviewRenderStrings() = default;

void TSPreviewRenderStrings::Restart() {
  parser_.reset();
  rest_.clear();
  next_ = 0;
  finished_ = Strings.empty();
}

void TSPreviewRenderStrings::hnd_Orientation(TObject*, TPrinterOrientation Orientation) {
  TJvDeviceInfo* device = PrintPreview->DeviceInfo();
  if (device->Orientation == Orientation) return;
  // The printer turns its paper and the device reads it again; without a
  // printer the default device turns.
  if (QPrinter* printer = device->ReferenceHandle) {
    printer->setPageOrientation(Orientation == poLandscape ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
    device->SetReferenceHandle(printer);
    device->Orientation = Orientation;
  } else {
    device->SetOrientation(Orientation);
    device->DefaultDeviceInfo();
  }
  orientationChanged_ = true;
}

namespace {
// About how much text one call of the interpreter gets.
constexpr size_t kRun = 4096;
}  // namespace

void TSPreviewRenderStrings::DoAddPage(TObject*, int32_t, TCanvas* Canvas, const QRect&,
                                       const QRect&, bool& NeedMorePages) {
  NeedMorePages = false;
  if (finished_) return;
  auto* render = new tExtCanvasRender(Canvas, PrintPreview->DeviceInfo());
  render->OnChangeOrientation =
      tChangeOrientationEvent::Bind<&TSPreviewRenderStrings::hnd_Orientation>(this);
  if (parser_ == nullptr)
    parser_ = MakeOwned<TPrintParser>(render);
  else
    parser_->SetRender(render);
  drawn_ = false;
  orientationChanged_ = false;
  bool full = false;
  while (!full) {
    if (rest_.empty()) {
      if (next_ >= Strings.size()) break;
      // Lines go to the interpreter in runs, not one call a line.
      while (next_ < Strings.size() && rest_.size() < kRun) {
        rest_ += Strings[next_];
        if (++next_ < Strings.size()) rest_ += "\r\n";
      }
    }
    const std::string before = rest_;
    full = !parser_->Print(rest_);
    // A turn of the paper before anything was drawn makes the page again
    // in the new orientation.
    if (orientationChanged_ && !drawn_) {
      rest_ = before;
      throw ENeedRetryPage();
    }
    drawn_ = drawn_ || rest_.size() != before.size();
  }
  // What is left after a page end that holds line ends only (the form feed
  // that closes a report and its CR LF) would make an empty page.
  finished_ = TPrintParser::OnlyLineEnds(rest_) &&
              std::all_of(Strings.begin() + static_cast<std::ptrdiff_t>(next_), Strings.end(),
                          &TPrintParser::OnlyLineEnds);
  NeedMorePages = !finished_;
}

void TTxtPreviewAdapter::PreparePreview(const std::vector<std::string>& Lines,
                                        const tPreviewParams& Params) {
  Form->ApplyParams(Params);
  if (Params.DisableRTFExport) Form->BtRTFExport->SetEnabled(false);
  if (!Params.AllowPrint) {
    Form->BtPrint->SetVisible(false);
    Form->BtRTFExport->SetVisible(false);
  }
  Form->BtRTFExport->SetOnClick(TNotifyEvent::Bind<&TTxtPreviewAdapter::BtRTFExportClick>(this));
  if (renderer_ == nullptr) renderer_ = new TSPreviewRenderStrings(Form);
  renderer_->Strings = Lines;
  renderer_->Restart();
  renderer_->PrintPreview = Form->JvPreviewDoc1;
  Form->Rebuild = [this] {
    renderer_->Restart();
    Form->JvPreviewDoc1->Clear();
    if (!renderer_->Strings.empty()) renderer_->CreatePreview(false);
  };
  Form->Rebuild();
  Form->ApplyMode(Params.Mode);
}

const std::vector<std::string>& TTxtPreviewAdapter::GetStrings() const {
  static const std::vector<std::string> none;
  return renderer_ != nullptr ? renderer_->Strings : none;
}

void TTxtPreviewAdapter::BtRTFExportClick(TObject*) {
  TSaveDialog dialog;
  dialog.SetTitle("Экспорт в RTF ...");
  dialog.SetFilter("*.RTF|*.RTF");
  dialog.SetDefaultExt("RTF");
  if (dialog.Execute()) ExportToRTF(dialog.FileName());
}

void TTxtPreviewAdapter::ExportToRTF(const std::string& FileName) {
  if (!Rtf.empty()) {
    TFileStream file(FileName, fmCreate);
    file.Write(Rtf.data(), static_cast<int32_t>(Rtf.size()));
    file.Close();
    return;
  }
  TMemoryStream text;
  const std::vector<std::string>& lines = GetStrings();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = i + 1 < lines.size() ? lines[i] + "\r\n" : lines[i];
    text.Write(line.data(), static_cast<int32_t>(line.size()));
  }
  text.Seek(0, soBeginning);
  ::ExportToRTF(text, FileName);
}
