#include "platform/widgets/tb_items.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <QWidgetAction>

#include "platform/widgets/qt_text.h"

TTBXSeparatorItem::TTBXSeparatorItem(TComponent* AOwner) : TTBCustomItem(AOwner) { SetCaption("-"); }

namespace {

// The label item's widget in a popup menu: the item paints it.
class TLabelItemView : public QWidget {
 public:
  explicit TLabelItemView(const TTBXLabelItem* item) : item_(item) {
    setFixedSize(item->ViewWidth(), item->ViewHeight());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, item_->PaintView());
  }

 private:
  const TTBXLabelItem* item_;
};

class TLabelItemAction : public QWidgetAction {
 public:
  TLabelItemAction() : QWidgetAction(nullptr) {}
  TTBXLabelItem* Item = nullptr;

 protected:
  QWidget* createWidget(QWidget* parent) override {
    auto* view = new TLabelItemView(Item);
    view->setParent(parent);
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

int32_t TTBXLabelItem::ViewHeight() const { return QFontMetrics(QApplication::font()).height() + 4; }

QImage TTBXLabelItem::PaintView() const {
  QImage image(ViewWidth(), ViewHeight(), QImage::Format_ARGB32);
  image.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(QApplication::font());
  QRect area = image.rect().adjusted(LeftMargin(), 0, 0, 0);
  QString text = Shown(Caption());
  QColor ink = QApplication::palette().color(QPalette::WindowText);
  painter.setPen(ink);
  if (!titled_) {
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    return image;
  }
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
