// The flat file functions of the engine. They act through the calling
// thread's I/O manager (context_io.h) and return 0 (or a positive count) on
// success and -1 on failure, the details being in the context's error
// record. A nullptr file gives -1. Without a current context the functions
// that make files or work on names return -1 and record nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/status.h"

class tDBFile;

// Create always (mode 0x112); on success `f` is the open file, on failure
// nullptr.
tKsStatus amCreate(const std::string& name, tDBFile*& f);
// A new file with a unique name in the temp folder (mode 0x1212); nameOut
// gets its bare name.
tKsStatus amCreateTmp(std::string& nameOut, tDBFile*& f);
// Opens by the engine open flags (DBOpenMode); amOpenT takes a name within
// the temp folder.
tKsStatus amOpen(const std::string& name, uint8_t flags, tDBFile*& f);
tKsStatus amOpenT(const std::string& name, uint8_t flags, tDBFile*& f);
// Creates the file only when absent (mode 0x212), writes `len` bytes of
// `data` at offset 0 and flushes. Returns 1 (f nullptr) when it exists
// already; -1 when it cannot be made or written (a half-written file is
// deleted). With closeAfter the file is closed and f is nullptr, else f is
// the open file.
tKsStatus amCreateTout(const std::string& name, const void* data, int16_t len, tDBFile*& f,
                       bool closeAfter);
// Frees f (nullptr is fine); 0.
tKsStatus amClose(tDBFile* f);

int32_t amFileLength(tDBFile* f);
tKsStatus amSetSize(tDBFile* f, int32_t size);
tKsStatus amFlush(tDBFile* f);
// Moves the engine position only (tDBFile::FFileSeek).
int32_t amLseek(tDBFile* f, int32_t offset, int16_t origin);

// Count read or -1.
int32_t amRead(tDBFile* f, void* buf, int32_t n);
// Exactly n bytes: 0 or -1.
tKsStatus amReadD(tDBFile* f, void* buf, int32_t n);
// Exactly n bytes at pos: 0 or -1.
tKsStatus amReadFile(tDBFile* f, int32_t pos, void* buf, int32_t n);
tKsStatus amWrite(tDBFile* f, const void* buf, int32_t n);
// Writes n bytes at pos and, with flush, makes them durable.
tKsStatus amWriteFile(tDBFile* f, int32_t pos, const void* buf, bool flush, int32_t n);
tKsStatus amWriteDirect(tDBFile* f, const void* buf, int32_t n, bool flush);
// Copies the first n bytes of src to dest's position in 64 KiB blocks; a
// source shorter than n records error 38 on src.
tKsStatus amCopyFile(tDBFile* dest, tDBFile* src, int32_t n);

// size := the file's size; a missing file gives 0 with size -1; other
// failures operation 15.
tKsStatus amFileParm(const std::string& name, int32_t& size);
// 1 exists, 0 absent, -1 the test failed (operation 15).
tKsStatus amFileExists(const std::string& name);
// Does not replace an existing `newName` (operation 9).
tKsStatus amRename(const std::string& oldName, const std::string& newName);
// Puts `from` in place of `to` in one step (rename over it) and makes the
// change of the folder durable; the caller has synced `from`'s data.
// Operation 9 on failure.
tKsStatus amReplaceFile(const std::string& from, const std::string& to);
// Makes (or empties) the file `name` and writes `data` through: the bytes
// and the file's folder entry are synced before it returns. No share lock is
// taken (a file that only its maker writes and that others read after it is
// whole); the failed operation goes to the error record (-1).
tKsStatus amWriteNewFile(const std::string& name, const std::string& data);
// Makes the names in `folder` durable (a new, renamed or removed file
// survives a power cut); -1 with the error record (a flush) on failure.
tKsStatus amSyncFolder(const std::string& folder);
tKsStatus amUnlink(const std::string& name);          // operation 5
tKsStatus amUnlinkIfExists(const std::string& name);  // only when it exists
// Deletes temp folder + name; failures are ignored.
void amUnlinkT(const std::string& name);
