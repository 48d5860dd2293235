#include "engine/results/key_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/api_call.h"
#include "engine/base/exceptions.h"
#include "engine/bitset/bits.h"
#include "engine/results/diff_streams.h"
#include "engine/results/logic_results.h"
#include "engine/results/photo_results.h"
#include "engine/results/reader.h"
#include "engine/results/record_filter.h"
#include "engine/results/req_result.h"
#include "engine/results/result_bits.h"
#include "engine/results/search_data.h"
#include "engine/spill/vile.h"
#include "engine/tables/index_ds.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {

// A search within a source of at least one record in this many of the table
// goes through the index; so does any search of a table this small.
constexpr int32_t kSourceShare = 1000;
constexpr int32_t kSmallTable = 1000;
constexpr int32_t kBlockBytes = 65536;

bool Negated(int32_t type) { return type == 8 || type == 9 || type == 11; }

// Clears bit n when the set holds it; true when it changed.
bool ClearBit(uint8_t* bits, int32_t length, int32_t n) {
  if (n <= 0 || n / 8 >= length) return false;
  const auto mask = static_cast<uint8_t>(1u << (n % 8));
  const bool was = (bits[n / 8] & mask) != 0;
  bits[n / 8] &= static_cast<uint8_t>(~mask);
  return was;
}
// Sets bit n; true when it changed. An index entry or a journal version of
// a record the snapshot cannot hold is damage of the index.
bool SetBit(uint8_t* bits, int32_t length, int32_t n) {
  if (n <= 0 || n / 8 >= length) throw EKSCException(kKsAssocDamaged);
  const auto mask = static_cast<uint8_t>(1u << (n % 8));
  const bool was = (bits[n / 8] & mask) != 0;
  bits[n / 8] |= mask;
  return !was;
}
// Sets bits 1..n (n below the set's bit count).
void SetFirstBits(uint8_t* bits, int32_t n) {
  if (n <= 0) return;
  const int32_t end = n + 1;  // bits [0, end), bit 0 cleared after
  std::memset(bits, 0xFF, static_cast<size_t>(end / 8));
  if (end % 8 != 0) bits[end / 8] |= static_cast<uint8_t>((1u << (end % 8)) - 1);
  bits[0] &= 0xFE;
}

// The record set `r` restricted to the records of `source`.
void Intersect(tReqResult& r, tReqResult& source) {
  tBitBytes bits = ReadBitSet(r);
  tBitBytes held;
  int32_t length = 0;
  const uint8_t* other = BitSetBytes(source, held, length);
  const size_t common = std::min(bits.size(), static_cast<size_t>(length));
  if (common > 0) amAndBits(bits.data(), other, static_cast<int32_t>(common));
  std::fill(bits.begin() + static_cast<ptrdiff_t>(common), bits.end(), 0);
  SetBitSet(r, bits);
}

// Index positions [From, To) (Outside: the positions outside them) whose
// keys satisfy the condition's range.
struct tPositions {
  int32_t From = 0;
  int32_t To = 0;
  bool Outside = false;
};

tPositions IndexPositions(tTableIndex& index, const tSearchData& sd) {
  const int32_t n = index.Count();
  tIndexDS& ds = index.SearchStream();
  ds.SetLabelMode(kLabelEqual);
  // lower: the first key not below the value; upper: the first above it.
  auto bounds = [&](const void* key, int32_t& lower, int32_t& upper) {
    ds.LabelSeek(key);
    if (ds.Result() < 0) throw EKSCException(ds.Result());
    lower = ds.First();
    upper = ds.Last();
  };
  int32_t lowA = 0, upA = 0, lowB = 0, upB = 0;
  const int32_t type = sd.Type();
  if (type != 0) bounds(sd.Value1(), lowA, upA);
  if (type == 1 || type == 5 || type == 8 || type == 11) bounds(sd.Value2(), lowB, upB);
  tPositions p;
  switch (type) {
    case 1:
    case 8:
      p = {upA, lowB};
      break;
    case 2:
    case 9:
      p = {lowA, upA};
      break;
    case 3:
      p = {upA, n};
      break;
    case 4:
    case 12:
      p = {lowA, n};
      break;
    case 5:
    case 11:
      p = {lowA, upB};
      break;
    case 6:
      p = {0, lowA};
      break;
    case 7:
    case 10:
      p = {0, upA};
      break;
    default:
      p = {0, n};
      break;
  }
  p.To = std::max(p.To, p.From);
  p.Outside = Negated(type);
  return p;
}

