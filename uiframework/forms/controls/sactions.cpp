#include "uiframework/forms/controls/sactions.h"

#include "platform/widgets/widget_classes.h"

KALO_PUBLISHED(TSAction) { p.Property("ID", &TSAction::ID, &TSAction::SetID); }

KALO_WIDGET_CLASS(TSActionList);
KALO_WIDGET_CLASS(TSAction);
