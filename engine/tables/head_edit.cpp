// Table head editing: the edit state, the work copy and the element
// conversions between the head's descriptions and ELEMENT.
#include "engine/tables/head_edit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/cipher.h"
#include "engine/base/context.h"
#include "engine/base/field_keys.h"
#include "engine/base/file_header.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/tables/head_format.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_manager.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

struct tHeadEdit {
  char Image[kTableHeadSize] = {};
  tDBFile* HeadFile = nullptr;
  tDBFile* WorkFile = nullptr;  // the temporary copy, or HeadFile when read-only
  std::string TempName;         // bare name in the temp folder; empty when none
  int16_t Flags = 0;
  int16_t Parts = 0;
  bool Created = false;
  bool Written = false;
  std::string HeadName;

  tHeadEdit() = default;
  tHeadEdit(const tHeadEdit&) = delete;
  tHeadEdit& operator=(const tHeadEdit&) = delete;
};

namespace {

// Closes both files, deletes the temporary copy and, when `dropCreated`, a
// head file made by this edit.
void Release(tHeadEdit* e, bool dropCreated) {
  if (e->WorkFile != e->HeadFile) amClose(e->WorkFile);
  amClose(e->HeadFile);
  if (!e->TempName.empty()) amUnlinkT(e->TempName);
  if (dropCreated && e->Created) amUnlinkIfExists(e->HeadName);
  delete e;
}

// Copies the first `length` bytes (rounded down to whole descriptions) of
// src over dest.
tKsStatus CopyHead(tDBFile* dest, tDBFile* src, int32_t length) {
  const int32_t n = length & ~static_cast<int32_t>(kElementDescSize - 1);
  if (amLseek(src, 0, 0) < 0 || amLseek(dest, 0, 0) < 0) return kKsIOError;
  if (amCopyFile(dest, src, n) != kKsOk) return kKsIOError;
  return amSetSize(dest, n) == kKsOk ? kKsOk : kKsIOError;
}

// Puts what `fill` writes in place of the head file `headName` so that a
// crash at any point leaves either the old head or the new one: a synced
// copy beside the head, renamed over it.
template <class Fill>
tKsStatus ReplaceHeadWith(const std::string& headName, Fill&& fill) {
  const std::string next = headName + "~";
  tDBFile* f = nullptr;
  tKsStatus st = amCreate(next, f);
  if (st == kKsOk) st = fill(f);
  if (st == kKsOk) st = amFlush(f);
  amClose(f);
  if (st == kKsOk) st = amReplaceFile(next, headName);
  if (st != kKsOk) amUnlinkIfExists(next);
  return st == kKsOk ? kKsOk : kKsIOError;
}

tKsStatus ReplaceHead(tHeadEdit* e) {
  return ReplaceHeadWith(
      e->HeadName, [e](tDBFile* f) { return CopyHead(f, e->WorkFile, amFileLength(e->WorkFile)); });
}

// Room for `n` more files among the context's open tables, when the
// context has a table level.
tKsStatus FreeTableHandles(int32_t n) {
  tTableManager* m = amTableManager();
  return m != nullptr ? m->FreeHandles(n) : kKsOk;
}

bool ImageValid(const tHeadEdit* e) {
  KSHEAD h;
  std::memcpy(h.bytes, e->Image, kKsHeadSize);
  return amTestKsHeader(h, kKindHead) == kKsOk;
}

void FillHead(THEAD* head, const tHeadEdit* e) {
  const char* p = e->Image;
  head->ElemCount = static_cast<int16_t>(DecodeFixed16(p + kHeadElemCountOffset));
  head->FieldCount = static_cast<int16_t>(DecodeFixed16(p + kHeadFieldCountOffset));
  head->IndexCount = static_cast<int16_t>(DecodeFixed16(p + kHeadIndexedCountOffset));
  head->DataLength = DecodeFixed16(p + kHeadDataLengthOffset);
  head->CodePage = static_cast<uint8_t>(p[kHeadCodePageOffset]);
}

tKsStatus FileSize(const std::string& table, int16_t kind, int32_t& size) {
  std::string name;
  tKsStatus st = SysFileName(table, kind, name);
  if (st != kKsOk) return st;
  return amFileParm(name, size);
}

// The new head: common header, password images and code page.
tKsStatus WriteNewHead(tHeadEdit* e, const tPSWD (&pswd)[3]) {
  std::memset(e->Image, 0, sizeof e->Image);
  KSHEAD h;
  amFormKestarHeader(h, kKindHead);
  std::memcpy(e->Image, h.bytes, kKsHeadSize);
  for (size_t i = 0; i < kHeadPswdCount; ++i) {
    std::memcpy(e->Image + HeadPswdOffset(i), pswd[i].bytes, sizeof(tPSWD));
  }
  if ((e->Flags & kHeadOpenAnsi) != 0)
    e->Image[kHeadCodePageOffset] = static_cast<char>(kCodePageAnsi);
  if (amWriteFile(e->WorkFile, 0, e->Image, true, kTableHeadSize) != kKsOk ||
      amSetSize(e->WorkFile, kTableHeadSize) != kKsOk) {
    return kKsIOError;
  }
  e->Parts = kHeadPartNames | kHeadPartModes | kHeadPartKeys | kHeadPartStructure;
  return kKsOk;
}

tKsStatus FillStates(const std::string& table, THEAD* head) {
  int32_t data = 0, numbers = 0, records = 0;
  tKsStatus st = FileSize(table, kKindData, data);
  if (st == kKsOk) st = FileSize(table, kKindNumbers, numbers);
  if (st == kKsOk) st = FileSize(table, kKindRecords, records);
  if (st != kKsOk) return st;
  head->DataState = data < 0 ? 0 : data == 0 ? 1 : 2;
  const auto empty = static_cast<int32_t>(kJournalHeadSize);
  if (numbers < 0 && records < 0) {
    head->JournalState = 0;
  } else if (numbers == empty && records == empty) {
    head->JournalState = 1;
  } else if (numbers > empty && records >= empty) {
    head->JournalState = 2;
  } else {
    head->JournalState = -1;
  }
  return kKsOk;
}

tKsStatus OpenEdit(tHeadEdit* e, const std::string& name, THEAD* head, const tPSWD (&pswd)[3]) {
  const bool writing = (e->Flags & kHeadOpenWrite) != 0;
  const bool creating = writing && (e->Flags & kHeadOpenCreate) != 0;
  tKsStatus st = SysFileName(name, kKindHead, e->HeadName);
  if (st != kKsOk) return st;
  int32_t size = -1;
  if (amFileParm(e->HeadName, size) != kKsOk) return kKsIOError;
  const bool exists = size >= 0;
  if (exists && (e->Flags & kHeadOpenMustBeNew) != 0) return kKsTableExists;

  if (!exists && creating) {
    e->Created = true;
    if (amCreateTmp(e->TempName, e->WorkFile) != kKsOk) return kKsIOError;
    st = amCreateTout(e->HeadName, e->Image, 0, e->HeadFile, false);
    if (st == 1) {
      e->Created = false;
      return kKsTableInUse;
    }
    if (st != kKsOk) return kKsIOError;
    st = WriteNewHead(e, pswd);
    if (st != kKsOk) return st;
    for (int16_t kind = kKindAssoc; kind <= kKindLogReserved; ++kind) {
      std::string other;
      if (SysFileName(name, kind, other) == kKsOk) amUnlinkIfExists(other);
    }
    head->Parts = e->Parts;
    return kKsOk;
  }

  uint8_t mode = writing ? 0 : kDBOpenReadOnly;
  if (!writing) mode |= kDBOpenShared;
  if (amOpen(e->HeadName, mode, e->HeadFile) != kKsOk) return kKsIOError;
  const int32_t length = amFileLength(e->HeadFile);
  if (length < 0) return kKsIOError;
  if (length >= static_cast<int32_t>(kTableHeadSize)) {
    if (amReadFile(e->HeadFile, 0, e->Image, kTableHeadSize) != kKsOk) return kKsIOError;
    KSHEAD h;
    std::memcpy(h.bytes, e->Image, kKsHeadSize);
    st = amTestKsHeader(h, kKindHead);
    if (st != kKsOk) {
      amSetErrorName(e->HeadName.c_str());
      return st;
    }
    const auto differs = [&](size_t i) {
      return std::memcmp(e->Image + HeadPswdOffset(i), pswd[i].bytes, sizeof(tPSWD)) != 0;
    };
    if ((creating && differs(0)) || (writing && (differs(1) || differs(2)))) {
      return kKsBadPassword;
    }
  } else if (!creating) {
    // A short head seen by a shared reader is most likely being made by
    // another station right now.
    return writing ? kKsHeadDamaged : kKsTableInUse;
  }
  if (!writing) {
    e->WorkFile = e->HeadFile;
  } else {
    if (amCreateTmp(e->TempName, e->WorkFile) != kKsOk) return kKsIOError;
    if (length >= static_cast<int32_t>(kTableHeadSize)) {
      st = CopyHead(e->WorkFile, e->HeadFile, length);
      if (st != kKsOk) return st;
    }
  }
  if (creating) {
    st = WriteNewHead(e, pswd);
    if (st == kKsOk) head->Parts = e->Parts;
    return st;
  }
  FillHead(head, e);
  st = FillStates(name, head);
  if (st != kKsOk) return st;
  // Once the data file exists, the structure stays: only names, modes and keys
  // may change.
  constexpr int16_t kNoStructure = kHeadPartNames | kHeadPartModes | kHeadPartKeys;
  if (writing) e->Parts = head->DataState == 0 ? kNoStructure | kHeadPartStructure : kNoStructure;
  head->Parts = e->Parts;
  return kKsOk;
}

// The element count that the work file holds descriptions for.
int32_t StoredCount(const tHeadEdit* e) {
  const int32_t length = amFileLength(e->WorkFile);
  if (length < static_cast<int32_t>(kTableHeadSize)) return length < 0 ? -1 : 0;
  return (length - static_cast<int32_t>(kTableHeadSize)) / static_cast<int32_t>(kElementDescSize);
}

}  // namespace

