// The base of the layout and factory components that the framework keeps in
// component streams. It lives in namespace factory: the general library has
// a component base of the same name in another component world.
//
// Also: the factory of an object found over the bus, and the conversion of
// stored OEM texts into property values.
#pragma once

#include <string>
#include <string_view>

#include "platform/classes/persistent.h"

namespace factory {

// Owned components are the children in streaming, and components read as
// children are owned by it. Insertion notifications stop at this component
// (its owned components are plain data, nobody watches them arrive);
// removals take the normal course.
class tSComponent : public TComponent {
  KALO_CLASS(tSComponent, TComponent)
 public:
  tSComponent() : tSComponent(nullptr) {}
  explicit tSComponent(TComponent* owner);

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }

 private:
  void hnd_Notification(TComEvent& event);
};

// Asks for the factory component of an object, on the application list
// (data: TEvent_CreateFactoryByObject); the handlers of each factory kind
// answer with a new factory owned by Owner.
inline constexpr std::string_view kEvCreateFactoryByObject = "7YHRG8KTI";
struct TEvent_CreateFactoryByObject {
  TObject* Obj = nullptr;
  TComponent* Owner = nullptr;
  // A layout factory (tSComponent) or a request factory.
  TComponent* Result = nullptr;
};

// Nil for a nil object, without asking. The answer gets `name` as its
// component name; no answer raises a logged EError "Не найдена фабрика
// класса <class>".
TComponent* CreateFactoryByObject(TObject* obj, TComponent* owner, const std::string& name);

}  // namespace factory

// A stored OEM (866) text as a property value, and back. Characters that the
// other side lacks become "?".
std::u16string ConvToPropValue(std::string_view oemText);
std::string ConvFromPropValue(std::u16string_view value);
