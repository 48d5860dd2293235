// The record entry form of the procedural language's record dialogs: the
// framework's record entry handler answers ProcRecordEntryProc.
#pragma once

// Installs (true) or removes (false) the answer; a step of the library's
// start.
void InstallProcRecordEntry(bool Install);
