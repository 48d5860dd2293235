// Entries of the .RES layout (win_res.h).
#include "lib/objects/win_res.h"

#include <algorithm>

#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/text_compare.h"

namespace resfmt {
namespace {

// One name field: an ordinal, or UTF-16 text converted to the OEM code page.
bool ReadNameField(const ResSource& source, std::string* out, int64_t* consumed) {
  char unit[2];
  // Each unit read adds to consumed, which lets ReadResEntries check the field against the header
  // size afterwards.
  source.Read(unit, 2);
  *consumed += 2;
  uint16_t c = DecodeFixed16(unit);
  if (c == 0xFFFF) {
    source.Read(unit, 2);
    *consumed += 2;
    *out = OrdinalName(DecodeFixed16(unit));
    return true;
  }
  std::u16string units;
  for (int n = 0; c != 0; ++n) {
    // 255 units may pass; a 256th that is not the closing zero fails, so a name without a
    // terminator cannot run on through the stream.
    if (n == kResMaxNameLength) return false;
    units.push_back(static_cast<char16_t>(c));
    source.Read(unit, 2);
    *consumed += 2;
    c = DecodeFixed16(unit);
  }
  std::string ansi;
  if (!os::TryUtf16ToCp1251(units, &ansi)) return false;
  *out = os::AnsiToOem(ansi);
  return true;
}

void PutNameField(std::string* out, const std::string& name) {
  if (IsOrdinalName(name)) {
    PutFixed16(out, 0xFFFF);
    // The casts through uint8_t keep a byte of 0x80 or more from being sign-extended over the
    // other one: bytes 0x80, 0x01 give 0x0180.
    PutFixed16(out, static_cast<uint16_t>(static_cast<uint8_t>(name[2]) |
                                          static_cast<uint8_t>(name[3]) << 8));
    return;
  }
  for (char16_t c : os::Cp1251ToUtf16(os::OemToAnsi(name))) PutFixed16(out, c);
  PutFixed16(out, 0);
}

}  // namespace

uint16_t ResEntry::MemoryFlags() const {
  // Offset 4 steps over the four-byte data version that opens Fixed.
  return DecodeFixed16(reinterpret_cast<const char*>(Fixed.data()) + 4);
}

void ResEntry::SetMemoryFlags(uint16_t flags) {
  EncodeFixed16(reinterpret_cast<char*>(Fixed.data()) + 4, flags);
}

std::string OrdinalName(uint16_t id) {
  return std::string{'\xFF', '\xFF', static_cast<char>(id & 0xFF), static_cast<char>(id >> 8)};
}

bool IsOrdinalName(std::string_view name) {
  return name.size() == 4 && name[0] == '\xFF' && name[1] == '\xFF';
}

std::string ResPrefix32() {
  // Two ordinals take 4 bytes each, so the header is 8 + 8 + 16 = 32 bytes, without fill.
  ResEntry empty;
  empty.Type = OrdinalName(0);
  empty.Name = OrdinalName(0);
  return EncodeResHeader(empty);
}

// The outer remainder turns a full 4 into 0: size 5 gives 3 bytes, size 8 none.
std::string ResPadding(int64_t size) { return std::string((4 - size % 4) % 4, '\0'); }

std::string EncodeResHeader(const ResEntry& entry) {
  std::string names;
  PutNameField(&names, entry.Type);
  PutNameField(&names, entry.Name);
  std::string out;
  PutFixed32(&out, entry.DataSize);
  PutFixed32(&out, 0);  // header size, below
  out += names;
  // out already holds the 8 leading bytes, so the fill counts from the header's start. An ordinal
  // type and the name "AB" give 8 + 4 + 6 = 18, hence 2 bytes of fill and a header size of 36.
  out += ResPadding(static_cast<int64_t>(out.size()));
  out.append(reinterpret_cast<const char*>(entry.Fixed.data()), kResFixedSize);
  EncodeFixed32(out.data() + 4, static_cast<uint32_t>(out.size()));
  return out;
}

bool ReadResEntries(const ResSource& source, const std::function<void(ResEntry&)>& take) {
  const int64_t size = source.Size();
  int64_t pos = 0;
  while (pos < size) {
    if (size - pos < 8) return false;
    ResEntry e;
    source.Seek(pos);
    char head[8];
    source.Read(head, 8);
    e.DataSize = DecodeFixed32(head);
    e.HeaderSize = DecodeFixed32(head + 4);
    // Summed in 64 bits, since two large 32-bit sizes could wrap round and pass the check below.
    const int64_t end = pos + int64_t{e.HeaderSize} + e.DataSize;
    if (end > size) return false;
    int64_t consumed = 8;
    // Name fields must end inside the header before the fixed fields.
    const auto fieldsFit = [&] { return consumed + kResFixedSize <= e.HeaderSize; };
    // An accepted header has room for the 8 leading bytes and the fixed fields, so end lies beyond
    // pos and the loop advances even when the data is empty.
    if (!fieldsFit() || !ReadNameField(source, &e.Type, &consumed) || !fieldsFit() ||
        !ReadNameField(source, &e.Name, &consumed)) {
      return false;
    }
    consumed += static_cast<int64_t>(ResPadding(consumed).size());
    if (consumed + kResFixedSize > e.HeaderSize) return false;
    source.Seek(pos + consumed);
    source.Read(e.Fixed.data(), kResFixedSize);
    e.DataPos = pos + e.HeaderSize;
    // The callback may move the stream, as later reads seek first, but must leave DataSize alone:
    // the padding is computed from it.
    take(e);
    pos = end;
    // Alignment after the data: skipped when it is all zero.
    const int64_t pad =
        std::min<int64_t>(static_cast<int64_t>(ResPadding(e.DataSize).size()), size - pos);
    if (pad > 0) {
      char fill[4] = {};
      source.Seek(pos);
      source.Read(fill, static_cast<size_t>(pad));
      // Non-zero bytes are taken as the start of the next entry, so data written without padding
      // can be read too.
      if (std::string_view(fill, pad).find_first_not_of('\0') == std::string_view::npos) pos += pad;
    }
  }
  return true;
}

ResEntry* ResIndex::Find(const std::string& name) {
  // The type plays no part, so one name cannot stand under two types. The pointer goes into the
  // vector and holds only until entries are added or removed.
  for (ResEntry& e : entries_) {
    if (SameText(e.Name, name)) return &e;
  }
  return nullptr;
}

bool ResIndex::Add(ResEntry entry) {
  if (Find(entry.Name) != nullptr) return false;
  if (std::find(types_.begin(), types_.end(), entry.Type) == types_.end()) {
    types_.push_back(entry.Type);
  }
  // Inserting at the lower bound keeps the entries sorted by CompareText, the order in which
  // WriteResFile writes them.
  auto at = std::lower_bound(
      entries_.begin(), entries_.end(), entry.Name,
      [](const ResEntry& x, const std::string& k) { return CompareText(x.Name, k) < 0; });
  entries_.insert(at, std::move(entry));
  return true;
}

ResEntry& ResIndex::Make(const std::string& type, const std::string& name, bool* added) {
  // Cut to the longest name ReadNameField accepts.
  const std::string key = name.substr(0, kResMaxNameLength);
  *added = Find(key) == nullptr;
  if (*added) {
    ResEntry e;
    e.Type = type;
    e.Name = key;
    e.SetMemoryFlags(kResDefaultMemoryFlags);
    Add(std::move(e));
  }
  // Looked up again because Add took the entry by value and moved it into the vector.
  return *Find(key);
}

void ResIndex::Remove(const std::string& name) {
  std::erase_if(entries_, [&](const ResEntry& e) { return SameText(e.Name, name); });
}

ResEntry& ResIndex::BeginStore(const std::string& type, const std::string& name, int64_t end,
                               bool* added) {
  ResEntry& e = Make(type, name, added);
  // DataSize keeps its former value until FinishStore computes it from this position.
  e.DataPos = end;
  modified_ = true;
  return e;
}

void ResIndex::FinishStore(const std::string& name, int64_t end) {
  ResEntry* e = Find(name);
  if (e == nullptr) return;
  // Data begun at 100 and ended at 164 gets size 64.
  e->DataSize = static_cast<uint32_t>(end - e->DataPos);
  modified_ = true;
}

void ResIndex::Delete(const std::string& name) {
  if (Find(name) == nullptr) return;
  Remove(name);
  modified_ = true;
}

void ResIndex::DeleteAll() {
  // The types met so far stay; only the entries go.
  Clear();
  modified_ = true;
}

void WriteResFile(const ResIndex& index, bool upperNames,
                  const std::function<void(const std::string&)>& write,
                  const std::function<void(const ResEntry&)>& copyData) {
  write(ResPrefix32());
  const std::string empty = OrdinalName(0);
  for (const ResEntry& e : index.Entries()) {
    if (e.Name == empty) continue;
    ResEntry out = e;
    // Ordinals are left out because their bytes are a number: upper-casing the low byte of 97
    // would make it 65.
    if (upperNames && !IsOrdinalName(out.Name)) out.Name = os::UpperCase866(out.Name);
    write(EncodeResHeader(out));
    // copyData has to write exactly DataSize bytes, or the padding after it misaligns the next
    // header.
    copyData(e);
    write(ResPadding(e.DataSize));
  }
}

}  // namespace resfmt
