/*
 * Turns the bytes of a binary field into a picture on a scrollable canvas and lets a toolbar and
 * the keyboard drive it. A data change on the link runs LoadPicture, which reads the bytes, splits
 * them into pages and takes the image of the present page. ImageChanged then fits the zoom, sizes
 * the canvas and sends kEvImageChanged. The toolbar listens for that event to refresh its page
 * controls and actions, and its commands call back into the view. Turning a page goes through
 * LoadPicture again, with keepStream_ set so that the field is not read.
 */
#include "uiframework/forms/input/image_view.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/tb_spin_item.h"
#include "uiframework/forms/data_links.h"
#include "uiframework/forms/input/picture_pages.h"
#include "uiframework/input/blob_content.h"
#include "uiframework/input/record_control.h"
#include "uiframework/reports/export_targets.h"

namespace {

// Zooming multiplies or divides by this factor, so a step in and a step out cancel: 100, 120, 100
// percent.
constexpr double kZoomStep = 1.2;
constexpr int kLineStep = 20;

// Paints the part of the picture that is exposed, at the view's zoom, so
// that a large zoom never makes a bitmap of the zoomed size.
class TZoomedCanvas : public QWidget {
 public:
  // Borrowed: it points at the view's own image_ member, so a new page needs only a repaint, not a
  // new pointer.
  const QImage* Image = nullptr;
  double Scale = 1;

 protected:
  void paintEvent(QPaintEvent* Event) override {
    if (Image == nullptr || Image->isNull() || Scale <= 0) return;
    QPainter painter(this);
    const QRectF target = Event->rect();
    // Widget coordinates divided by the scale give picture coordinates: at Scale 2 an exposed
    // strip from 100 to 300 is drawn from picture columns 50 to 150.
    const QRectF source(target.x() / Scale, target.y() / Scale, target.width() / Scale,
                        target.height() / Scale);
    // Smoothing is asked for only when shrinking; at 100 percent and above the picture's pixels
    // keep their hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, Scale < 1);
    painter.drawImage(target, *Image, source.intersected(QRectF(Image->rect())));
  }
};

// The toolbar's stored frame: its actions, bar and menu items.
constexpr char kImageToolBar[] = "{F20887E6-75F3-428B-849E-25FCFAA3A7A7}";

// The command is the action's name without its first seven characters. The name must have at least
// seven, since substr throws when the start lies past the end.
std::string CommandOf(TCustomAction* Action) { return Action->Name().substr(7); }

}  // namespace

// ---- the view ----------------------------------------------------------------

TDBInputImage::TDBInputImage(TComponent* AOwner) : TWinControl(AOwner, new QScrollArea) {
  area_ = WidgetAs<QScrollArea>();
  auto* canvas = new TZoomedCanvas;
  canvas->Image = &image_;
  canvas_ = canvas;
  // The scroll area takes ownership of the canvas, so the view never deletes it.
  area_->setWidget(canvas_);
  area_->setAlignment(Qt::AlignCenter);
  area_->horizontalScrollBar()->setSingleStep(kLineStep);
  area_->verticalScrollBar()->setSingleStep(kLineStep);
  area_->setFocusPolicy(Qt::StrongFocus);
  SetTabStop(true);
  link_ = MakeOwned<TFieldDataLink>();
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TDBInputImage::DataChange>(this));
  InstallEventHandler(this, kEvControlKeyDown,
                      TComEventHandler::Bind<&TDBInputImage::hnd_KeyDown>(this));
}

TDBInputImage::~TDBInputImage() {
  // The callback is unhooked before the source is let go, so that no data change can run
  // LoadPicture on a view that is being destroyed.
  link_->SetOnDataChange({});
  link_->SetDataSource(nullptr);
  canvas_ = nullptr;
}

void TDBInputImage::WndProc(TMessage& Message) {
  // The link is cast to TDataLink* before it becomes a number, so that a receiver turning the
  // number back into a TDataLink* gets the right address.
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TWinControl::WndProc(Message);
}

