/*
 * Passes both joined-menu item classes to the widget class macro.
 */
#include "uiframework/forms/toolbars/stbx.h"

#include "platform/widgets/widget_classes.h"

KALO_WIDGET_CLASS(TSTBXLabelItem);
KALO_WIDGET_CLASS(TSTBXEmptyItem);
