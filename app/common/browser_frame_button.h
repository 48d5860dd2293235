// A command that a plug-in brings to a table browser: a stored frame with
// its action and the button that runs it, the button put under the list.
#pragma once

class TControl;
class TSAction;
class TTableBrowser;

struct TBrowserFrameButton {
  TSAction* Action = nullptr;
  TControl* Button = nullptr;
};

// Loads the stored frame FrameId into Browser (which owns it from now on)
// and puts its button ButtonName, 26 pixels high, at the bottom of the
// browser; a frame without ActionName or ButtonName breaks the look-up's
// contract.
TBrowserFrameButton InsertBrowserFrameButton(TTableBrowser* Browser, const char* FrameId,
                                             const char* ActionName, const char* ButtonName);
