// Stored request factories rebuilt into a request list without failing.
#pragma once

class TComponent;
class TCustomConnection;
class TStringList;

// Every request factory that Component owns, in ownership order, is
// recovered with SafeRecoverRequest (request_storage.h: mismatches logged)
// and set in Requests under the factory's name ("Request" gives
// "UserRequest"), replacing a request of that name. A request whose table
// is gone, and with DropEmpty one without conditions, is freed instead.
// Without factories the list is not touched; otherwise it is changed
// inside one update bracket (uiframework/datasets/request_entries.h).
void SafeRecoverRequests(TCustomConnection* Connection, TComponent* Component,
                         TStringList* Requests, bool DropEmpty);
