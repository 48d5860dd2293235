// Small helpers over controls and forms.
#pragma once

#include "platform/widgets/forms.h"

// The form of a component: for a control the form it stands on (the
// outermost one with TopForm, else the nearest); for another component the
// same for the first control up its owner chain; nil when there is none.
TCustomForm* GetOwnerForm(TComponent* Component, bool TopForm);
