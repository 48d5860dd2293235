/*
 * Writes and reads the head of a number table, and writes the file itself: the head, then, where
 * records were deleted, a map from each old record number to its new one. NumberTableHeadOf fills
 * the head from the journal's state, and WriteNumberTable encodes it and lets WriteMap add the map
 * from the survivor bits.
 */
#include "engine/api/number_table.h"

#include <algorithm>
#include <cstring>

#include "engine/base/file_header.h"
#include "engine/io/am_files.h"
#include "platform/rtl/coding.h"

namespace {
// The map is written in pieces of at most this many bytes.
constexpr size_t kMapPiece = 65536;
}  // namespace

void EncodeNumberTableHead(const tNumberTableHead& head, char out[kNumberTableHeadSize]) {
  std::memset(out, 0, kNumberTableHeadSize);
  KSHEAD h;
  amFormKestarHeader(h, kKindNumberTable);
  std::memcpy(out, h.bytes, kKsHeadSize);
  // The order here is the file layout; DecodeNumberTableHead reads the same eight positions, so
  // both must change together.
  const int32_t fields[] = {head.Permanent, head.JournalLength, head.Total,    head.Added,
                            head.Changed,   head.Deleted,       head.NewCount, static_cast<int32_t>(head.Stamp)};
  for (size_t i = 0; i < std::size(fields); ++i) {
    EncodeFixed32(out + kKsHeadSize + 4 * i, static_cast<uint32_t>(fields[i]));
  }
}

tKsStatus DecodeNumberTableHead(const char in[kNumberTableHeadSize], tNumberTableHead& head) {
  KSHEAD h;
  std::memcpy(h.bytes, in, kKsHeadSize);
  // Tested before any field is taken: on a failure `head` is left untouched.
  const tKsStatus st = amTestKsHeader(h, kKindNumberTable);
  if (st != kKsOk) return st;
  const auto at = [&](size_t i) { return static_cast<int32_t>(DecodeFixed32(in + kKsHeadSize + 4 * i)); };
  head.Permanent = at(0);
  head.JournalLength = at(1);
  head.Total = at(2);
  head.Added = at(3);
  head.Changed = at(4);
  head.Deleted = at(5);
  head.NewCount = at(6);
  head.Stamp = static_cast<uint32_t>(at(7));
  return kKsOk;
}

tNumberTableHead NumberTableHeadOf(int32_t permanent, const tDiffState& state, int32_t newCount) {
  tNumberTableHead head;
  head.Permanent = permanent;
  head.JournalLength = static_cast<int32_t>(DifferOffset(state.EntryCount()));
  head.Total = state.Total;
  head.Added = state.Added;
  head.Changed = state.Changed;
  head.Deleted = state.Deleted;
  // A negative `newCount` means it was not counted: 1000 permanent, 20 added and 5 deleted give
  // 1015.
  head.NewCount = newCount >= 0 ? newCount : permanent + state.Added - state.Deleted;
  head.Stamp = state.Surrogate;
  return head;
}

namespace {

tKsStatus WriteMap(tDBFile* f, const tNumberTableHead& head, const std::vector<uint8_t>& survivors) {
  std::string piece;
  piece.reserve(std::min<size_t>(kMapPiece, 4 * static_cast<size_t>(head.Total)));
  int32_t pos = static_cast<int32_t>(kNumberTableHeadSize);
  uint32_t next = 0;
  tKsStatus st = kKsOk;
  for (int32_t n = 1; st == kKsOk && n <= head.Total; ++n) {
    // Bit n % 8 of byte n / 8, as LoadLive sets it: number 10 is bit 2 of byte 1. A number beyond
    // the bits counts as dropped.
    const size_t byte = static_cast<size_t>(n) / 8;
    const bool kept = byte < survivors.size() && ((survivors[byte] >> (n % 8)) & 1) != 0;
    // Survivors are numbered densely from 1, and 0 marks a dropped record: if 2 of 4 is gone, the
    // map is 1, 0, 2, 3.
    PutFixed32(&piece, kept ? ++next : 0);
    if (piece.size() >= kMapPiece || n == head.Total) {
      st = amWriteFile(f, pos, piece.data(), false, static_cast<int32_t>(piece.size()));
      pos += static_cast<int32_t>(piece.size());
      piece.clear();
    }
  }
  return st;
}

}  // namespace

tKsStatus WriteNumberTable(const std::string& fileName, const tNumberTableHead& head,
                           const std::vector<uint8_t>* survivors) {
  tDBFile* f = nullptr;
  tKsStatus st = amUnlinkIfExists(fileName);
  if (st == kKsOk) st = amCreate(fileName, f);
  char bytes[kNumberTableHeadSize];
  EncodeNumberTableHead(head, bytes);
  if (st == kKsOk) st = amWriteFile(f, 0, bytes, false, kNumberTableHeadSize);
  // Without deletions the old numbers still hold, and with no record left each entry would be 0,
  // so the head alone is enough.
  if (st == kKsOk && survivors != nullptr && head.NewCount > 0 && head.Deleted > 0) {
    st = WriteMap(f, head, *survivors);
  }
  if (st == kKsOk) st = amFlush(f);
  if (f != nullptr) st = FirstFailure(st, amClose(f));
  // A table cut short by a failure is not left behind.
  if (st != kKsOk) amUnlinkIfExists(fileName);
  return st;
}