void TDBInputImage::DataChange(TObject*) {
  // A browser refreshing at idle time moves through the records; the
  // picture follows once the record settles.
  if (TDataSet* ds = link_->DataSet()) {
    const Variant refreshing = ds->get_Attr(kIdleRefreshingAttr);
    // The old picture stays on view meanwhile, and the field's bytes are not read for records that
    // are only passed through.
    if (!refreshing.IsNull() && refreshing.ToBoolean()) return;
  }
  LoadPicture();
}

void TDBInputImage::LoadPicture() {
  // keepStream_ holds for one call: GoToPage sets it to reuse the bytes and pages, and it is
  // dropped below so that the next data change reads the field anew and starts at the first page.
  if (!keepStream_) {
    bytes_ = ReadBlobBytes(link_->Field());
    pages_ = std::make_unique<TPicturePages>(bytes_);
    count_ = 1;
    index_ = 0;
  }
  keepStream_ = false;
  image_ = QImage();
  // With no pages the image stays null, which is how the view knows that it is empty; count_ is
  // then still 1 after a fresh read.
  if (pages_ != nullptr && pages_->Count() > 0) {
    count_ = pages_->Count();
    image_ = pages_->Page(index_);
  }
  ImageChanged(!image_.isNull());
}

void TDBInputImage::ImageChanged(bool Loaded) {
  // The order matters: ShowZoomed sizes the canvas from the zoom that ApplyAutoZoom sets, and
  // listeners are told last so that they see the finished state. The event's data points at a
  // local, valid only during the send.
  ApplyAutoZoom();
  ShowZoomed();
  bool loaded = Loaded;
  SendEvent(this, kEvImageChanged, &loaded);
}

void TDBInputImage::GoToPage(int Index) {
  // Indexes start at 0, so a picture of three pages accepts 0 to 2.
  if (Index < 0 || Index == index_ || Index >= count_ || count_ < 2) return;
  index_ = Index;
  keepStream_ = true;
  LoadPicture();
}

void TDBInputImage::ApplyAutoZoom() {
  if (image_.isNull() || image_.width() == 0 || image_.height() == 0) return;
  if (autoZoom_ == azManual) return;
  // This is the viewport's size as if no scroll bars were shown, so the fit does not depend on
  // whether bars are visible now.
  const QSize room = area_->maximumViewportSize();
  // The tighter side decides, and the result is never below 1 percent. A 1600 x 900 picture in 800
  // x 600 gives min(0.5, 0.67), so 50. A 400 x 300 one gives 200, which azFitNoEnlarge cuts to
  // 100.
  const double fit = std::max(1.0, 100.0 * std::min(double(room.width()) / image_.width(),
                                                    double(room.height()) / image_.height()));
  zoom_ = autoZoom_ == azFitNoEnlarge ? std::min(fit, 100.0) : fit;
}

void TDBInputImage::ShowZoomed() {
  auto* canvas = static_cast<TZoomedCanvas*>(canvas_);
  canvas->Scale = zoom_ / 100;
  if (image_.isNull()) {
    canvas->resize(0, 0);
  } else {
    // Each side keeps at least one pixel: 3 pixels at 10 percent would round to 0.
    canvas->resize(std::max(1, int(std::lround(image_.width() * canvas->Scale))),
                   std::max(1, int(std::lround(image_.height() * canvas->Scale))));
  }
  // Needed even when the size is unchanged, as when the next page has the same dimensions.
  canvas->update();
}

void TDBInputImage::BoundsChanged() {
  TWinControl::BoundsChanged();
  ApplyAutoZoom();
  ShowZoomed();
}

void TDBInputImage::SetZoom(double Value) {
  // The auto-zoom mode is left alone, so a caller that wants its value to survive the next resize
  // must switch to azManual first, as ZoomIn and ZoomOut do.
  zoom_ = std::clamp(Value, 0.01, kMaxImageZoom);
  ShowZoomed();
}

void TDBInputImage::SetAutoZoom(TImageAutoZoom Mode) {
  autoZoom_ = Mode;
  ApplyAutoZoom();
  ShowZoomed();
}

void TDBInputImage::ZoomIn() {
  if (image_.isNull() || zoom_ >= kMaxImageZoom) return;
  autoZoom_ = azManual;
  SetZoom(zoom_ * kZoomStep);
}