tHeadElement HeadElementOf(const ELEMENT& el) {
  tHeadElement h;
  h.Name.assign(el.Name, strnlen(el.Name, kElementNameSize));
  h.Kind = el.Kind;
  h.IndexMode = el.Flags & kElementModeMask;
  if (el.Kind == kElemField) {
    h.FieldType = el.Type;
    h.Length = el.Size;
    if ((el.Flags & kElementFlagA) != 0) h.Flags |= kFieldFlagA;
    if ((el.Flags & kElementFlagB) != 0) h.Flags |= kFieldFlagB;
  } else if (el.Kind == kElemGroup) {
    h.Count = el.Size;
    h.First = static_cast<uint16_t>(el.Pos - 1);
  } else {
    h.First = static_cast<uint16_t>(el.Pos - 1);
    h.Start = static_cast<uint16_t>(el.Size - 1);
    h.SubLength = el.Type;
  }
  return h;
}

namespace {

// Checks elems[0..count) in order for `parts`; fills field offsets and fixed
// lengths. Returns 0 or the status with failIndex set.
tKsStatus CheckElements(ELEMENT* elems, int32_t count, int16_t parts, int32_t& failIndex) {
  const bool full = parts >= kHeadPartModes;
  std::vector<uint16_t> lengths;  // the lengths of the fields met so far
  bool keySeen = false, surrogateSeen = false;
  int32_t dataLength = 0;
  for (int32_t i = 0; i < count; ++i) {
    failIndex = i;
    ELEMENT& el = elems[i];
    const uint8_t mode = el.Flags & kElementModeMask;
    if (el.Kind > kElemSubstring) return kKsBadElement;
    if (!full) continue;
    if (el.Kind == kElemField) {
      if ((parts & kHeadPartKeys) != 0 || keySeen || el.Type >= kFieldTypeCount) {
        return kKsBadElement;
      }
      if (mode == kIndexSurrogate) {
        if (el.Type != kSurrogateType || surrogateSeen) return kKsBadElement;
        surrogateSeen = true;
      }
      if (el.Type > 1) el.Size = static_cast<uint16_t>(_acFieldLength[el.Type]);
      el.Pos = static_cast<uint16_t>(dataLength);
      dataLength += el.Size;
      if (dataLength >= kDataLengthLimit) return kKsRecordTooLong;
      lengths.push_back(el.Size);
      continue;
    }
    keySeen = true;
    if ((mode != kIndexKey && mode != kIndexUnique) || lengths.empty()) return kKsBadElement;
    const int32_t fields = static_cast<int32_t>(lengths.size());
    if (el.Kind == kElemGroup) {
      if (el.Pos < 1 || el.Size < 2 || el.Size > kMaxGroupFields || el.Pos - 1 + el.Size > fields) {
        return kKsBadElement;
      }
      int32_t sum = 0;
      for (int32_t f = el.Pos - 1; f < el.Pos - 1 + el.Size; ++f) {
        if (lengths[static_cast<size_t>(f)] > kMaxKeyLength) return kKsBadElement;
        sum += lengths[static_cast<size_t>(f)];
      }
      if (sum > kMaxKeyLength) return kKsBadElement;
    } else {
      if (el.Pos < 1 || el.Pos > fields || el.Size < 1 || el.Type < 1 ||
          elems[el.Pos - 1].Type != 0 || el.Size - 1 + el.Type > lengths[el.Pos - 1u]) {
        return kKsBadElement;
      }
    }
  }
  return kKsOk;
}

// Parts 8: the whole structure from `elems`.
tKsStatus WriteStructure(tHeadEdit* e, const ELEMENT* elems, int32_t count, int32_t& failIndex) {
  tTableHead head;
  std::memcpy(head.DataPswd.bytes, e->Image + HeadPswdOffset(0), sizeof(tPSWD));
  std::memcpy(head.ReadPswd.bytes, e->Image + HeadPswdOffset(1), sizeof(tPSWD));
  std::memcpy(head.WritePswd.bytes, e->Image + HeadPswdOffset(2), sizeof(tPSWD));
  head.CodePage = static_cast<uint8_t>(e->Image[kHeadCodePageOffset]);
  for (int32_t i = 0; i < count; ++i) head.Elements.push_back(HeadElementOf(elems[i]));
  std::string bytes;
  tKsStatus st = EncodeTableHead(head, bytes);
  if (st != kKsOk) {
    // The per-element checks passed; what is left concerns the whole head.
    failIndex = count - 1;
    return st;
  }
  const auto size = static_cast<int32_t>(bytes.size());
  if (amWriteFile(e->WorkFile, 0, bytes.data(), true, size) != kKsOk ||
      amSetSize(e->WorkFile, size) != kKsOk) {
    return kKsIOError;
  }
  std::memcpy(e->Image, bytes.data(), kTableHeadSize);
  return kKsOk;
}

// Parts 1 and 2: names and index modes of the first `count` descriptions in
// the file; `stored` is how many the file holds.
tKsStatus WriteNamesModes(tHeadEdit* e, const ELEMENT* elems, int32_t count, int32_t stored,
                          int16_t parts, int32_t& failIndex) {
  std::string bytes(kTableHeadSize + kElementDescSize * static_cast<size_t>(stored), '\0');
  std::memcpy(bytes.data(), e->Image, kTableHeadSize);
  if (amReadFile(e->WorkFile, kTableHeadSize, bytes.data() + kTableHeadSize,
                 static_cast<int32_t>(bytes.size() - kTableHeadSize)) != kKsOk) {
    return kKsIOError;
  }
  int32_t indexed = 0;
  for (int32_t i = 0; i < stored; ++i) {
    char* d = bytes.data() + kTableHeadSize + kElementDescSize * static_cast<size_t>(i);
    auto b = static_cast<uint8_t>(d[kDescBitsOffset]);
    if (i < count) {
      const ELEMENT& el = elems[i];
      if ((parts & kHeadPartNames) != 0) {
        std::memset(d, 0, kElementNameSize);
        std::memcpy(d, el.Name, strnlen(el.Name, kElementNameSize));
      }
      if ((parts & kHeadPartModes) != 0) {
        const bool field = (b >> kDescKindShift) == kElemField;
        const bool storedA = (static_cast<uint8_t>(d[kDescFlagsOffset]) & kFieldFlagA) != 0;
        if (field && storedA != ((el.Flags & kElementFlagA) != 0)) {
          failIndex = i;
          return kKsBadElement;
        }
        b = static_cast<uint8_t>((b & ~kDescModeBits) |
                                 ((el.Flags & kElementModeMask) << kDescModeShift));
        d[kDescBitsOffset] = static_cast<char>(b);
      }
    }
    if ((b & kDescModeBits) != 0) ++indexed;
  }
  // The stored count of indexed elements follows the modes, and the result
  // must still read back as a head.
  EncodeFixed16(bytes.data() + kHeadIndexedCountOffset, static_cast<uint16_t>(indexed));
  tTableHead check;
  const tKsStatus st = DecodeTableHead(bytes.data(), bytes.size(), check);
  if (st != kKsOk) {
    failIndex = count - 1;
    return st;
  }
  if (amWriteFile(e->WorkFile, 0, bytes.data(), true, static_cast<int32_t>(bytes.size())) !=
      kKsOk) {
    return kKsIOError;
  }
  std::memcpy(e->Image, bytes.data(), kTableHeadSize);
  return kKsOk;
}

}  // namespace

