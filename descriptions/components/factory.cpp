/*
 * Supplies the streaming base of the factory components, asks the application's event list for the
 * factory of a given object, and converts stored OEM text to UTF-16 and back by way of code page
 * 1251.
 */
#include "descriptions/components/factory.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/os/codepage.h"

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
  // Inherited children are reported first, then the owned components in index order.
  TComponent::GetChildren(Proc, Root);
  for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

TComponent* CreateFactoryByObject(TObject* obj, TComponent* owner, const std::string& name) {
  if (obj == nullptr) return nullptr;
  TEvent_CreateFactoryByObject data{obj, owner, nullptr};
  SendEvent(GetAppEventList(), kEvCreateFactoryByObject, &data);
  if (data.Result == nullptr) {
    throw ELog(EError("Не найдена фабрика класса " + std::string(obj->ClassName())), 1);
  }
  // Holds the new factory while SetName may raise, for example on an invalid or duplicate name.
  Owned<TComponent> result(data.Result);
  result->SetName(name);
  return result.release();
}

}  // namespace factory

std::u16string ConvToPropValue(std::string_view oemText) {
  return os::Cp1251ToUtf16(os::OemToAnsi(oemText));
}

std::string ConvFromPropValue(std::u16string_view value) {
  std::string ansi;
  ansi.reserve(value.size());
  std::string one;
  for (size_t i = 0; i < value.size(); ++i) {
    // Converting one unit at a time limits a failure to a single "?" and keeps the rest of the
    // text.
    ansi += os::TryUtf16ToCp1251(value.substr(i, 1), &one) ? one : std::string("?");
  }
  return os::AnsiToOem(ansi);
}
