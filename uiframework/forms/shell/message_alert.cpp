#include "uiframework/forms/shell/message_alert.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/os/ticks.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"

namespace {

constexpr int32_t kCaptionHeight = 22;
constexpr int32_t kTextLeft = kAlertWidth - kAlertTextWidth - 24;
constexpr int32_t kTextTop = kCaptionHeight + 8;

// Colours as the stored scheme writes them ($00BBGGRR).
QColor Bgr(uint32_t value) {
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

struct TAlertColors {
  uint32_t captionFrom, captionTo, windowFrom, windowTo;
};
constexpr TAlertColors kColors[] = {
    {0x00D68652, 0x00944110, 0x00FFE7CE, 0x00E7A67B},  // pmt_Information
    {0x008C8CFF, 0x000000FF, 0x008C8CFF, 0x000000FF},  // pmt_Error
};

QRect TextRect(int32_t Height) {
  return QRect(kTextLeft, kTextTop, kAlertTextWidth, Height - kTextTop - 8);
}

class TAlertWidget : public QWidget {
 public:
  explicit TAlertWidget(TMessageAlert* Alert)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
        alert_(Alert) {
    setAttribute(Qt::WA_ShowWithoutActivating);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const TAlertColors& c = kColors[alert_->MessageType() == pmt_Error ? 1 : 0];
    QLinearGradient window(0, 0, 0, height());
    window.setColorAt(0, Bgr(c.windowFrom));
    window.setColorAt(1, Bgr(c.windowTo));
    p.fillRect(rect(), window);
    QLinearGradient caption(0, 0, width(), 0);
    caption.setColorAt(0, Bgr(c.captionFrom));
    caption.setColorAt(1, Bgr(c.captionTo));
    p.fillRect(QRect(0, 0, width(), kCaptionHeight), caption);
    p.setPen(Qt::white);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(6, 0, width() - 12, kCaptionHeight), Qt::AlignVCenter | Qt::AlignLeft,
               ToQString(alert_->Header()));
    p.setFont(font());
    p.setPen(Qt::black);
    p.drawText(TextRect(height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               ToQString(alert_->Body()));
    p.setPen(Bgr(c.captionTo));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* Event) override {
    Event->accept();
    alert_->Click();
  }

 private:
  TMessageAlert* alert_;
};

}  // namespace

void SendMessageClick(const Variant& Id) {
  if (Id.IsClear()) return;
  TEvent_MessageService_OnMessageClick data{Id};
  SendEvent(GetAppEventList(), kEvMessageServiceOnMessageClick, &data);
}

TMessageAlert::TMessageAlert(TComponent* Owner, const std::string& Header, const std::string& Body,
                             TPopupMessageType Type, int32_t DisplayTime, const Variant& Id)
    : TComponent(Owner),
      header_(Header),
      body_(Body),
      type_(Type),
      displayTime_(DisplayTime),
      shownAt_(os::TickCount()),
      id_(Id),
      widget_(std::make_unique<TAlertWidget>(this)) {
  // The body's height word-wrapped into the text's width, within bounds.
  const QRect text = QFontMetrics(widget_->font())
                         .boundingRect(QRect(0, 0, kAlertTextWidth, 100000),
                                       Qt::TextWordWrap | Qt::AlignLeft, ToQString(Body));
  const int32_t height = std::clamp(text.height() + 40, kAlertMinHeight, kAlertMaxHeight);
  const TRect area = Screen()->WorkAreaRect();
  widget_->setGeometry(area.Right - kAlertWidth, area.Bottom - height, kAlertWidth, height);
  widget_->show();
  idle_ = new TIdleClient(Application()->IdleManager(),
                          TIdleMethod::Bind<&TMessageAlert::IdleStep>(this));
}

TMessageAlert::~TMessageAlert() { idle_->Free(); }

void TMessageAlert::Click() {
  widget_->hide();
  closing_ = true;
  SendMessageClick(id_);
}

void TMessageAlert::IdleStep() {
  const uint64_t due = shownAt_ + uint64_t(std::max(displayTime_, 0));
  if (!closing_ && os::TickCount() < due) {
    idle_->Wait(due);
    return;
  }
  Free();
}
