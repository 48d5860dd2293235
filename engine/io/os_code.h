// The system codes of the engine's error record.
//
// The error record (engine/base/error_info.h), its classes and the retry rule
// of the file layer count in the numbering of the system the engine was made
// for: 5 access denied, 32 sharing violation, 33 lock violation, 59 network
// error (the four "busy" codes that are retried), 2 file not found, 6 invalid
// handle (marks the I/O manager for recovery), 112 disk full, ... Our file
// layer reports errno values; this table turns them into those codes.
//
// An errno without a counterpart is recorded as kOsCodeErrnoBase + errno
// (class "other"), so the record still names the real error and its text.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int16_t kOsCodeFileNotFound = 2;
inline constexpr int16_t kOsCodeAccessDenied = 5;
inline constexpr int16_t kOsCodeInvalidHandle = 6;
inline constexpr int16_t kOsCodeSharingViolation = 32;
inline constexpr int16_t kOsCodeLockViolation = 33;
inline constexpr int16_t kOsCodeNetworkError = 59;
inline constexpr int16_t kOsCodeReadFault = 30;
inline constexpr int16_t kOsCodeErrnoBase = 10000;

// The record's code for an errno value (0 stays 0).
int16_t OsCodeOfErrno(int err);
// The errno value behind a record code (for its text); 0 for 0.
int ErrnoOfOsCode(int16_t code);
// The system's text of a record code, without the trailing blanks, line ends
// and dots that would end a sentence early; the engine's own texts for a user
// break (37) and an unexpected end of file (38).
std::string OsCodeText(int16_t code);
// True for the codes that a retry may clear (5, 32, 33, 59).
bool IsBusyOsCode(int16_t code);