// The positions of the keys that begin with one spelling of the prefix
// that `classes` allows (a byte of each class in turn), as disjoint ranges,
// in a sorted run of `keyLength`-byte keys that `seek(key, last)` searches
// (the first position not below `key`; with `last` the first above it).
// Spellings are tried a byte at a time and a spelling no key begins with is
// dropped at once, so the seeks grow with the spellings the keys hold, not
// with every combination of capitals and small letters.
template <class Seek>
std::vector<tPositions> SpellingRanges(const std::vector<std::string>& classes, int32_t keyLength,
                                       Seek seek) {
  const auto length = static_cast<size_t>(keyLength);
  std::vector<tPositions> out;
  std::string spelling;
  const auto visit = [&](const auto& self) -> void {
    const size_t depth = spelling.size();
    const bool last = depth + 1 == classes.size();
    for (const char c : classes[depth]) {
      spelling.push_back(c);
      if (!last && classes[depth].size() == 1) {
        self(self);  // one spelling here: nothing to prune, no seek
      } else {
        const int32_t from = seek(spelling + std::string(length - depth - 1, '\0'), false);
        const int32_t to = seek(spelling + std::string(length - depth - 1, '\xFF'), true);
        if (from < to) {
          if (last) {
            out.push_back({from, to});
          } else {
            self(self);
          }
        }
      }
      spelling.pop_back();
    }
  };
  if (!classes.empty() && classes.size() <= length) visit(visit);
  return out;
}

// The index positions of the keys that begin with a spelling of the prefix.
std::vector<tPositions> PrefixPositions(tTableIndex& index, const std::vector<std::string>& classes,
                                        int32_t keyLength) {
  tIndexDS& ds = index.SearchStream();
  ds.SetLabelMode(kLabelEqual);
  return SpellingRanges(classes, keyLength, [&](const std::string& key, bool last) {
    ds.LabelSeek(key.data());
    if (ds.Result() < 0) throw EKSCException(ds.Result());
    return last ? ds.Last() : ds.First();
  });
}

// A block reader of one part of the index positioned for the search, its
// buffer no larger than the `entries` it is to read (a look-up reads a few).
Owned<tIdxFlatReader> PartReader(tTableIndex& index, bool keys, int32_t entries) {
  Owned<tIdxFlatReader> r = keys ? index.GetKeyReader() : index.GetNumReader();
  r->Retarget(index.Table().File(kKindAssoc));
  const int32_t item = keys ? std::max(index.GetKeyItemSize(), 1) : kRecNumLength;
  r->SetBufSize(std::min(kBlockBytes / item, entries) * item);
  return r;
}

// Calls take(record number) for the index entries at positions [from, to)
// whose key passes `post` (when set).
template <class Take>
void ForEachEntry(tTableIndex& index, int32_t from, int32_t to, const tFilterMethod& post,
                  Take take) {
  if (from >= to) return;
  Owned<tIdxFlatReader> nums = PartReader(index, false, to - from);
  Owned<tIdxFlatReader> keys = post ? PartReader(index, true, to - from) : nullptr;
  for (int32_t a = from; a < to;) {
    nums->AsyncReadBlock(a, to);
    int32_t end = nums->BlockStart() + nums->BlockSize();
    if (keys != nullptr) {
      keys->AsyncReadBlock(a, to);
      end = std::min(end, keys->BlockStart() + keys->BlockSize());
    }
    if (end <= a) throw EKSCException(kKsAssocDamaged);
    for (int32_t i = a; i < end; ++i) {
      if (keys != nullptr && post(keys->Item(i)) <= 0) continue;
      take(RecNumToPos(nums->Item(i)));
    }
    a = end;
  }
}

