// Configuration and session values as global parameters of requests: two
// providers chained into the request layer's field-information procedure
// (AppFieldInfoProc, dblayer/requests/req_const.h). Each answers for its own
// names, passes everything else to the procedure installed before it, and
// numbers its parameters after that procedure's.
//
// The configuration provider offers the fields of the configuration record
// shown in a browser (attribute bit 0x4), in field order. The session
// provider offers "КодПользов" (the user's code), "Текущее Время" and
// "Текущая Дата"; the time and date are taken when an application of a
// request begins (kind 9), so one application sees one date.
//
// Kinds: 1 count, 2 number of a name, 3 and 4 name of an index (a new short
// string the caller frees with DisposeShortStr), 5 address of the value,
// 6 DataType, 7 spec, 8 flag bits, 9 an application begins.
#pragma once

// Each keeps the current AppFieldInfoProc and puts its provider in front.
// The framework installs the session provider first, then the configuration
// provider. Main thread; nothing uninstalls them.
void InstallSnsParam();
void InstallCnfParam();
