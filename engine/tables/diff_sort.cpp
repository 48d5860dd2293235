// External sorts and presses of spill files, and the largest key value.
#include "engine/tables/diff_sort.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/base/sort.h"
#include "engine/spill/vile.h"
#include "engine/tables/table.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

// The output buffer of a merge pass.
constexpr int32_t kMergeBuffer = 131072;

int Sign(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CmpNum(void*, const void* a, const void* b) { return Sign(RecNumToPos(a), RecNumToPos(b)); }
int CmpNumPos(void*, const void* a, const void* b) {
  const int c = Sign(DifferToNum(a), DifferToNum(b));
  return c != 0 ? c : Sign(DifferToPos(a), DifferToPos(b));
}
int CmpPosNum(void*, const void* a, const void* b) {
  const int c = Sign(DifferToPos(a), DifferToPos(b));
  return c != 0 ? c : Sign(DifferToNum(a), DifferToNum(b));
}
int CmpPos(void*, const void* a, const void* b) { return Sign(DifferToPos(a), DifferToPos(b)); }

// Frees a set on every way out unless released.
class tVileGuard {
 public:
  explicit tVileGuard(VILE& v) : v_(&v) {}
  ~tVileGuard() {
    if (v_ != nullptr) amDeleteVile(*v_);
  }
  tVileGuard(const tVileGuard&) = delete;
  tVileGuard& operator=(const tVileGuard&) = delete;

 private:
  VILE* v_;
};

// Keeps one entry of each group of consecutive entries that `same` puts
// together: the last with `keepLast`, else the first. With `noZero` an
// entry whose record number is 0 is damage (-80).
template <class Same>
tKsStatus Compact(VILE& v, Same same, bool keepLast, bool noZero) {
  const int32_t item = v.ItemSize;
  if (item <= 0 || v.Size < item) return kKsOk;
  // Sized to the set: a snapshot per write presses sets of one entry.
  const int32_t chunk = std::max(item, std::min(v.Size / item * item, 65536 / item * item));
  std::vector<char> in(static_cast<size_t>(chunk));
  std::vector<char> out;
  out.reserve(static_cast<size_t>(chunk));
  std::vector<char> held(static_cast<size_t>(item));
  bool holding = false;
  int32_t writePos = 0;
  auto flush = [&]() -> tKsStatus {
    if (out.empty()) return kKsOk;
    const int32_t st =
        amWritePosVile(v, writePos, out.data(), nullptr, static_cast<int32_t>(out.size()));
    if (st < 0) return st;
    writePos += static_cast<int32_t>(out.size());
    out.clear();
    return kKsOk;
  };
  for (int32_t pos = 0; pos < v.Size; pos += chunk) {
    const int32_t want = std::min(chunk, v.Size - pos);
    amSeekVile(v, pos, 0, nullptr);
    const int32_t got = amReadVile(v, in.data(), want, nullptr);
    if (got != want) return got < 0 ? got : kKsIOError;
    for (int32_t i = 0; i < got; i += item) {
      const char* e = in.data() + i;
      if (noZero && RecNumToPos(e) == 0) return kKsJournalDamaged;
      if (holding && same(held.data(), e)) {
        if (keepLast) std::memcpy(held.data(), e, static_cast<size_t>(item));
        continue;
      }
      if (holding) out.insert(out.end(), held.begin(), held.end());
      std::memcpy(held.data(), e, static_cast<size_t>(item));
      holding = true;
      if (out.size() + static_cast<size_t>(item) > static_cast<size_t>(chunk)) {
        // Written output never passes what has been read: writePos stays
        // at or below the read position.
        if (const tKsStatus st = flush(); st != kKsOk) return st;
      }
    }
  }
  if (holding) out.insert(out.end(), held.begin(), held.end());
  if (const tKsStatus st = flush(); st != kKsOk) return st;
  return amSizeVile(v, writePos);
}

// A window of the max type value, little-endian.
void PutMax(char* p, int16_t type, int32_t length) {
  switch (type) {
    case 2:
      p[0] = static_cast<char>(255);
      break;
    case 3:
      EncodeFixed16(p, 32767);
      break;
    case 4:
    case 5:
      EncodeFixed16(p, 65535);
      break;
    case 6:
      EncodeFixed24(p, 16777215);
      break;
    case 7:
      EncodeFixed32(p, 2147483647);
      break;
    case 8:
      EncodeFixed32(p, 4294967295u);
      break;
    case 9: {
      const float f = FLT_MAX;
      std::memcpy(p, &f, 4);
      break;
    }
    case 10:
    case 11: {
      const double d = DBL_MAX;
      std::memcpy(p, &d, 8);
      break;
    }
    default:
      std::memset(p, 255, static_cast<size_t>(length));
  }
}

}  // namespace

