// The base of the layout and factory components that the framework keeps in
// component streams. It lives in namespace factory: the general library has
// a component base of the same name in another component world.
#pragma once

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

}  // namespace factory
