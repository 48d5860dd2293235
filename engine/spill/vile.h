// VILE: a temporary data set of fixed-size items that lives in memory when it
// fits and in a temporary file of the engine's temp folder otherwise, read
// and written through a window; the k-way merge of sorted parts of such a
// set; and the array view over a set's data (VileToVA).
//
// VILE is a memory record kept by its user (never stored): all fields zero
// when not in use. Flags:
//   bits 0-1  storage: 0 memory (Data), 1 temporary file (File, Name)
//   0x04      open
//   0x08      no window
//   0x10      direct: the window is the data itself at the current position
//
// Results: a positive size or 0 on success; -1 file error (recorded in the
// context), -2 "Нет памяти для работы", -88 "Внутренняя ошибка: массив данных
// пуст", -102 "Переполнение временного масива данных".
#pragma once

#include <cstdint>

#include "engine/base/compare_method.h"
#include "engine/base/status.h"
#include "platform/rtl/object.h"

class tDBFile;
class tVArray;

inline constexpr tKsStatus kKsNoWorkMemory = -2;
inline constexpr tKsStatus kKsVileOverflow = -102;

inline constexpr uint8_t kVileStorageMask = 0x03;
inline constexpr uint8_t kVileInFile = 0x01;
inline constexpr uint8_t kVileOpen = 0x04;
inline constexpr uint8_t kVileNoWindow = 0x08;
inline constexpr uint8_t kVileDirect = 0x10;
// Mode bit of amCreateVile: file storage whatever the size.
inline constexpr int16_t kVileForceFile = 0x4000;
inline constexpr int16_t kVilePartsMask = 0x3FFF;
inline constexpr int32_t kVileNameSize = 13;

struct VILE {
  int32_t Size;      // total bytes (item count x item size)
  int32_t Pos;       // current position in bytes
  int32_t ItemSize;  // bytes per item
  char* Win;         // the window the data is read and written through
  int32_t WinSize;   // window bytes
  char* Data;        // memory storage (amMemoAlloc), owned
  tDBFile* File;     // file storage, owned while open
  uint8_t Flags;
  char Name[kVileNameSize];  // the temporary file in the temp folder, zero-terminated
};

// Creates an open set of `count` items; returns the window size. itemSize 0
// gives -88; count 0 an empty open set without a window. Mode: bits 0..13
// the sets open at the same time (memory sharing), kVileForceFile. bufLen: 0
// default window, -1 no window, else the window size (cut to whole items and
// to the total). On failure the record is zero and nothing is left behind.
int32_t amCreateVile(VILE& v, int32_t count, int32_t itemSize, int16_t mode, int32_t bufLen);
// Opens a closed set for reading from position 0 (a file set reopens its
// file shared for reading and writing and allocates a window as at
// creation); an open set stays as it is. Returns the window size.
int32_t amOpenVile(VILE& v, int32_t bufLen, int16_t parts);
// Position 0; a file set frees its window and closes its file. Clears the
// open and no-window flags.
void amCloseVile(VILE& v);
// Closes the set, deletes its file or frees its data, and zeroes the record.
void amDeleteVile(VILE& v);
// Reads min(count, total - position) bytes (a file set also not beyond the
// file's length) into `buf`, or into the window when buf is nullptr (count
// 0 then means a window full, and at most a window full; a direct memory
// set only moves the window to the data). Advances; *winOut := the window.
// Returns the count, 0 when not open, -1 on a file error.
int32_t amReadVile(VILE& v, void* buf, int32_t count, void** winOut);
// Writes min(count, total - position) bytes from `buf` (nullptr: from the
// window) at the position and advances; *writtenOut := bytes written.
// Returns the room left (min(window size, total - position)); -102 when the
// position would pass 2,147,483,647; -1 on a file error.
int32_t amWriteVile(VILE& v, const void* buf, int32_t count, void** winOut, int32_t* writtenOut);
// origin 0 absolute, 1 relative, 2 total minus |offset|; clamped to
// [0, total]. Returns the window (direct: the data at the new position);
// *roomOut := the room left.
void* amSeekVile(VILE& v, int32_t offset, int16_t origin, int32_t* roomOut);
int32_t amReadPosVile(VILE& v, int32_t pos, void** winOut);
int32_t amWritePosVile(VILE& v, int32_t pos, const void* buf, void** winOut, int32_t count);
// Cuts the set to newSize rounded down to whole items (never grows); below
// one item it becomes an empty memory set of the same item size. Returns 0
// or a status.
int32_t amSizeVile(VILE& v, int32_t newSize);
// Sets the window size (memory: a view of the data; file: a new block of
// size rounded down to whole items, none below one item). Returns it, or -2.
int32_t amVileBuff(VILE& v, int32_t size);
// Writes zero bytes over the whole set. 0 or -1.
int32_t amZeroVile(VILE& v);
// Creates `dest` like `src` and copies the data; on failure dest is deleted.
// src is closed afterwards. Returns 0 or a status.
int32_t amCopyVile(VILE& dest, VILE& src, int16_t parts);

// Merges sorted parts of `partBytes` bytes of `src`, from byte `start` on,
// into `dest` at its position, by `compare`. `buf` (bufBytes long) holds
// the output and, for a file set, the slices of the first parts. Returns the
// bytes of src covered by the merged parts, or a status (-2 when the
// buffers cannot hold a slice of one item, -102 when dest is full, -1).
int32_t ammergevileparts(void* buf, VILE& src, int32_t start, const tCmpMethod& compare,
                         int32_t partBytes, int32_t bufBytes, VILE& dest);

// An array over a set's data: its memory block, its open file (not owned)
// or its file by name (mode 0x42). The set must outlive the array and keep
// its data where it is meanwhile. Raises the stream's exception.
Owned<tVArray> VileToVA(const VILE& v);
