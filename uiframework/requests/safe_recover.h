// Stored request factories rebuilt into a request list without failing.
#pragma once

class TComponent;
class TCustomConnection;
class TRequestList;
class TStringList;

// Every request factory that Storage holds is recovered against the
// connection's schema and set in Requests under the factory's name. A
// factory that does not fit the schema (or fails otherwise) is logged; with
// KeepInvalid its request is then recovered leniently (its invalid nodes
// marked) and set, otherwise the list keeps what it had under that name.
// Returns how many factories failed the strict recovery.
int SafeRecoverRequests(TCustomConnection* Connection, TComponent* Storage,
                        TRequestList* Requests, bool KeepInvalid);
// The same into a dataset's request list (uiframework/datasets/
// request_entries.h): a request set under a name replaces every entry of
// that name.
int SafeRecoverRequests(TCustomConnection* Connection, TComponent* Storage,
                        TStringList* Requests, bool KeepInvalid);