void TDBInputImage::ZoomOut() {
  if (image_.isNull()) return;
  // Stops once the shorter side is down to one pixel on screen: a 200 x 50 picture at 2 percent
  // shows 50 * 2 / 100 = 1.
  if (std::min(image_.width(), image_.height()) * zoom_ / 100 <= 1) return;
  autoZoom_ = azManual;
  SetZoom(zoom_ / kZoomStep);
}

void TDBInputImage::CopyToClipboard() {
  if (image_.isNull()) return;
  // The copy is announced as a clipboard export; the picture itself goes
  // to the desktop's clipboard, which the text export would overwrite.
  ExportToExportClassForProtocol(this, tWinClipExport::StaticClass(), [this](tExport*) {
    QGuiApplication::clipboard()->setImage(image_);
    return false;
  });
}

void TDBInputImage::CutToClipboard() {
  if (image_.isNull()) return;
  CopyToClipboard();
  // The copy is already made, so on a field that cannot be edited a cut acts as a copy.
  if (!link_->Edit()) return;
  // The view goes back to one empty page and drops the kept bytes, so that GoToPage cannot bring
  // back a page of the removed picture.
  count_ = 1;
  index_ = 0;
  image_ = QImage();
  bytes_.clear();
  pages_.reset();
  link_->Field()->Clear();
  ImageChanged(false);
}

void TDBInputImage::PasteFromClipboard() {
  if (!link_->Edit()) return;
  const QImage pasted = QGuiApplication::clipboard()->image();
  if (pasted.isNull()) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // A clipboard image holds only pixels, so it is stored as PNG, which is lossless, whatever
  // format the field held before.
  pasted.save(&buffer, "PNG");
  // The field's new value comes back through the data change.
  link_->Field()->SetAsString(std::string(png.constData(), size_t(png.size())));
  ImageChanged(!image_.isNull());
}

void TDBInputImage::PrintImage() {
  if (image_.isNull()) return;
  ExportToExportClassForProtocol(this, tSimplePrinterExport::StaticClass(), [this](tExport*) {
    TPrinter* printer = Printer();
    printer->BeginDoc();
    // The smaller ratio keeps the proportions and fills one side of the sheet, enlarging small
    // pictures too: 1000 x 1000 on a page of 2000 x 3000 prints at 2000 x 2000.
    const double scale = std::min(double(printer->PageWidth()) / image_.width(),
                                  double(printer->PageHeight()) / image_.height());
    printer->Canvas()->StretchDraw(
        TRect{0, 0, int32_t(image_.width() * scale), int32_t(image_.height() * scale)}, image_);
    printer->EndDoc();
    return true;
  });
}

void TDBInputImage::hnd_KeyDown(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_Key*>(event.Data);
  // Only these three modifiers count, and the tests below want an exact match, so
  // Ctrl+Shift+Insert is neither a copy nor a paste.
  const TShiftState mods = data->Shift & (ssShift | ssAlt | ssCtrl);
  bool taken = true;
  switch (data->Key) {
    case VK_PRIOR:
      // The key counts as taken even on the first page, where GoToPage ignores the call.
      GoToPage(index_ - 1);
      break;
    case VK_NEXT:
      GoToPage(index_ + 1);
      break;
    case VK_LEFT:
      area_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case VK_RIGHT:
      area_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case VK_UP:
      area_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case VK_DOWN:
      area_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case VK_INSERT:
      if (mods == ssShift)
        PasteFromClipboard();
      else if (mods == ssCtrl)
        CopyToClipboard();
      else
        taken = false;
      break;
    case VK_DELETE:
      if (mods == ssShift)
        CutToClipboard();
      else
        taken = false;
      break;
    default:
      taken = false;
  }
  // A zero key tells the handlers further on that the key is used up; the event itself is still
  // passed to them.
  if (taken) data->Key = 0;
  PassEvent(event);
}

// ---- the toolbar ---------------------------------------------------------------

