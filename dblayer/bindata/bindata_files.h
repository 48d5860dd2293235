// The files of a binary-data store by name: volume and backup names, the
// existence test that returns a file left under its backup name to service,
// the resource-head reader, and the lock file's creation, size table and
// validity (layouts in bindata_format.h).
//
// Names: the store's files replace the extension of the table's full file
// name: ".KVL" the lock file, ".k00" .. ".kff" the volumes (lower-case
// hexadecimal), and the backup of any of them has the extension's leading
// ".k" (any case) replaced by ".$" (".$VL", ".$07"). Backup names are found
// without regard to case in a listing of the folder.
#pragma once

#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"
#include "dblayer/bindata/bindata_format.h"

class TStream;

// Every failure of the store, with its message.
class EBinDataError : public EError {
  KALO_EXCEPTION(EBinDataError, EError)
 public:
  using EError::EError;
};

// `name` with its extension replaced by ".k%.2x" of n; "" for n outside
// 0..255.
std::string GetPartName(const std::string& name, int32_t n);
// `name` with its extension replaced by `ext` (which starts with ".").
std::string ChangeBinDataExt(const std::string& name, const std::string& ext);
// The backup name of a store file; "" when its extension does not begin with
// ".k" in any case.
std::string BinDataBackupName(const std::string& name);

// False when the stream is shorter than 10 bytes; otherwise reads its first
// 10 bytes (the stream is left at 10) and compares them with the common head.
bool IsBinDataStream(TStream* stream);
// The same against another head (an older store's).
bool IsBinDataStream(TStream* stream, const std::string& head);
// The file exists. When it does not but a file under its backup name begins
// with `head` (the common head of the current store unless given), that file
// is renamed to `name`; the answer then tells whether the rename succeeded.
bool BinDataFileExists(const std::string& name);
bool BinDataFileExists(const std::string& name, const std::string& head);
// BinDataFileExists, then the file opened for reading and writing (shared)
// and tested with IsBinDataStream; false when the file is missing.
bool IsBinDataFile(const std::string& name);

// Reads the resource head at the stream's position (the stream is left past
// it). Raises, unlogged, EBinDataError "... Не найден заголовок ресурса."
// without "bd", and "... Некорректный заголовок ресурса." for a wrong check
// byte, a start that is not where the head stands, or a length below 16 or
// reaching past the end of the stream. A short read raises the stream's own
// read error.
void GetResourceHeader(TStream* stream, tBinDataHeader& head);
// The same checks of a head already read (`bytes`, 16 of them) that stands
// at `at` of a stream of `size` bytes.
void CheckResourceHeader(const char* bytes, int64_t at, int64_t size, tBinDataHeader& head);

// Makes `name` a lock file with the given 256 sizes (all 0 without them).
// A missing file is written beside and renamed into place, so no station
// ever sees it half made; an existing one (the lock object of stations that
// may hold it open) is written in place under the store's lock and never
// replaced. Raises the file layer's errors.
void CreateBinDataLockFile(const std::string& name, const int32_t* sizes = nullptr);
// Reads the size table of an open lock file: size, head and CRC tested, the
// sizes given only when all pass. Raises EBinDataError with the lock file's
// messages (`name` names the file in them).
void ReadBinDataLockSizes(TStream* stream, const std::string& name, int32_t* sizes256);
// Writes the CRC and the 1024 size bytes with one positioned write at 10.
void WriteBinDataLockSizes(TStream* stream, const int32_t* sizes256);
// The file exists and its size table can be read. EBinDataError of the
// reading answers false; other errors pass on.
bool IsValidBinDataLockFile(const std::string& name);

// Writes a new file holding exactly `bytes` under `name` through a synced
// copy renamed into place without replacing. False, leaving everything as it
// was, when `name` exists by then. Raises EOSError on other failures.
bool CreateBinDataFileWhole(const std::string& name, const std::string& bytes);
// Opens a store file for reading and writing with sharing allowed.
TStream* OpenBinDataFile(const std::string& name);
// Frees a store's stream (nothing for nullptr); the slot is cleared first.
void FreeStoreStream(TStream*& stream);

// The refusal of volume number n of the store `lockName` as the store's
// checks word it ("" when n is acceptable). For opening, a single-volume
// store has volumes 0 and 1 only.
std::string VolumeNumberError(int32_t n, bool forOpening, bool multiVolume,
                              const std::string& lockName);
// The refusals of a store that is not open, and of a write to a read-only one.
inline constexpr char kStoreNotOpenText[] = "Попытка работы с неинициализированным хранилищем.";
inline constexpr char kStoreReadOnlyText[] =
    "Попытка записи в хранилище, открытое только для чтения.";
