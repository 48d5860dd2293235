/*
 * Walks up owners to a control, then finds its form. With TopForm it climbs through nested forms
 * until one has no parent form.
 */
#include "uiframework/forms/control_utils.h"

TCustomForm* GetOwnerForm(TComponent* Component, bool TopForm) {
  while (Component != nullptr && As<TControl>(Component) == nullptr) Component = Component->Owner();
  TCustomForm* form = GetParentForm(As<TControl>(Component));
  if (TopForm) {
    while (form != nullptr && form->Parent() != nullptr) {
      TCustomForm* outer = GetParentForm(form->Parent());
      if (outer == nullptr) break;
      form = outer;
    }
  }
  return form;
}
