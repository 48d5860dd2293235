// The screen's work area and the sizes of the window system's parts, read
// from Qt; a test may stand its own values in for either.
#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include "platform/widgets/forms.h"

namespace {

QMargins ShownWindowDecoration() {
  // Off screen no window manager takes room (the platform's frames are
  // make-believe).
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return {};
  if (TCustomForm* main = Application()->MainForm()) {
    QWindow* window = main->Widget()->windowHandle();
    if (main->Widget()->isVisible() && window != nullptr && !window->frameMargins().isNull())
      return window->frameMargins();
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    QWindow* window = widget->windowHandle();
    if (widget->isVisible() && window != nullptr && !window->frameMargins().isNull())
      return window->frameMargins();
  }
  return {};
}

}  // namespace

TRect TScreen::WorkAreaRect() const {
  if (workAreaSet_) return workArea_;
  QScreen* s = QGuiApplication::primaryScreen();
  if (s == nullptr) return {};
  QRect r = s->availableGeometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TScreen::SetWorkAreaRect(const TRect* Value) {
  workAreaSet_ = Value != nullptr;
  if (Value != nullptr) workArea_ = *Value;
}

int32_t TScreen::SystemMetric(TSystemMetric Which) const {
  if (metrics_[Which] >= 0) return metrics_[Which];
  QStyle* style = QApplication::style();
  auto metric = [style](QStyle::PixelMetric m) {
    return style != nullptr ? style->pixelMetric(m) : 0;
  };
  switch (Which) {
    case smVScrollWidth:
    case smHScrollHeight:
      return metric(QStyle::PM_ScrollBarExtent);
    case smCaptionButton:
      return metric(QStyle::PM_TitleBarButtonSize);
    case smSizeFrameX:
    case smSizeFrameY:
      return metric(QStyle::PM_MdiSubWindowFrameWidth);
    case smMaximizedWidth: {
      TRect r = WorkAreaRect();
      return r.Right - r.Left + 2 * SystemMetric(smSizeFrameX);
    }
    case smMaximizedHeight: {
      TRect r = WorkAreaRect();
      return r.Bottom - r.Top + 2 * SystemMetric(smSizeFrameY);
    }
    case smDecorationTop:
    case smDecorationBottom: {
      // Qt knows a window's frame only once the window manager has framed
      // it: the decorations of the windows already shown (the main window
      // first) stand for those a new window will get.
      const QMargins frame = ShownWindowDecoration();
      return Which == smDecorationTop ? frame.top() : frame.bottom();
    }
  }
  return 0;
}

void TScreen::SetSystemMetric(TSystemMetric Which, int32_t Value) { metrics_[Which] = Value; }
