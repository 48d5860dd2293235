// Spill files: creation, storage choice, windowed reads and writes, resizing
// and copying of VILE sets, and the array view over them.
#include "engine/spill/vile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/context.h"
#include "engine/io/am_files.h"
#include "engine/io/context_io.h"
#include "engine/io/db_file.h"
#include "engine/io/db_file_stream.h"
#include "engine/varray/varray.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"

namespace {

// Stores an array of fixed-size items either in one heap block or in a temporary file, behind a
// single VILE record. amCreateVile chooses the storage; reads, writes and seeks then move the byte
// position Pos. The window of a memory set points straight into its data, while that of a file set
// is a separate buffer which reads fill and writes send out. Closing keeps the storage so that the
// set can be opened again, and deleting discards it. In the int32_t functions a negative answer is
// a status, anything else a size, a count or 0.
constexpr int32_t kDefaultWindow = 65536;
constexpr int32_t kLeastFileWindow = 2048;
constexpr int32_t kCopyChunk = 65536;

// Rounds up, so 100 gives 128; WholeItems rounds down, so 1,000 bytes of 300-byte items give 900.
int64_t Round32(int64_t n) { return (n + 31) / 32 * 32; }
int32_t WholeItems(int64_t bytes, int32_t itemSize) {
  return static_cast<int32_t>(bytes - bytes % itemSize);
}
bool InFile(const VILE& v) { return (v.Flags & kVileStorageMask) == kVileInFile; }
bool IsOpen(const VILE& v) { return (v.Flags & kVileOpen) != 0; }
bool IsDirect(const VILE& v) { return (v.Flags & kVileDirect) != 0; }
// At least 1, because MostFileWindow divides by it.
int32_t Parts(int16_t mode) { return std::max(1, mode & kVilePartsMask); }

// 0 for a set without a window, even when data remains after Pos.
int32_t RoomLeft(const VILE& v) { return std::min(v.WinSize, v.Size - v.Pos); }

void FreeWindow(VILE& v) {
  // A direct window points into Data and is not an allocation of its own, so only a file set's
  // buffer is freed.
  if (!IsDirect(v)) amMemoFree(v.Win);
  v.Win = nullptr;
  v.WinSize = 0;
}

// The most window a file set may take: the memory left shared by `parts`
// sets, less a margin, in whole items.
int64_t MostFileWindow(int32_t itemSize, int32_t parts) {
  // With 1,000,000 bytes left and 3 parts, the share is 333,333, rounded down to 333,312, less 32
  // is 333,280; items of 100 bytes then get 333,200.
  const int64_t share = static_cast<int64_t>(amMemoLeft()) / parts / 32 * 32 - 32;
  return share < itemSize ? 0 : WholeItems(share, itemSize);
}

// Allocates the window of a file set; 0 or -2.
int32_t AllocFileWindow(VILE& v, int32_t bufLen, int32_t parts) {
  // The old window goes first, so that its memory can count towards the new one.
  FreeWindow(v);
  v.Flags &= static_cast<uint8_t>(~kVileNoWindow);
  // A negative bufLen asks for no window, 0 for the default size, and a positive one for that many
  // bytes.
  if (bufLen < 0 || v.Size == 0) {
    v.Flags |= kVileNoWindow;
    return 0;
  }
  const int64_t most = MostFileWindow(v.ItemSize, parts);
  int64_t want;
  if (bufLen > 0) {
    want = WholeItems(std::min<int64_t>(bufLen, v.Size), v.ItemSize);
  } else {
    want = std::min<int64_t>(
        {std::min(v.Size, std::min(amGetMaxVileSize(), kDefaultWindow)), v.Size, most});
    want = WholeItems(want, v.ItemSize);
    // The default window is at least 2,048 bytes in whole items, or one item if that is larger,
    // but not above the set's size: items of 300 bytes give 1,800, items of 3,000 give 3,000. This
    // floor can exceed what memory allows, and the check below then refuses.
    const int64_t least =
        std::min<int64_t>(std::max(WholeItems(kLeastFileWindow, v.ItemSize), v.ItemSize), v.Size);
    want = std::max(want, least);
  }
  if (want < v.ItemSize || want > most) return kKsNoWorkMemory;
  v.Win = static_cast<char*>(amMemoAlloc(static_cast<uint32_t>(want)));
  if (v.Win == nullptr) return kKsNoWorkMemory;
  v.WinSize = static_cast<int32_t>(want);
  return 0;
}

// A memory set's window: a view of the data (none for bufLen -1).
void ViewData(VILE& v, int32_t bufLen) {
  v.Flags |= kVileDirect;
  if (bufLen < 0) {
    v.Flags |= kVileNoWindow;
    v.Win = nullptr;
    v.WinSize = 0;
    return;
  }
  v.Flags &= static_cast<uint8_t>(~kVileNoWindow);
  // A bufLen of 0 makes the window the whole set. WinSize does not shrink as Pos advances, so
  // readers also limit themselves to Size - Pos.
  v.WinSize = bufLen > 0 ? WholeItems(std::min(bufLen, v.Size), v.ItemSize) : v.Size;
  v.Win = v.Data + v.Pos;
}

}  // namespace