ELEMENT ElementOf(const tHeadElement& e, uint16_t offset) {
  ELEMENT out{};
  std::memcpy(out.Name, e.Name.data(), std::min(e.Name.size(), kElementNameSize));
  out.Kind = e.Kind;
  out.Flags = e.IndexMode;
  if (e.Kind == kElemField) {
    out.Type = e.FieldType;
    if ((e.Flags & kFieldFlagA) != 0) out.Flags |= kElementFlagA;
    if ((e.Flags & kFieldFlagB) != 0) out.Flags |= kElementFlagB;
    out.Size = e.Length;
    out.Pos = offset;
  } else if (e.Kind == kElemGroup) {
    out.Size = e.Count;
    out.Pos = static_cast<uint16_t>(e.First + 1);
  } else {
    out.Type = e.SubLength;
    out.Size = static_cast<uint16_t>(e.Start + 1);
    out.Pos = static_cast<uint16_t>(e.First + 1);
  }
  return out;
}

tKsStatus amTableHeadOpen(const std::string& name, const std::string& dataPswd,
                          const std::string& readPswd, THEAD* head, int16_t flags,
                          const std::string& writePswd) {
  if (head == nullptr) return kKsBadOperand;
  *head = THEAD{};
  // The head and, for a writing edit, its work copy and the copy that
  // replaces the head at close.
  const tKsStatus freed = FreeTableHandles((flags & kHeadOpenWrite) != 0 ? 3 : 1);
  if (freed != kKsOk) return freed;
  auto* e = new (std::nothrow) tHeadEdit;
  if (e == nullptr) return kKsIOError;
  e->Flags = (flags & kHeadOpenWrite) != 0 ? flags : static_cast<int16_t>(flags & ~kHeadOpenCreate);
  tPSWD pswd[3]{};
  amPreparePswd(pswd[0], dataPswd);
  amPreparePswd(pswd[1], readPswd);
  amPreparePswd(pswd[2], writePswd);
  const tKsStatus st = OpenEdit(e, name, head, pswd);
  if (st != kKsOk) {
    Release(e, true);
    *head = THEAD{};
    return st;
  }
  head->Edit = e;
  return kKsOk;
}