// The records a journal walk has decided, made at the first: a snapshot
// whose journal is empty needs none (a table as large as 2^24 records
// would clear 2 MiB for every search).
class tDecided {
 public:
  explicit tDecided(int32_t total) : bytes_(static_cast<size_t>(total / 8 + 1)) {}
  bool Test(int32_t n) const { return !bits_.empty() && TestBit(bits_, n); }
  void Put(int32_t n) {
    if (bits_.empty()) bits_.assign(bytes_, 0);
    PutBit(bits_, n, true);
  }

 private:
  size_t bytes_;
  tBitBytes bits_;
};

// The journal's versions of the snapshot: clear(n) for every record it
// deleted, and for every record it added or changed, pass(n) when the
// record's latest value of `element` passes `filter`, else fail(n). A
// record's latest value is the one kept with the newest run of the
// snapshot that holds it (runs are visited newest first; a deleted record
// has none), so a search after every write of a long journal reads no
// record image again. Throws EKSCException (-80 for a number the snapshot
// cannot hold).
template <class Pass, class Fail>
void ForEachJournalVersion(tTab& t, tTablePhoto& snapshot, int32_t element,
                           const tFilterMethod& filter, Pass pass, Fail fail) {
  const int32_t total = snapshot.TotalRecords();
  tDecided seen(total);
  snapshot.ForEachDeleted([&](int32_t n) {
    if (n <= 0 || n > total) throw EKSCException(kKsJournalDamaged);
    seen.Put(n);
    fail(n);
  });
  const tDetail& d = t.Detail(element);
  snapshot.ForEachRunKeys(
      element, [&](tDiffArrays& arrays) { return RunKeysOf(t, d, arrays); },
      [&](const tRunKeys& keys) {
        const int32_t valueLength = keys.ItemSize - kRecNumLength - kHandleSize;
        for (int32_t i = 0; i < keys.Count(); ++i) {
          const char* item = keys.Item(i);
          const int32_t n = RecNumToPos(item + valueLength);
          if (n <= 0 || n > total) throw EKSCException(kKsJournalDamaged);
          if (seen.Test(n)) continue;
          seen.Put(n);
          if (filter(item) > 0) {
            pass(n);
          } else {
            fail(n);
          }
        }
      });
}

// Whether the journal's keys can be sought instead of tested one by one:
// an equality, or a pattern whose prefix's spellings decide.
bool JournalSeeks(const tSearchData& sd) {
  return sd.SpellingsDecide() || (sd.Type() == 2 && !sd.PostFilter());
}

