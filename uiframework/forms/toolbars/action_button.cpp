/*
 * Creates tool buttons that run actions and sizes a bar to its captions. Caption and hint are
 * copied once, so later changes to the action need a new copy.
 */
#include "uiframework/forms/toolbars/action_button.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "core/bus/bus.h"
#include "platform/classes/actions.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/toolbars.h"

TToolButton* AddActionButton(TComponent* Owner, TToolBar* Bar, TAction* Action) {
  auto* button = new TToolButton(Owner);
  button->SetParent(Bar);
  button->SetCaption(Action->Caption());
  button->SetHint(Action->Hint());
  InstallEventHandler(button, kEvControlClick,
                      ProcToEventHandler(Action, [](void* a, TComEvent&) {
                        // The handler holds a bare pointer, so the action must outlive the
                        // button's clicks.
                        static_cast<TAction*>(a)->Execute();
                      }));
  return button;
}

void FitButtonsToCaptions(TToolBar* Bar) {
  const QFontMetrics metrics(Bar->Widget()->font());
  // Width starts at a minimum of 23. A widest caption of 40 gives 52, and three shown buttons make
  // the bar 160.
  int32_t width = 23, shown = 0;
  for (int i = 0; i < Bar->ButtonCount(); ++i) {
    TToolButton* button = Bar->Buttons(i);
    if (!button->Visible()) continue;
    ++shown;
    width = std::max<int32_t>(width, metrics.horizontalAdvance(ToQString(button->Caption())) + 12);
  }
  Bar->SetButtonWidth(width);
  Bar->SetWidth(width * shown + 4);
}