int32_t amCreateVile(VILE& v, int32_t count, int32_t itemSize, int16_t mode, int32_t bufLen) {
  // The old contents are dropped unread, so a record that still owns storage must be deleted
  // before it is reused.
  std::memset(&v, 0, sizeof v);
  if (itemSize <= 0) return kKsEmptyDataArray;
  const int64_t total = static_cast<int64_t>(count) * itemSize;
  if (count < 0 || total > INT32_MAX) return kKsVileOverflow;
  v.ItemSize = itemSize;
  v.Flags = kVileOpen;
  // An empty set is open but has neither block nor file.
  if (count == 0) {
    v.Flags |= kVileNoWindow | kVileDirect;
    return 0;
  }
  v.Size = static_cast<int32_t>(total);
  const int32_t parts = Parts(mode);
  const int64_t share = amGetMaxVileSize();
  const int64_t window =
      bufLen > 0 ? bufLen : std::min<int64_t>(total, std::min<int64_t>(share, kDefaultWindow));
  // amMemoLeft never answers less than kMinMemoLeft, so a set within that
  // needs no look at the heap (which walks the allocator's bins).
  const int64_t need = (Round32(window) + 32) * parts + Round32(total) + 32;
  const bool memory = (mode & kVileForceFile) == 0 && share >= Round32(total) + 32 &&
                      (need <= kMinMemoLeft || static_cast<int64_t>(amMemoLeft()) >= need);
  if (memory) {
    v.Data = static_cast<char*>(amMemoCalloc(static_cast<uint32_t>(total)));
    // A failed allocation is no error; the set falls back to a file.
    if (v.Data != nullptr) {
      ViewData(v, bufLen);
      return v.WinSize;
    }
  }
  std::string name;
  tDBFile* file = nullptr;
  if (amCreateTmp(name, file) != kKsOk) {
    std::memset(&v, 0, sizeof v);
    return kKsIOError;
  }
  v.Flags = kVileOpen | kVileInFile;
  v.File = file;
  if (name.size() >= static_cast<size_t>(kVileNameSize)) {
    // The record cannot keep the name, so the file could not be found again.
    amDeleteVile(v);
    // v.Name is still empty, so amDeleteVile closed the file without unlinking it.
    amUnlinkT(name);
    return kKsIOError;
  }
  std::memcpy(v.Name, name.c_str(), name.size() + 1);
  const int32_t status = AllocFileWindow(v, bufLen, parts);
  if (status != 0) {
    amDeleteVile(v);
    return status;
  }
  return v.WinSize;
}

