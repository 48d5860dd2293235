/*
 * Shows and reads back a hint through Qt's single application-wide tooltip, so no state is kept
 * here and a tooltip shown by other code is reported too.
 */
#include "platform/widgets/hint_balloon.h"

#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include "platform/widgets/controls.h"
#include "platform/widgets/qt_text.h"

void ShowHintBalloon(TControl* Control, const std::string& Text) {
  QWidget* widget = Control != nullptr ? Control->Widget() : nullptr;
  // The widget's bottom left corner, in screen coordinates.
  const QPoint at =
      widget != nullptr ? widget->mapToGlobal(QPoint(0, widget->height())) : QCursor::pos();
  QToolTip::showText(at, ToQString(Text), widget);
}

std::string ShownHintBalloon() {
  if (!QToolTip::isVisible()) return {};
  std::string text;
  return TryFromQString(QToolTip::text(), &text) ? text : std::string();
}
