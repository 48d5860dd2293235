// The offset-to-line map of a module: stored form, compiler-side recording
// and the look-up of a failing offset.
#include "dbui/proclang/debug_info.h"

#include "core/text/short_str.h"
#include "lib/objects/stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"

using objlib::tRCollection;
using objlib::tStream;
using objlib::tStringCollection;

namespace {
constexpr uint16_t kPairSize = 4;

uint16_t First(const void* rec) { return DecodeFixed16(static_cast<const char*>(rec)); }
uint16_t Second(const void* rec) { return DecodeFixed16(static_cast<const char*>(rec) + 2); }
// Builds a four-byte record, a in the first word and b in the second. The collections keep these
// raw records, so groups and entries share the same accessors.
void* NewPair(uint16_t a, uint16_t b) {
  uint8_t* rec = objlib::NewRecord(kPairSize);
  if (rec == nullptr) throw std::bad_alloc();
  EncodeFixed16(reinterpret_cast<char*>(rec), a);
  EncodeFixed16(reinterpret_cast<char*>(rec) + 2, b);
  return rec;
}
void SetSecond(void* rec, uint16_t v) { EncodeFixed16(static_cast<char*>(rec) + 2, v); }
void SetFirst(void* rec, uint16_t v) { EncodeFixed16(static_cast<char*>(rec), v); }
}  // namespace

tDebugInfo::tDebugInfo()
    : names_(new tStringCollection(5, 5)),
      groups_(new tRCollection(5, 5, kPairSize)),
      entries_(new tRCollection(20, 20, kPairSize)) {}

tDebugInfo::tDebugInfo(tStream& stream) : tSObject(stream) {
  // A constructor that throws gets no destructor call, so what has been read so far is freed here.
  // The pointers start as null, which lets FreeAll run after a failure at any step.
  try {
    names_ = new tStringCollection(stream);
    uint16_t groupCount = stream.ReadWord();
    groups_ = new tRCollection(groupCount < 5 ? 5 : groupCount, 5, kPairSize);
    for (uint16_t i = 0; i < groupCount; ++i) {
      uint16_t name = stream.ReadWord();
      uint16_t count = stream.ReadWord();
      groups_->Insert(NewPair(name, count));
    }
    entries_ = new tRCollection(stream);
    // The look-up reads two words of every entry.
    if (entries_->Count() > 0 && entries_->ItemSize() != kPairSize) {
      stream.RaiseException(objlib::kStElemError, entries_->ItemSize());
    }
  } catch (...) {
    FreeAll();
    throw;
  }
}

tDebugInfo::~tDebugInfo() { FreeAll(); }

void tDebugInfo::FreeAll() {
  FreeAndNil(names_);
  FreeAndNil(groups_);
  FreeAndNil(entries_);
}

void tDebugInfo::Store(tStream& stream) {
  tSObject::Store(stream);
  // The order of names, groups and entries must stay the one the stream constructor reads.
  names_->Store(stream);
  stream.WriteWord(static_cast<uint16_t>(groups_->Count()));
  for (int i = 0; i < groups_->Count(); ++i) {
    // A null group is written as two zero words, so the number of pairs still matches the count
    // written before them.
    void* g = groups_->At(i);
    stream.WriteWord(g ? First(g) : 0);
    stream.WriteWord(g ? Second(g) : 0);
  }
  entries_->Store(stream);
}

void tDebugInfo::AddInfo(const std::string& name, uint16_t line, uint16_t offset) {
  if (name.empty()) return;
  std::string upper = os::UpperCase1251(name);
  if (line == curLine_ && upper == os::UpperCase1251(curName_)) return;
  // A short string has one length byte, hence the cut at 255 characters.
  PShortString key = NewShortStr(upper.substr(0, 255));
  int index = 0;
  // Search sets index in both cases: the place of the name found, or the place where a new name
  // keeps the list sorted. A name already present makes the new key superfluous, so it is disposed
  // of.
  if (names_->Search(key, index)) {
    DisposeShortStr(key);
  } else {
    names_->AtInsert(index, key);
    // Names shift behind the new one: groups keep naming the same files.
    for (int g = 0; g < groups_->Count(); ++g) {
      void* rec = groups_->At(g);
      // With names A and C, adding B puts it at 1; the group that pointed to C at 1 must now say
      // 2, and B gets its own group with index 1.
      if (First(rec) >= index) SetFirst(rec, First(rec) + 1);
    }
    groups_->Insert(NewPair(static_cast<uint16_t>(index), 0));
  }
  // On a change of file the insertion point moves to the end of that file's run of entries. With
  // group counts 3 and 2, going back to the first file gives position 3, just before the second
  // file's entries. The first call takes this branch too, since curName_ starts empty, and so sets
  // curGroup_.
  if (upper != os::UpperCase1251(curName_)) {
    uint32_t pos = 0;
    for (int g = 0; g < groups_->Count(); ++g) {
      void* rec = groups_->At(g);
      pos += Second(rec);
      if (First(rec) == index) {
        curGroup_ = g;
        break;
      }
    }
    insertPos_ = static_cast<uint16_t>(pos);
    curName_ = upper;
  }
  entries_->AtInsert(insertPos_, NewPair(offset, line));
  void* group = groups_->At(curGroup_);
  // The count must grow with each inserted entry, because the look-up finds an entry's file by
  // adding up these counts.
  SetSecond(group, Second(group) + 1);
  ++insertPos_;
  curLine_ = line;
}

void tDebugInfo::OffsetTransfer(uint16_t from, int16_t delta) {
  for (int i = 0; i < entries_->Count(); ++i) {
    void* e = entries_->At(i);
    // The sum is cut back to 16 bits: an entry at 10 with a delta of -3 moves to 7.
    if (e != nullptr && First(e) >= from) SetFirst(e, static_cast<uint16_t>(First(e) + delta));
  }
}

bool tDebugInfo::GetInfoFromOffset(uint16_t offset, std::string& name, uint16_t& line) const {
  int count = entries_->Count();
  if (count == 0) return false;
  int candidate = 0;
  auto offsetOf = [&](int i) {
    void* e = entries_->At(i);
    return e ? First(e) : 0;
  };
  // Entries are ordered by file, not by offset, so the scan cannot stop early. The test is
  // strictly below: with offsets 0, 4 and 9, a look-up of 9 picks the entry at 4.
  for (int i = 1; i < count; ++i) {
    uint16_t o = offsetOf(i);
    if (o < offset && o > offsetOf(candidate)) candidate = i;
  }
  if (offsetOf(candidate) > offset) return false;
  void* e = entries_->At(candidate);
  line = e ? Second(e) : 0;
  // The entry's index is turned into a group by taking off the counts in turn. With counts 3 and
  // 2, entry 4 is not below 3, becomes 1, and 1 is below 2, so it belongs to the second group.
  int k = candidate;
  for (int g = 0; g < groups_->Count(); ++g) {
    void* rec = groups_->At(g);
    if (k < Second(rec)) {
      // A group read from a stream can hold a name index beyond the names; the look-up then fails
      // instead of reading past the list.
      if (First(rec) >= names_->Count()) return false;
      name = ShortStrToString(static_cast<const uint8_t*>(names_->At(First(rec))));
      return true;
    }
    k -= Second(rec);
  }
  return false;
}
