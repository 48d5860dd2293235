// The integrity check of the authorization tables as the user runs it: the
// protocol "Целостность.log" in the data root, shown in the text viewer, and
// the summary in an information box.
#pragma once

class TMeridDB_Connection;

// Nothing happens for a connection without an authorization object. What
// the check raises passes on after the protocol file is closed.
void CheckAuthorizationSafety(TMeridDB_Connection* Connection);
