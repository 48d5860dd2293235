// Throwing the user out: every window of the program closes (open dialogs
// end as cancelled, the desktops close their windows), the event is written
// to the log of automatic log-outs, and a message tells the user why. The
// forced log-out also logs the connection's user out and then calls the
// caller's routine (which may start the login again).
//
// The work runs at idle time once no modal dialog is open any more: each
// idle pass cancels the innermost open dialog until none is left, so a
// dialog opened from a dialog closes too.
#pragma once

#include <string>

#include "platform/rtl/delegate.h"

class TCustomConnection;

using TOnLogOutMethod = Delegate<void()>;

// Closes all windows and the desktops, then shows Message as a warning.
void AppForceCloseWindows(const std::string& Message);
// Closes all windows and the desktops, logs the user out (the connection
// must have an authorization: a contract check when the clean-up runs),
// calls Callback when given, and shows Message unless Silent.
void AppForceLogOut(TCustomConnection* Connection, const std::string& Message, bool Silent,
                    TOnLogOutMethod Callback);
// The method value that calls Proc (nil: an empty value).
TOnLogOutMethod LogOutProcToLogOutMethod(void (*Proc)());
