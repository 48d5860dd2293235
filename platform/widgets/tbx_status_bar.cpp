#include "platform/widgets/tbx_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "platform/widgets/imglist.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

namespace {

// A panel tells its bar of a double click.
class PanelLabel : public QLabel {
 public:
  PanelLabel(TTBXStatusBar* Bar, int Index) : bar_(Bar), index_(Index) {}
  void mouseDoubleClickEvent(QMouseEvent* Event) override {
    bar_->PanelDblClick(index_);
    Event->accept();
  }

 private:
  TTBXStatusBar* bar_;
  int index_;
};

}  // namespace

TTBXStatusBar::TTBXStatusBar(TComponent* AOwner) : TWinControl(AOwner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(2);
  layout->addStretch();  // panels keep to the right
}

void TTBXStatusBar::SetImages(TImageList* Value) {
  images_ = Value;
  for (int i = 0; i < PanelCount(); ++i) ShowImage(i);
}

int TTBXStatusBar::AddPanel(bool Framed) {
  auto* label = new PanelLabel(this, PanelCount());
  label->setFrameShape(Framed ? QFrame::StyledPanel : QFrame::NoFrame);
  label->setFrameShadow(QFrame::Sunken);
  Widget()->layout()->addWidget(label);
  panels_.push_back(Panel{label});
  return PanelCount() - 1;
}

std::string TTBXStatusBar::PanelText(int Index) const {
  return FromQString(panels_.at(size_t(Index)).label->text());
}

void TTBXStatusBar::SetPanelText(int Index, const std::string& Value) {
  panels_.at(size_t(Index)).label->setText(ToQString(Value));
}

void TTBXStatusBar::SetPanelImageIndex(int Index, int32_t Value) {
  Panel& panel = panels_.at(size_t(Index));
  if (panel.image == Value) return;
  panel.image = Value;
  ShowImage(Index);
}

void TTBXStatusBar::ShowImage(int Index) {
  Panel& panel = panels_.at(size_t(Index));
  if (images_ != nullptr && panel.image >= 0 && panel.image < images_->Count())
    panel.label->setPixmap(QPixmap::fromImage(images_->Image(panel.image)));
  else
    panel.label->setPixmap(QPixmap());
}

void TTBXStatusBar::PanelDblClick(int Index) {
  if (onPanelDblClick_) onPanelDblClick_(this, Index);
}

KALO_PUBLISHED(TTBXStatusBar) {}
KALO_WIDGET_CLASS(TTBXStatusBar);
