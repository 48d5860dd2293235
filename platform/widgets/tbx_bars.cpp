#include "platform/widgets/tbx_bars.h"

#include "platform/widgets/widget_classes.h"

TTBXDock::TTBXDock(TComponent* AOwner) : TPanel(AOwner) { SetBevelOuter(bvNone); }

KALO_WIDGET_CLASS(TTBXDock);
KALO_WIDGET_CLASS(TTBXStatusBar);
KALO_WIDGET_CLASS(TTBXPopupMenu);