// For a condition JournalSeeks allows: the journal's versions of `element`
// without testing each. Runs are visited newest first; in each, with
// `permanent`, clear(n) for every record no newer run or deletion decided
// (the index may hold its stale value), then pass(n) for every such record
// whose key the condition's ranges hold, found by seeking the run's keys
// (kept sorted by the key's compare). A record deleted, or changed by a
// newer run, is decided there and not again. Without a permanent part the
// oldest run (a batch's whole journal) costs only its seeks and matches:
// a run's records are marked decided only when an older run follows.
template <class Pass, class Clear>
void ForEachJournalSeek(tTab& t, tTablePhoto& snapshot, int32_t element, const tSearchData& sd,
                        bool permanent, Pass pass, Clear clear) {
  const int32_t total = snapshot.TotalRecords();
  tDecided seen(total);
  snapshot.ForEachDeleted([&](int32_t n) {
    if (n <= 0 || n > total) throw EKSCException(kKsJournalDamaged);
    seen.Put(n);
    if (permanent) clear(n);
  });
  const tDetail& d = t.Detail(element);
  const tRunKeys* unmarked = nullptr;  // the run visited last (kept with its run)
  const auto numberOf = [](const tRunKeys& keys, int32_t i) {
    return RecNumToPos(keys.Item(i) + keys.ItemSize - kRecNumLength - kHandleSize);
  };
  snapshot.ForEachRunKeys(
      element, [&](tDiffArrays& arrays) { return RunKeysOf(t, d, arrays); },
      [&](const tRunKeys& keys) {
        if (unmarked != nullptr) {
          for (int32_t i = 0; i < unmarked->Count(); ++i) seen.Put(numberOf(*unmarked, i));
          unmarked = nullptr;
        }
        const int32_t count = keys.Count();
        if (count > 0 && (keys.LeastNumber <= 0 || keys.LargestNumber > total)) {
          throw EKSCException(kKsJournalDamaged);
        }
        if (permanent) {
          for (int32_t i = 0; i < count; ++i)
            if (const int32_t n = numberOf(keys, i); !seen.Test(n)) clear(n);
        }
        const auto seek = [&](const std::string& key, bool last) {
          int32_t lo = 0;
          int32_t hi = count;
          while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            const int c = d.KeyCompare(keys.Item(mid), key.data());
            if (c < 0 || (last && c == 0)) {
              lo = mid + 1;
            } else {
              hi = mid;
            }
          }
          return lo;
        };
        std::vector<tPositions> ranges;
        if (sd.SpellingsDecide()) {
          ranges = SpellingRanges(sd.PrefixClasses(), d.KeyLength, seek);
        } else {
          const std::string value(static_cast<const char*>(sd.Value1()),
                                  static_cast<size_t>(d.KeyLength));
          ranges.push_back({seek(value, false), seek(value, true)});
        }
        for (const tPositions& p : ranges)
          for (int32_t i = p.From; i < p.To; ++i)
            if (const int32_t n = numberOf(keys, i); !seen.Test(n)) pass(n);
        unmarked = &keys;
      });
}

// Through the element's index over the permanent part, then the journal's
// versions of the records it added or changed.
Owned<tReqResult> IndexSearch(tTabHandle handle, tTab& t, tTableIndex& index, const tSearchData& sd,
                              tPhotoRef photo) {
  Owned<tReqResult> r = EmptyRecordSet(handle, std::move(photo));
  tTablePhoto& snapshot = *r->Photo();
  const int32_t length = r->BitSetLength();
  uint8_t* bits = BitSetInMemory(*r);
  const int32_t n = index.Count();
  const tFilterMethod& post = sd.PostFilter();
  int32_t count = 0;
  auto set = [&](int32_t number) { count += SetBit(bits, length, number) ? 1 : 0; };
  auto clear = [&](int32_t number) { count -= ClearBit(bits, length, number) ? 1 : 0; };
  if (!sd.PrefixClasses().empty()) {
    const tFilterMethod none;
    const tFilterMethod& test = sd.SpellingsDecide() ? none : post;
    for (const tPositions& p : PrefixPositions(index, sd.PrefixClasses(), sd.Detail()->KeyLength))
      ForEachEntry(index, p.From, p.To, test, set);
  } else {
    const tPositions p = IndexPositions(index, sd);
    const int32_t inside = p.To - p.From;
    const int32_t taken = p.Outside ? n - inside : inside;
    if (!post && taken > n / 2) {
      // The smaller side: every record of the permanent part, less the
      // positions not taken.
      if (n >= length * 8) throw EKSCException(kKsAssocDamaged);
      SetFirstBits(bits, n);
      count = n;
      if (p.Outside) {
        ForEachEntry(index, p.From, p.To, post, clear);
      } else {
        ForEachEntry(index, 0, p.From, post, clear);
        ForEachEntry(index, p.To, n, post, clear);
      }
    } else if (p.Outside) {
      ForEachEntry(index, 0, p.From, post, set);
      ForEachEntry(index, p.To, n, post, set);
    } else {
      ForEachEntry(index, p.From, p.To, post, set);
    }
  }
  // The index may hold stale values of the records the journal deleted or
  // changed; the journal's versions decide for those.
  if (JournalSeeks(sd)) {
    ForEachJournalSeek(t, snapshot, index.Element(), sd, true, set, clear);
  } else {
    ForEachJournalVersion(t, snapshot, index.Element(), sd.Filter(), set, clear);
  }
  r->SetRecCount(count);
  return r;
}