int32_t amOpenVile(VILE& v, int32_t bufLen, int16_t parts) {
  // An open set keeps its position and window; the arguments are ignored.
  if (IsOpen(v)) return v.WinSize;
  if (v.ItemSize <= 0) return kKsEmptyDataArray;
  v.Pos = 0;
  if (InFile(v)) {
    tDBFile* file = nullptr;
    if (amOpenT(v.Name, kDBOpenShared, file) != kKsOk) return kKsIOError;
    v.File = file;
    const int32_t status = AllocFileWindow(v, bufLen, Parts(parts));
    // On failure the set stays closed with its name kept, so opening can be tried again.
    if (status != 0) {
      amClose(v.File);
      v.File = nullptr;
      return status;
    }
  } else {
    ViewData(v, bufLen);
  }
  v.Flags |= kVileOpen;
  return v.WinSize;
}

// Data or the file's name stays in the record, which is what amOpenVile needs later. The window of
// a memory set goes back to the start together with Pos.
void amCloseVile(VILE& v) {
  v.Pos = 0;
  if (InFile(v)) {
    FreeWindow(v);
    amClose(v.File);
    v.File = nullptr;
  } else if (IsDirect(v) && v.Win != nullptr) {
    v.Win = v.Data;
  }
  v.Flags &= static_cast<uint8_t>(~(kVileOpen | kVileNoWindow));
}

void amDeleteVile(VILE& v) {
  // Closing comes before unlinking and frees a file set's window; the final memset also clears
  // ItemSize, so a caller that needs it must save it first.
  amCloseVile(v);
  if (InFile(v)) {
    if (v.Name[0] != 0) amUnlinkT(v.Name);
  } else {
    amMemoFree(v.Data);
  }
  std::memset(&v, 0, sizeof v);
}

int32_t amReadVile(VILE& v, void* buf, int32_t count, void** winOut) {
  if (winOut != nullptr) *winOut = v.Win;
  if (!IsOpen(v)) return 0;
  int32_t n = std::max(0, v.Size - v.Pos);
  // Without buf the read goes through the window and count 0 means a full window; with buf, count
  // 0 reads nothing.
  if (buf == nullptr)
    n = std::min(n, count == 0 ? v.WinSize : std::min(count, v.WinSize));
  else
    n = std::min(n, std::max(count, 0));
  if (InFile(v) && n > 0) {
    // amCreateVile sets Size without extending the file, so the file can be shorter than Size;
    // only the bytes present are read.
    const int32_t length = amFileLength(v.File);
    if (length < 0) return kKsIOError;
    n = std::clamp(length - v.Pos, 0, n);
  }
  if (n > 0) {
    if (InFile(v)) {
      if (amReadFile(v.File, v.Pos, buf != nullptr ? buf : v.Win, n) != kKsOk) return kKsIOError;
    } else if (buf != nullptr) {
      std::memcpy(buf, v.Data + v.Pos, static_cast<size_t>(n));
    } else if (IsDirect(v)) {
      // The window shows the bytes just read, while Pos moves past them below. To write edits back
      // in place, seek to their position first.
      v.Win = v.Data + v.Pos;
    }
  }
  v.Pos += n;
  if (winOut != nullptr) *winOut = v.Win;
  return n;
}

// Returns the room left in the window, not the bytes written, and a set does not grow. With Size
// 1,000, Pos 900 and count 300, 100 bytes are written and the answer is 0; the shortfall shows
// only in writtenOut.
int32_t amWriteVile(VILE& v, const void* buf, int32_t count, void** winOut, int32_t* writtenOut) {
  if (writtenOut != nullptr) *writtenOut = 0;
  if (winOut != nullptr) *winOut = v.Win;
  if (!IsOpen(v)) return 0;
  if (static_cast<int64_t>(v.Pos) + std::max(count, 0) > INT32_MAX) return kKsVileOverflow;
  const int32_t n = std::clamp(v.Size - v.Pos, 0, std::max(count, 0));
  const char* src = buf != nullptr ? static_cast<const char*>(buf) : v.Win;
  if (n > 0) {
    if (src == nullptr) return kKsEmptyDataArray;
    if (InFile(v)) {
      // After a seek the window of a memory set already lies at the target, so edits made there
      // need no copy. Otherwise source and target may overlap, hence memmove.
      if (amWriteFile(v.File, v.Pos, src, false, n) != kKsOk) return kKsIOError;
    } else if (src != v.Data + v.Pos) {
      std::memmove(v.Data + v.Pos, src, static_cast<size_t>(n));
    }
  }
  v.Pos += n;
  if (IsDirect(v) && v.Win != nullptr) v.Win = v.Data + v.Pos;
  if (writtenOut != nullptr) *writtenOut = n;
  if (winOut != nullptr) *winOut = v.Win;
  return RoomLeft(v);
}

