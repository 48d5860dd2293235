#include "guestdomain/forms/form_context.h"

#include "platform/widgets/forms.h"
#include "uiframework/input/contexts.h"

TContext* CreateApplicationFormContext(TCustomForm* Form, const std::string& Name) {
  auto* context = new TContext;
  try {
    Form->InsertComponent(context);
    context->SetId(Name);
    context->SetTarget(Application());
  } catch (...) {
    FreeObject(context);
    throw;
  }
  return context;
}