// Without a permanent part every live record lies in the journal, and the
// journal's versions alone answer. Within `source` when given.
Owned<tReqResult> JournalSearch(tTabHandle handle, tTab& t, int32_t element, const tSearchData& sd,
                                tPhotoRef photo, tReqResult* source) {
  Owned<tReqResult> r = EmptyRecordSet(handle, std::move(photo));
  const int32_t length = r->BitSetLength();
  uint8_t* bits = BitSetInMemory(*r);
  const tBitBytes within = source != nullptr ? ReadBitSet(*source) : tBitBytes();
  int32_t count = 0;
  const auto pass = [&](int32_t n) {
    if (source == nullptr || TestBit(within, n)) count += SetBit(bits, length, n) ? 1 : 0;
  };
  if (JournalSeeks(sd)) {
    ForEachJournalSeek(t, *r->Photo(), element, sd, false, pass, [](int32_t) {});
  } else {
    ForEachJournalVersion(t, *r->Photo(), element, sd.Filter(), pass, [](int32_t) {});
  }
  r->SetRecCount(count);
  return r;
}

// The record numbers [lo, hi) of the snapshot (outside them when negated).
Owned<tReqResult> RecordNumberSearch(tTabHandle handle, const tSearchData& sd, int32_t kind,
                                     tReqResult* source, bool whole) {
  auto number = [](const void* v) {
    return v == nullptr ? 0 : static_cast<int32_t>(DecodeFixed24(static_cast<const char*>(v)));
  };
  Owned<tReqResult> r;
  if (whole && kind == 2) {
    // One record by its number (a table object finds each record it adds
    // so): looked up in the snapshot, not cut out of all live records.
    r = EmptyRecordSet(handle, source != nullptr ? source->Photo() : tPhotoRef());
    const int32_t n = number(sd.Value1());
    if (n >= 1 && n <= r->PhotoTotal() && r->Photo()->Locate(n) != 0) {
      SetBit(BitSetInMemory(*r), r->BitSetLength(), n);
      r->SetRecCount(1);
    }
  } else if (whole) {
    r = LiveRecordSet(handle, source);
  } else {
    r = MakeOwned<tReqResult>();
    r->Copy(*source);
  }
  const int32_t n = r->PhotoTotal() + 1;
  int32_t lo = 1;
  int32_t hi = n;
  if (kind != 15) {
    lo = number(sd.Value1());
    hi = number(sd.Value2());
  }
  switch (kind) {
    case 1:
    case 8:
      lo += 1;
      break;
    case 2:
    case 9:
      hi = lo + 1;
      break;
    case 3:
      lo += 1;
      hi = n;
      break;
    case 4:
    case 12:
      hi = n;
      break;
    case 5:
    case 11:
      hi += 1;
      break;
    case 6:
      hi = lo;
      lo = 0;
      break;
    case 7:
    case 10:
      hi = lo + 1;
      lo = 0;
      break;
    default:
      break;
  }
  lo = std::max(lo, 1);
  hi = std::min(hi, n);
  const bool negated = Negated(kind);
  // Every live record (all records above 0, as a selection's recovery asks)
  // is the live set as it stands: it holds no bit outside 1..total.
  const bool allLive = whole && kind != 2 && !negated && lo <= 1 && hi >= n;
  if (!(whole && kind == 2) && !allLive && (lo < hi || !negated)) {
    tBitBytes bits = ReadBitSet(*r);
    const int32_t end = static_cast<int32_t>(bits.size()) * 8;
    // Bit 0 is no record and stays as it is.
    if (negated) {
      ClearBits(bits, std::max(lo, 1), std::min(hi, end));
    } else {
      ClearBits(bits, 1, std::min(lo, end));
      ClearBits(bits, std::max(hi, 1), end);
    }
    SetBitSet(*r, bits);
  }
  if (sd.PostFilter()) {
    const tColNum col = ColNum(kRecNumField, 0);
    r = FilterRows(*r, &col, 0, sd.PostFilter());
  }
  return r;
}