int32_t amTableHeadRead(THEAD* head, ELEMENT* out, int32_t maxCount) {
  if (head == nullptr || head->Edit == nullptr || out == nullptr) return kKsBadOperand;
  if (maxCount <= 0) return 0;
  tHeadEdit* e = head->Edit;
  const int32_t stored = StoredCount(e);
  if (stored < 0) return kKsIOError;
  const int32_t count = std::min(maxCount, stored);
  if (count == 0) return 0;
  std::string bytes(kElementDescSize * static_cast<size_t>(count), '\0');
  if (amReadFile(e->WorkFile, kTableHeadSize, bytes.data(), static_cast<int32_t>(bytes.size())) !=
      kKsOk) {
    return kKsIOError;
  }
  uint16_t offset = 0;
  for (int32_t i = 0; i < count; ++i) {
    out[i] =
        ElementOf(DecodeElement(bytes.data() + kElementDescSize * static_cast<size_t>(i)), offset);
    if (out[i].Kind == kElemField) offset = static_cast<uint16_t>(offset + out[i].Size);
  }
  return count;
}

int32_t amTableHeadWrite(THEAD* head, ELEMENT* elems, int32_t count, int32_t* failIndex,
                         int16_t parts) {
  if (head == nullptr || head->Edit == nullptr || elems == nullptr || failIndex == nullptr ||
      count < 0) {
    return kKsBadOperand;
  }
  tHeadEdit* e = head->Edit;
  if ((e->Flags & kHeadOpenWrite) == 0) return kKsBadPassword;
  parts = static_cast<int16_t>(parts & e->Parts);
  if ((parts & kHeadPartStructure) != 0) parts = static_cast<int16_t>(parts & ~kHeadPartKeys);
  if (parts == 0 || count == 0) return 0;
  int32_t stored = 0;
  if (parts < kHeadPartKeys) {
    stored = StoredCount(e);
    if (stored < 0) return kKsIOError;
    stored = std::min<int32_t>(stored, DecodeFixed16(e->Image + kHeadElemCountOffset));
    count = std::min(count, stored);
    if (count == 0) return 0;
  }
  tKsStatus st = CheckElements(elems, count, parts, *failIndex);
  if (st != kKsOk) return st;
  if ((parts & kHeadPartStructure) != 0) {
    st = WriteStructure(e, elems, count, *failIndex);
  } else {
    // Here parts < 4: with the keys part the checks refuse every element
    // (a field is not allowed, and a key needs a field before it).
    st = WriteNamesModes(e, elems, count, stored, parts, *failIndex);
  }
  if (st != kKsOk) return st;
  FillHead(head, e);
  e->Written = true;
  return count;
}

