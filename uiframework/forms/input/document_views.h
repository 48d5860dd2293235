// The views that the document frame of a binary field builds by default
// for its content ("30CTEJ8T6" on the application list): a picture view,
// a text memo, and their toolbars. A handler installed later runs first
// and may build its own.
#pragma once

#include "uiframework/input/blob_content.h"

class TDBInputCustomBLOB;
class TWinControl;

// The view (and its toolbar, docked into BLOBInput) for the content type;
// nil for a type without a view here.
TWinControl* CreateDocumentView(TDBInputCustomBLOB* BLOBInput, TField* Field,
                                const char* ContentType, const TContentOptions& Options,
                                bool& ReadOnly);

void InstallDocumentViews(bool Install);