tKsStatus Search(tReqResult* source, tReqResult*& out, tTabHandle handle, int32_t element,
                 int32_t kind, const void* value1, const void* value2, bool whole) {
  tTab* table = nullptr;
  tKsStatus st = amTestTableHandle(handle, 0, table);
  if (st != kKsOk) return st;
  tTab& t = *table;
  tInfo_KeySearch info{handle, source, element, kind};
  KsThreadContext()->UserInfo().EventNotify(kEvKeySearch, &info);
  if ((t.State() & kTabReadOnly2) != 0) return kKsForbidden;
  if (source != nullptr) {
    if (source->Kind() != kResRecordSet) return kKsBadOperandType;
    if (source->MainTable() == nullptr || *source->MainTable() != table) return kKsOtherTable;
  }
  whole = whole || source == nullptr;
  const tPhotoRef photo = source != nullptr ? source->Photo() : tPhotoRef();
  if (!whole && source->RecCount() == 0) {
    out = EmptyRecordSet(handle, photo).release();
    return kKsOk;
  }
  tPinGuard pin(table);
  tSearchData sd;
  sd.SetCondition(handle, element, kind, value1, value2);
  Owned<tReqResult> r;
  if (sd.Empty()) {
    r = EmptyRecordSet(handle, photo);
  } else if (element == 0 || element == kRecNumElement) {
    r = RecordNumberSearch(handle, sd, kind, source, whole);
  } else if (sd.Type() == 0 && !sd.PostFilter()) {
    r = LiveRecordSet(handle, photo);
    if (!whole) Intersect(*r, *source);
  } else if (t.DataHead().Count == 0) {
    r = JournalSearch(handle, t, element, sd, photo, whole ? nullptr : source);
  } else {
    tTableIndex* index = t.Index(element);
    const bool indexed = index != nullptr && index->Def().HasIndex() &&
                         (t.State() & (kTabIndexed | kTabAssoc)) == (kTabIndexed | kTabAssoc);
    const int32_t records = source != nullptr ? source->PhotoTotal() : t.JournalState().Total;
    const bool useIndex =
        indexed && (whole || t.Detail(element).Kind != kDetailField || records <= kSmallTable ||
                    static_cast<int64_t>(source->RecCount()) * kSourceShare >= records);
    if (useIndex) {
      r = IndexSearch(handle, t, *index, sd, photo);
      if (!whole) Intersect(*r, *source);
    } else {
      Owned<tReqResult> candidates = whole ? LiveRecordSet(handle, photo) : nullptr;
      tReqResult& from = whole ? *candidates : *source;
      const tColNum col = ColNum(static_cast<int16_t>(element), 0);
      r = from.RecCount() == 0 ? std::move(candidates) : FilterRows(from, &col, 0, sd.Filter());
    }
  }
  out = r.release();
  return kKsOk;
}

}  // namespace

tKsStatus ksSearch(tReqResult* source, tReqResult*& out, tTabHandle table, int16_t element,
                   int16_t kind, const void* value1, const void* value2, bool wholeTable) {
  out = nullptr;
  if (table == nullptr) return kKsBadHandle;
  return KsApiCall(
      [&] { return Search(source, out, table, element, kind, value1, value2, wholeTable); });
}
