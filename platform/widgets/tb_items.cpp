#include "platform/widgets/tb_items.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QWidget>
#include <QWidgetAction>

#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/safe_free.h"
#include "platform/widgets/widget_classes.h"

TTBXSubmenuItem::TTBXSubmenuItem(TComponent* AOwner) : TTBXCustomItem(AOwner) {
  QMenu* menu = QtMenu();
  QObject::connect(menu, &QMenu::aboutToShow, menu, [this] {
    // As for a chosen item: the handler may free the menu's form.
    TDispatchScope scope(this);
    try {
      Click();
    } catch (...) {
      Application()->HandleException(this);
    }
  });
}

void TTBXCustomItem::SetBarCaption(const std::string& Value) {
  barCaption_ = Value;
  // Qt keeps an explicit icon text apart from the text the caption sets.
  QtAction()->setIconText(ToQString(Value));
}

TTBXSeparatorItem::TTBXSeparatorItem(TComponent* AOwner) : TTBCustomItem(AOwner) {
  SetCaption("-");
}

namespace {

// The label item's widget in a popup menu: the item paints it.
class TLabelItemView : public QWidget {
 public:
  TLabelItemView(const TTBXLabelItem* item, bool onBar) : item_(item), onBar_(onBar) { Fit(); }
  // Again on every change: a reader gives the item its caption only after
  // the bar made the view, and code changes it later.
  void Fit() {
    setFixedSize(onBar_ ? item_->BarViewWidth() : item_->ViewWidth(), item_->ViewHeight());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, onBar_ ? item_->PaintBarView() : item_->PaintView());
  }

 private:
  const TTBXLabelItem* item_;
  bool onBar_;
};

class TLabelItemAction : public QWidgetAction {
 public:
  TLabelItemAction() : QWidgetAction(nullptr) {}
  TTBXLabelItem* Item = nullptr;

 protected:
  QWidget* createWidget(QWidget* parent) override {
    auto* view = new TLabelItemView(Item, qobject_cast<QToolBar*>(parent) != nullptr);
    view->setParent(parent);
    QObject::connect(this, &QAction::changed, view, [view] { view->Fit(); });
    return view;
  }
};

QString Shown(const std::string& caption) {
  QString text = ToQString(caption);
  text.remove(QChar('&'));
  return text;
}

}  // namespace

TTBXLabelItem::TTBXLabelItem(TComponent* AOwner) : TTBCustomItem(AOwner, new TLabelItemAction) {
  static_cast<TLabelItemAction*>(QtAction())->Item = this;
  QtAction()->setEnabled(false);
}

void TTBXLabelItem::SetTitled(bool Value) { titled_ = Value; }

int32_t TTBXLabelItem::LeftMargin() {
  return kLineGap + 2 + QApplication::style()->pixelMetric(QStyle::PM_MenuHMargin);
}

int32_t TTBXLabelItem::ViewWidth() const {
  QFontMetrics metrics(QApplication::font());
  int32_t text = metrics.horizontalAdvance(Shown(Caption()));
  return titled_ ? text + 2 * (3 + kLineGap) + LeftMargin() : text + LeftMargin();
}

int32_t TTBXLabelItem::ViewHeight() const {
  return QFontMetrics(QApplication::font()).height() + 4;
}

namespace {

// The caption alone, from the left edge of the area.
QImage PaintCaption(const std::string& caption, int32_t width, int32_t height, int32_t left) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(QApplication::font());
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  painter.drawText(image.rect().adjusted(left, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Shown(caption));
  return image;
}

}  // namespace

int32_t TTBXLabelItem::BarViewWidth() const {
  return QFontMetrics(QApplication::font()).horizontalAdvance(Shown(Caption())) + 2 * 3;
}

QImage TTBXLabelItem::PaintBarView() const {
  return PaintCaption(Caption(), BarViewWidth(), ViewHeight(), 3);
}

QImage TTBXLabelItem::PaintView() const {
  if (!titled_) return PaintCaption(Caption(), ViewWidth(), ViewHeight(), LeftMargin());
  QImage image(ViewWidth(), ViewHeight(), QImage::Format_ARGB32);
  image.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(QApplication::font());
  QRect area = image.rect().adjusted(LeftMargin(), 0, 0, 0);
  QString text = Shown(Caption());
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
  int32_t textWidth = QFontMetrics(QApplication::font()).horizontalAdvance(text);
  int32_t line = (area.width() - textWidth) / 2 - kLineGap;
  int32_t y = area.center().y();
  painter.setPen(QApplication::palette().color(QPalette::Mid));
  if (line > 0) {
    painter.drawLine(area.left(), y, area.left() + line - 1, y);
    painter.drawLine(area.right() - line + 1, y, area.right(), y);
  }
  return image;
}

TTBItemContainer::TTBItemContainer(TComponent* AOwner)
    : TComponent(AOwner), items_(new TTBRootItem(nullptr)) {
  items_->holder_ = this;
}

TTBItemContainer::~TTBItemContainer() { items_->Free(); }

void TTBItemContainer::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  items_->GetChildren(Proc, Root);
}

TTBXToolbar::TTBXToolbar(TComponent* AOwner)
    : TWinControl(AOwner, new QToolBar), items_(new TTBRootItem(nullptr)) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  items_->holder_ = this;
  items_->bar_ = Widget();
}

// The items leave the bar while it is still there.
TTBXToolbar::~TTBXToolbar() {
  SetImages(nullptr);
  items_->Free();
}

void TTBXToolbar::SetImages(TImageList* Value) {
  if (Value == images_) return;
  SetImageList(images_, Value, this, TNotifyEvent::Bind<&TMenuItem::ImagesChangedBy>(items_));
  items_->ImagesChanged();
}

void TTBXToolbar::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    images_ = nullptr;
    items_->ImagesChanged();
  }
}

void TTBXToolbar::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TWinControl::GetChildren(Proc, Root);
  items_->GetChildren(Proc, Root);
}

KALO_PUBLISHED(TTBXToolbar) { p.Property("Images", &TTBXToolbar::Images, &TTBXToolbar::SetImages); }

KALO_PUBLISHED(TTBXCustomItem) {
  p.Property<const std::string&>("BarCaption", &TTBXCustomItem::BarCaption,
                                 &TTBXCustomItem::SetBarCaption);
}

KALO_WIDGET_CLASS(TTBItemContainer);
KALO_WIDGET_CLASS(TTBXToolbar);
KALO_WIDGET_CLASS(TTBXItem);
KALO_WIDGET_CLASS(TTBXSubmenuItem);
KALO_WIDGET_CLASS(TTBXSeparatorItem);
KALO_WIDGET_CLASS(TTBXLabelItem);
