// The program log: one file per program (layout in log_format.h), appended
// to by every run and by every process of the program at once.
//
// Several processes write the same file. Each entry (a line, or the run's
// start header together with its first line) reaches the file in one
// O_APPEND write, so entries never interleave or overwrite each other.
// Trimming (CheckLogSize) holds an exclusive lock on the log's trim byte
// while every writer holds a shared one around its append; it writes the
// kept part to a copy, syncs it and renames it over the log, so a trim that
// dies at any point leaves the old log or the new one, whole. A process that
// gets the trim byte on a file that is no longer the log's (a trim replaced
// it meanwhile) opens the log again and locks that, so no line goes to the
// replaced file. Every process that has
// the log open holds a shared lock on the use byte; an empty log is deleted
// at the end only by a process that finds itself its last user, and a
// process that opened the log while it was being deleted opens it afresh.
//
// All operations take one lock of the process; the line writer is installed
// as the run time's logging procedure (platform/rtl/logging.h) and is
// detached while the log rewrites or moves itself.
#pragma once

#include <cstdint>
#include <string>

#include "core/dates/sdate.h"

// Nested starts and stops of the log. The first start creates the log (unless
// createLog is false) and installs the line writer; the last stop appends the
// finish footer when this run wrote its header, closes the log and deletes
// the file when it is empty and no other process uses it.
void StartLogPrint(bool createLog = true);
void StopLogPrint();

// Opens the log AddBackSlash(StartDirectory) + ProjectFileName + ".log" when
// none is open. A failure raises the open error with the explanation of
// what to do in front of its message.
void CreateLogFile();
// The name of the open log ("" before CreateLogFile).
std::string GetLogFileName();
// The start header (true) or the finish footer (false) of this run, in the
// file's encoding.
void GetLogFileHeader(bool start, std::string& text);
// Whether this run's start header is still to be written (nothing logged
// yet). Setting it makes the log's end close without the finish footer: a
// report written after the end takes the footer over.
bool GetLogHeaderPending();
void SetLogHeaderPending(bool pending);
bool GetFlushState();
// Sets whether each line is pushed to disk; returns the previous state.
void SetFlushState(bool on);

// The line writer (code page 1251 text): #3 marks are converted, lone CR or
// LF become CR LF, and a line end is added when the text has none. The run's
// start header goes in front of its first line. Nothing without an open log.
void LogPrintLine(const std::string& text);

// The first start marker at or after `from`: its position and the run's start
// date and time. False when there is none or its header is damaged.
bool FindLogStart(uint32_t from, int32_t& pos, tSDateTime& start);
// The part of the log whose runs started within [from, to] (a time of 0
// stands for the whole day). False when no run qualifies.
bool FindLogOnDateTime(const tSDateTime& from, const tSDateTime& to, int32_t& startPos,
                       int32_t& endPos);
// Writes the bytes [startPos, endPos) of the log (endPos 0: to the end) into
// `fileName`, which then holds exactly them.
void CopyPartLogFile(const std::string& fileName, int32_t startPos, int32_t endPos);
// Keeps the log at most about maxSize bytes by cutting away its older half
// at a message boundary (the first message start after the middle, else the
// first line start after it, so no line is left torn).
void CheckLogSize(uint32_t maxSize);
// Moves the log to `fileName`, appending its content to what is there. The
// old file is deleted unless another process still has it open.
void ChangeLogFileLocation(const std::string& fileName);

// Appends `utf8` to the log file `fileName` in one write under the log's
// locks, for a process that no longer holds the log open (a report at the
// very end). The file is created when absent; when it is empty afterwards
// and no other process uses it, it is deleted. False when it cannot be
// opened or written.
bool AppendToClosedLog(const std::string& fileName, const std::string& utf8);
