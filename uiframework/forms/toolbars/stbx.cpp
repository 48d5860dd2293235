#include "uiframework/forms/toolbars/stbx.h"

#include "uiframework/forms/toolbars/tbx_joiner.h"

void RegisterToolbarItemClasses() {
  RegisterClasses({TTBXJoiner::StaticClass(), TSTBXLabelItem::StaticClass(),
                   TSTBXEmptyItem::StaticClass()});
}
