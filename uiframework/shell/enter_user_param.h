// The entry of a request's user parameters, which the entry dialogs register
// when they start: the browser's "Параметры..." and a request applied from a
// storage both ask through it.
#pragma once

class TCustomConnection;
class tIARecord;

// (connection, the request's parameter record) -> the user confirmed. Nil
// until the entry dialogs register it; a request with parameters then counts
// as not confirmed.
using TEnterUserParamProc = bool (*)(TCustomConnection* Connection, tIARecord* Params);
extern TEnterUserParamProc EnterUserParamProc;

// EnterUserParamProc's answer; without it true only for a request without
// parameters (Params nil).
bool EnterUserParam(TCustomConnection* Connection, tIARecord* Params);
