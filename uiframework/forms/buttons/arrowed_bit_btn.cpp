/*
 * Both overrides let TBitBtn act first and then overrule its answer: its reply to WM_GETDLGCODE is
 * overwritten, and an arrow's press or release counts as taken whatever the base class returned.
 */
#include "uiframework/forms/buttons/arrowed_bit_btn.h"

#include <QKeyEvent>

#include "platform/widgets/widget_classes.h"

namespace {
bool IsArrow(int Key) {
  return Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down;
}
}  // namespace

void TArrowedBitBtn::WndProc(TMessage& Message) {
  TBitBtn::WndProc(Message);
  if (Message.Msg == WM_GETDLGCODE) Message.Result = DLGC_WANTARROWS;
}

bool TArrowedBitBtn::WidgetEvent(QEvent* Event) {
  bool taken = TBitBtn::WidgetEvent(Event);
  if ((Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) &&
      IsArrow(static_cast<QKeyEvent*>(Event)->key())) {
    Event->accept();
    return true;  // the button's handlers had it; its parents do not
  }
  return taken;
}

KALO_WIDGET_CLASS(TArrowedBitBtn);
