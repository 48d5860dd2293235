#include "uiframework/forms/toolbars/action_button.h"

#include "core/bus/bus.h"
#include "platform/classes/actions.h"
#include "platform/widgets/toolbars.h"

TToolButton* AddActionButton(TComponent* Owner, TToolBar* Bar, TAction* Action) {
  auto* button = new TToolButton(Owner);
  button->SetParent(Bar);
  button->SetCaption(Action->Caption());
  button->SetHint(Action->Hint());
  InstallEventHandler(button, kEvControlClick,
                      ProcToEventHandler(Action, [](void* a, TComEvent&) {
                        static_cast<TAction*>(a)->Execute();
                      }));
  return button;
}
