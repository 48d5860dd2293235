#include "descriptions/components/factory.h"

#include "core/bus/bus.h"

namespace factory {

tSComponent::tSComponent(TComponent* owner) : TComponent(owner) {
  InstallEventHandler(this, kEvComponentNotification,
                      TComEventHandler::Bind<&tSComponent::hnd_Notification>(this));
}

void tSComponent::hnd_Notification(TComEvent& event) {
  if (static_cast<TEvent_Component_Notification*>(event.Data)->Operation == opInsert) {
    event.Handled = true;
  }
}

void tSComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);
  for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

}  // namespace factory