tKsStatus amSortRawVile(VILE& v, const tCmpMethod& compare) {
  const int32_t item = v.ItemSize;
  if (item <= 0 || v.Size <= item) return kKsOk;
  const int32_t count = v.Size / item;
  VILE other{};
  const int32_t made = amCreateVile(other, count, item, 2, 0);
  if (made < 0) return made;
  tVileGuard guard(other);
  // Runs of one window, sorted in memory.
  const int32_t run = std::max(item, std::min(v.Size, std::max(v.WinSize, 65536)) / item * item);
  std::vector<char> buf(static_cast<size_t>(std::max(run, kMergeBuffer)));
  for (int32_t pos = 0; pos < v.Size; pos += run) {
    const int32_t bytes = std::min(run, v.Size - pos);
    amSeekVile(v, pos, 0, nullptr);
    const int32_t got = amReadVile(v, buf.data(), bytes, nullptr);
    if (got != bytes) return got < 0 ? got : kKsIOError;
    amSortBuf(buf.data(), static_cast<uint32_t>(bytes), nullptr, static_cast<uint32_t>(item),
              &compare);
    const int32_t st = amWritePosVile(other, pos, buf.data(), nullptr, bytes);
    if (st < 0) return st;
  }
  // Merge passes, alternating between the two sets.
  VILE* from = &other;
  VILE* to = &v;
  const int32_t bufBytes = static_cast<int32_t>(buf.size()) / item * item;
  for (int32_t runBytes = run; runBytes < v.Size;) {
    amSeekVile(*to, 0, 0, nullptr);
    int32_t merged = 0;
    for (int32_t start = 0; start < from->Size;) {
      const int32_t covered =
          ammergevileparts(buf.data(), *from, start, compare, runBytes, bufBytes, *to);
      if (covered < 0) return covered;
      if (covered == 0) return kKsIOError;
      if (start == 0) merged = covered;
      start += covered;
    }
    runBytes = merged;
    std::swap(from, to);
  }
  // The sorted data is in `from`; when that is the second set, it takes
  // the place of the first.
  if (from == &other) std::swap(v, other);
  amSeekVile(v, 0, 0, nullptr);
  return kKsOk;
}

tKsStatus amSortDiffVile(VILE& v, int16_t flags) {
  tCmpMethod compare;
  const bool byNum = (flags & kDiffByNum) != 0;
  const bool byPos = (flags & kDiffByPos) != 0;
  SetCmpMethod(compare, byNum ? (byPos ? CmpNumPos : CmpNum) : (byPos ? CmpPosNum : CmpPos),
               nullptr);
  tKsStatus st = amSortRawVile(v, compare);
  if (st != kKsOk || (flags & kDiffPress) == 0) return st;
  return Compact(
      v, [](const char* a, const char* b) { return RecNumToPos(a) == RecNumToPos(b); }, true, true);
}

tKsStatus amPressValues(VILE& v, const tCmpMethod& compare) {
  const tKsStatus st = amSortRawVile(v, compare);
  if (st != kKsOk) return st;
  return Compact(
      v, [&compare](const char* a, const char* b) { return compare(a, b) == 0; }, false, false);
}

void amMaxKeyValue(const tTab& table, void* buf, const QEL& element) {
  char* p = static_cast<char*>(buf);
  if (element.Kind != kDetailGroup) {
    PutMax(p, element.Type, element.Length);
    return;
  }
  const tDetail& d = table.Detail(std::abs(element.Number));
  for (const tGKey& m : d.Members) {
    if (m.length == 0) break;
    PutMax(p, m.fieldType, m.length);
    p += m.length;
  }
}
