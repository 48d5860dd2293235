// The window manager's close of a window behind a modal one. Qt drops a
// close request for a window that a modal window blocks, so the close
// button of the main window did nothing while a card was open over it.
// Watched here on X: the request for the form's window, while a modal
// window blocks it, becomes the form's own close on the application's next
// turn (never inside the event filter), the same close as the program's
// exit command, which asks and closes the open cards first. A request that
// comes while that close is still asking is dropped, as Qt drops it. UI
// thread only; nothing is watched on a platform without X.
#pragma once

class TCustomForm;

// Watches Form's window from now on, for as long as its window lives.
void WatchBlockedWindowClose(TCustomForm* Form);
