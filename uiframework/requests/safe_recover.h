// Stored request factories rebuilt into a request list without failing.
#pragma once

class TComponent;
class TCustomConnection;
class TRequestList;
class TStringList;

// Every request factory that Component owns, in ownership order, is
// recovered with SafeRecoverRequest (request_storage.h: mismatches logged)
// and set in Requests under the factory's name ("Request" gives
// "UserRequest"), replacing a request of that name. A request whose table
// is gone, and with DropEmpty one without conditions, is freed instead.
// Without factories the list is not touched.
void SafeRecoverRequests(TCustomConnection* Connection, TComponent* Component,
                         TRequestList* Requests, bool DropEmpty);
// The same into a dataset's request list (uiframework/datasets/
// request_entries.h), changed inside one update bracket.
void SafeRecoverRequests(TCustomConnection* Connection, TComponent* Component,
                         TStringList* Requests, bool DropEmpty);