tKsStatus amTableHeadClose(THEAD* head, tDBFile** headFile) {
  if (headFile != nullptr) *headFile = nullptr;
  if (head == nullptr) return kKsBadOperand;
  tHeadEdit* e = head->Edit;
  if (e == nullptr) return kKsOk;
  if (!ImageValid(e)) return kKsBadOperand;
  head->Edit = nullptr;
  tKsStatus st = kKsOk;
  const bool writing = (e->Flags & kHeadOpenWrite) != 0;
  if (writing && e->Written) {
    st = ReplaceHead(e);
    // The edit's handle names the replaced file now; the caller gets the new
    // one, opened the way the edit held the old.
    amClose(e->HeadFile);
    e->HeadFile = nullptr;
    const std::string name = e->HeadName;
    Release(e, st != kKsOk);
    if (st == kKsOk && headFile != nullptr) st = amOpen(name, 0, *headFile);
    return st;
  }
  Release(e, writing);
  return st;
}

tKsStatus amTableHeadPswd(const std::string& name, int16_t& bits) {
  bits = 0;
  std::string file;
  tKsStatus st = SysFileName(name, kKindHead, file);
  if (st == kKsOk) st = FreeTableHandles(1);
  if (st != kKsOk) return st;
  tDBFile* f = nullptr;
  if (amOpen(file, kDBOpenReadOnly | kDBOpenShared, f) != kKsOk) return kKsIOError;
  char image[kTableHeadSize];
  st = amFileLength(f) < static_cast<int32_t>(kTableHeadSize) ? kKsHeadDamaged
       : amReadFile(f, 0, image, kTableHeadSize) != kKsOk     ? kKsIOError
                                                              : kKsOk;
  amClose(f);
  if (st != kKsOk) return st;
  KSHEAD h;
  std::memcpy(h.bytes, image, kKsHeadSize);
  st = amTestKsHeader(h, kKindHead);
  if (st != kKsOk) {
    amSetErrorName(file.c_str());
    return st;
  }
  static const char kEmpty[sizeof(tPSWD)] = {};
  for (size_t i = 0; i < kHeadPswdCount; ++i) {
    if (std::memcmp(image + HeadPswdOffset(i), kEmpty, sizeof(tPSWD)) != 0)
      bits = static_cast<int16_t>(bits | 1 << i);
  }
  return kKsOk;
}

tKsStatus amReplaceTableHead(const std::string& headName, const std::string& bytes) {
  return ReplaceHeadWith(headName, [&bytes](tDBFile* f) {
    return amWriteFile(f, 0, bytes.data(), false, static_cast<int32_t>(bytes.size()));
  });
}