void* amSeekVile(VILE& v, int32_t offset, int16_t origin, int32_t* roomOut) {
  int64_t pos = offset;
  if (origin == 1) pos = static_cast<int64_t>(v.Pos) + offset;
  // From the end the sign of offset does not matter: 10 and -10 both give 990 in a set of 1,000
  // bytes.
  if (origin == 2) pos = static_cast<int64_t>(v.Size) - std::abs(static_cast<int64_t>(offset));
  v.Pos = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, v.Size));
  // Only a direct window follows the position; a file set's buffer keeps its old bytes until the
  // next window read.
  if (IsDirect(v) && v.Win != nullptr) v.Win = v.Data + v.Pos;
  if (roomOut != nullptr) *roomOut = RoomLeft(v);
  return v.Win;
}

int32_t amReadPosVile(VILE& v, int32_t pos, void** winOut) {
  amSeekVile(v, pos, 0, nullptr);
  return amReadVile(v, nullptr, 0, winOut);
}

int32_t amWritePosVile(VILE& v, int32_t pos, const void* buf, void** winOut, int32_t count) {
  // With a null buf the bytes come from the window, which for a memory set the seek has just moved
  // to pos, so they are already in place.
  amSeekVile(v, pos, 0, nullptr);
  return amWriteVile(v, buf, count, winOut, nullptr);
}

int32_t amSizeVile(VILE& v, int32_t newSize) {
  if (v.ItemSize <= 0) return kKsEmptyDataArray;
  const int32_t size = WholeItems(std::max(newSize, 0), v.ItemSize);
  // Sets only shrink; an equal or larger size succeeds and changes nothing.
  if (size >= v.Size) return 0;
  if (size == 0) {
    // Saved because amDeleteVile clears the record; the set then continues as an empty, open one.
    const int32_t itemSize = v.ItemSize;
    amDeleteVile(v);
    return std::min(amCreateVile(v, 0, itemSize, 0, 0), 0);
  }
  if (InFile(v)) {
    // For a closed file set only Size in the record is lowered.
    if (v.File != nullptr && amSetSize(v.File, size) != kKsOk) return kKsIOError;
  } else if (void* p = amMemoReAlloc(v.Data, static_cast<uint32_t>(size))) {
    v.Data = static_cast<char*>(p);
  }
  v.Size = size;
  v.Pos = std::min(v.Pos, size);
  if (IsDirect(v)) {
    v.WinSize = std::min(v.WinSize, size);
    // The block may have moved, so the window is pointed at it afresh.
    if (v.Win != nullptr) v.Win = v.Data + v.Pos;
  }
  return 0;
}

int32_t amVileBuff(VILE& v, int32_t size) {
  if (v.ItemSize <= 0) return kKsEmptyDataArray;
  if (!InFile(v)) {
    // To ViewData 0 means the whole set, so it is turned into -1 to drop the window.
    ViewData(v, size <= 0 ? -1 : size);
    return v.WinSize;
  }
  FreeWindow(v);
  const int32_t bytes = WholeItems(std::max(size, 0), v.ItemSize);
  if (bytes < v.ItemSize) {
    v.Flags |= kVileNoWindow;
    return 0;
  }
  v.Win = static_cast<char*>(amMemoAlloc(static_cast<uint32_t>(bytes)));
  if (v.Win == nullptr) {
    v.Flags |= kVileNoWindow;
    return kKsNoWorkMemory;
  }
  v.Flags &= static_cast<uint8_t>(~kVileNoWindow);
  v.WinSize = bytes;
  return bytes;
}