TToolBarForImage::TToolBarForImage(TDBInputCustomBLOB* BLOBInput, TControl* Control)
    : TAbstractToolBar(BLOBInput, Control), view_(dynamic_cast<TDBInputImage*>(Control)) {
  Contract(view_ != nullptr, "Панель изображения требует вид изображения");
  // The stored frame must be built first, since the items looked up below come from it.
  Build(kImageToolBar);
  pageLabel_ = As<TTBXLabelItem>(FindComponent("TBXLabelItem_Page"));
  countLabel_ = As<TTBXLabelItem>(FindComponent("TBXLabelItem_PageCount"));
  spin_ = As<TTBXSpinEditItem>(FindComponent("TBXSpinEditPageIndex"));
  ValidateComponentRefs({pageLabel_, countLabel_, spin_});
  spin_->OnValueChange = [this](int32_t v) { SpinChanged(v); };
  InstallEventHandler(view_, kEvImageChanged,
                      TComEventHandler::Bind<&TToolBarForImage::hnd_ImageChanged>(this));
  // The view may have loaded its picture before this toolbar listened, so the first state is read
  // directly.
  ShowPages();
  UpdateActions();
}

// The callback captures this toolbar, so it must not outlive it.
TToolBarForImage::~TToolBarForImage() { spin_->OnValueChange = nullptr; }

std::string TToolBarForImage::GetKnownActions() {
  // The names must match the commands compared in DoActionUpdate and DoActionExecute.
  return "\rCut\rCopy\rPaste\rZoomOrig\rZoomFit\rZoomIn\rZoomOut\rPrevPage\rNextPage\rPrintImage\r";
}

// The spin box counts pages from 1, the view from 0.
void TToolBarForImage::SpinChanged(int Value) { view_->GoToPage(Value - 1); }

void TToolBarForImage::hnd_ImageChanged(TComEvent& event) {
  PassEvent(event);
  ShowPages();
  UpdateActions();  // the page arrows follow the page at once
}

void TToolBarForImage::ShowPages() {
  const bool paged = view_->PageCount() >= 2 && !view_->Empty();
  if (paged) {
    // The maximum goes first, as the new page number may lie above the old one. Should setting the
    // value call SpinChanged, GoToPage ignores the page already shown, so there is no loop.
    spin_->SetMaxValue(view_->PageCount());
    spin_->SetValue(view_->PageIndex() + 1);
    countLabel_->SetCaption(Format(" из %s", std::to_string(view_->PageCount()).c_str()));
  }
  spin_->SetVisible(paged);
  spin_->SetEnabled(paged);
  pageLabel_->SetVisible(paged);
  countLabel_->SetVisible(paged);
}

void TToolBarForImage::DoActionUpdate(TCustomAction* Action) {
  const std::string command = CommandOf(Action);
  const bool shown = !view_->Empty();
  const bool canModify = view_->DataLink()->CanModify();
  if (command == "Cut") {
    Action->SetEnabled(shown && canModify);
  } else if (command == "Paste") {
    Action->SetEnabled(canModify);
  } else if (command == "PrevPage" || command == "NextPage") {
    // Reads what ShowPages has set, which is why ShowPages runs before UpdateActions. With three
    // pages, NextPage is enabled at indexes 0 and 1.
    const bool paged = spin_->Visible();
    Action->SetVisible(paged);
    Action->SetEnabled(paged &&
                       (command == "PrevPage" ? view_->PageIndex() > 0
                                              : view_->PageIndex() < view_->PageCount() - 1));
  } else {
    Action->SetEnabled(shown);
  }
}

void TToolBarForImage::DoActionExecute(TCustomAction* Action) {
  const std::string command = CommandOf(Action);
  if (command == "Cut")
    view_->CutToClipboard();
  else if (command == "Copy")
    view_->CopyToClipboard();
  else if (command == "Paste")
    view_->PasteFromClipboard();
  else if (command == "ZoomFit")
    view_->SetAutoZoom(azFitNoEnlarge);
  else if (command == "ZoomOrig") {
    // Manual mode comes first; in a fit mode the next resize would replace the 100 percent.
    view_->SetAutoZoom(azManual);
    view_->SetZoom(100);
  } else if (command == "ZoomIn")
    view_->ZoomIn();
  else if (command == "ZoomOut")
    view_->ZoomOut();
  else if (command == "PrevPage")
    view_->GoToPage(view_->PageIndex() - 1);
  else if (command == "NextPage")
    view_->GoToPage(view_->PageIndex() + 1);
  else if (command == "PrintImage")
    view_->PrintImage();
}
