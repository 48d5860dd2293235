#include "dbui/forms/designer/format_actions.h"

#include "dbui/forms/designer/designer_form.h"

void BindFormatActions(tDesignerFormHandler*) {}