int32_t amZeroVile(VILE& v) {
  if (!InFile(v)) {
    if (v.Size > 0) std::memset(v.Data, 0, static_cast<size_t>(v.Size));
    return 0;
  }
  // One block of zeros serves every chunk; Pos is left alone.
  const std::vector<char> zeros(static_cast<size_t>(std::min(v.Size, kCopyChunk)));
  for (int32_t pos = 0; pos < v.Size; pos += kCopyChunk) {
    const int32_t n = std::min(kCopyChunk, v.Size - pos);
    if (amWriteFile(v.File, pos, zeros.data(), false, n) != kKsOk) return kKsIOError;
  }
  return 0;
}

int32_t amCopyVile(VILE& dest, VILE& src, int16_t parts) {
  if (src.ItemSize <= 0) return kKsEmptyDataArray;
  // A copy of a file set is forced into a file; a copy of a memory set goes to memory if it fits.
  const int16_t mode =
      static_cast<int16_t>((parts & kVilePartsMask) | (InFile(src) ? kVileForceFile : 0));
  int32_t status = amCreateVile(dest, src.Size / src.ItemSize, src.ItemSize, mode, 0);
  // The chunk buffer does the copying, so the source needs no window. If it was already open its
  // position is kept, hence the seek below.
  if (status >= 0) status = amOpenVile(src, -1, parts);
  if (status >= 0) {
    amSeekVile(src, 0, 0, nullptr);
    std::vector<char> chunk(static_cast<size_t>(std::min(std::max(src.Size, 1), kCopyChunk)));
    for (;;) {
      const int32_t n = amReadVile(src, chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
      // 0 is the normal end of the data and leaves a status of 0; a negative n is passed on as the
      // failure.
      if (n <= 0) {
        status = n;
        break;
      }
      int32_t written = 0;
      status = amWriteVile(dest, chunk.data(), n, nullptr, &written);
      if (status < 0) break;
      if (written != n) {
        status = kKsVileOverflow;
        break;
      }
    }
    if (status >= 0 && dest.Pos != src.Size) status = kKsIOError;  // src's file was short
  }
  // The source ends up closed on success and failure alike, even if it was open on entry.
  amCloseVile(src);
  if (status < 0) {
    amDeleteVile(dest);
    return status;
  }
  // The copy is handed back open and rewound.
  amSeekVile(dest, 0, 0, nullptr);
  return 0;
}

// The array works on the set's own storage, not on a copy: a memory set must not be resized or
// deleted while the array is in use. An open file set lends its File, a closed one is opened by
// name.
Owned<tVArray> VileToVA(const VILE& v) {
  const int32_t count = v.ItemSize > 0 ? v.Size / v.ItemSize : 0;
  // A cleared record has ItemSize 0; it gives an array of 0 items of size 1.
  const int32_t itemSize = std::max(v.ItemSize, 1);
  if (!InFile(v)) {
    auto memory = MakeOwned<tCustomMemoryStream>();
    memory->SetPointer(v.Data, v.Size);
    return MakeOwned<tVArray>(memory.release(), true, 0, count, itemSize);
  }
  if (v.File != nullptr) {
    auto stream = MakeOwned<tDBFileStream>(v.File, false);
    return MakeOwned<tVArray>(stream.release(), true, 0, count, itemSize);
  }
  // The record's name is one file of the manager's temp folder: nothing that
  // could lead out of it (a separator, "." or ".."), and terminated within
  // its field.
  tDataIOManager* manager = amIOManager();
  const std::string_view name(v.Name, strnlen(v.Name, sizeof v.Name));
  if (manager == nullptr || name.empty() || name.size() == sizeof v.Name || name == "." ||
      name == ".." || name.find('/') != std::string_view::npos)
    throw EFOpenError(_SFOpenError);
  auto stream = MakeOwned<tFileStream>(manager->TempFolder() + std::string(name),
                                       kStreamReadWrite | kStreamShareDenyNone);
  return MakeOwned<tVArray>(stream.release(), true, 0, count, itemSize);
}
