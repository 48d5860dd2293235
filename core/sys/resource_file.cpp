#include "core/sys/resource_file.h"

#include "core/sys/res_format.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

char16_t Fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

uint32_t Aligned(uint64_t n) {
  return static_cast<uint32_t>((n + kResAlign - 1) & ~uint64_t{kResAlign - 1});
}

// A type or name inside the header; false when it runs past the header.
bool ReadId(ByteReader& r, TResId* id) {
  uint16_t first = 0;
  if (!r.ReadU16(&first)) return false;
  if (first == kResNumericId) {
    id->Numeric = true;
    id->Text.clear();
    return r.ReadU16(&id->Id);
  }
  id->Numeric = false;
  id->Text.clear();
  for (uint16_t c = first; c != 0;) {
    id->Text.push_back(static_cast<char16_t>(c));
    if (!r.ReadU16(&c)) return false;
  }
  return true;
}

void PutId(std::string* out, const TResId& id) {
  if (id.Numeric) {
    PutFixed16(out, kResNumericId);
    PutFixed16(out, id.Id);
    return;
  }
  for (char16_t c : id.Text) PutFixed16(out, c);
  PutFixed16(out, 0);
}

}  // namespace

TResId TResId::Named(std::string_view name) { return TResId{false, 0, os::Cp1251ToUtf16(name)}; }

bool TResId::Matches(const TResId& other) const {
  if (Numeric != other.Numeric) return false;
  if (Numeric) return Id == other.Id;
  if (Text.size() != other.Text.size()) return false;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Fold(Text[i]) != Fold(other.Text[i])) return false;
  }
  return true;
}

void TResourceFile::LoadFromFile(const std::string& FileName) {
  os::FileSystem* fs = os::CurrentFileSystem();
  std::unique_ptr<os::File> file;
  uint64_t size = 0;
  int err = fs->Open(FileName, os::kOpenRead, 0, &file);
  if (err == 0) err = file->Size(&size);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (err == 0 && size > 0) err = os::ReadAll(*file, 0, bytes.data(), bytes.size());
  if (err != 0) throw EOSError(FileName, err);
  LoadFromBytes(bytes, FileName);
}

void TResourceFile::LoadFromBytes(std::string_view Bytes, const std::string& FileName) {
  std::vector<std::unique_ptr<TResourceEntry>> entries;
  size_t at = 0;
  while (at < Bytes.size()) {
    auto damaged = [&] {
      return EResFileError(Format(_SResFileDamaged, FileName.c_str(), static_cast<unsigned>(at)));
    };
    ByteReader head(Bytes.substr(at));
    uint32_t dataSize = 0, headerSize = 0;
    head.ReadU32(&dataSize);
    head.ReadU32(&headerSize);
    if (!head.ok() || headerSize < kResMinHeader || headerSize > head.remaining() + 8 ||
        dataSize > Bytes.size() - at - headerSize) {
      throw damaged();
    }
    auto entry = std::make_unique<TResourceEntry>();
    ByteReader names(Bytes.substr(at + 8, headerSize - 8));
    if (!ReadId(names, &entry->type_) || !ReadId(names, &entry->name_)) throw damaged();
    const size_t tail = Aligned(8 + names.position());
    if (tail + kResFixedTail > headerSize) throw damaged();
    entry->language_ = DecodeFixed16(Bytes.data() + at + tail + 6);
    entry->header_.assign(Bytes.substr(at, headerSize));
    entry->data_.assign(Bytes.substr(at + headerSize, dataSize));
    entries.push_back(std::move(entry));
    // The last entry's padding may be missing.
    at = std::min<uint64_t>(Aligned(uint64_t{at} + headerSize + dataSize), Bytes.size());
  }
  entries_ = std::move(entries);
}

std::string TResourceFile::SaveToBytes() const {
  std::string out;
  for (const auto& e : entries_) {
    std::string header = e->header_;
    EncodeFixed32(header.data(), static_cast<uint32_t>(e->data_.size()));
    out += header;
    out += e->data_;
    out.resize(Aligned(out.size()), '\0');
  }
  return out;
}

void TResourceFile::SaveToFile(const std::string& FileName) const {
  const std::string bytes = SaveToBytes();
  if (int err = os::ReplaceFile(*os::CurrentFileSystem(), FileName, bytes.data(), bytes.size())) {
    throw EOSError(FileName, err);
  }
}

TResourceEntry* TResourceFile::FindEntry(const TResId& Type, const TResId& Name,
                                         uint16_t Language) {
  for (const auto& e : entries_) {
    if (e->type_.Matches(Type) && e->name_.Matches(Name) &&
        (Language == kResAnyLanguage || e->language_ == Language)) {
      return e.get();
    }
  }
  return nullptr;
}

TResourceEntry* TResourceFile::AddEntry(const TResId& Type, const TResId& Name, uint16_t Language) {
  auto entry = std::make_unique<TResourceEntry>();
  entry->type_ = Type;
  entry->name_ = Name;
  entry->language_ = Language;
  std::string& h = entry->header_;
  PutFixed32(&h, 0);
  PutFixed32(&h, 0);
  PutId(&h, Type);
  PutId(&h, Name);
  h.resize(Aligned(h.size()), '\0');
  PutFixed32(&h, 0);  // DataVersion
  PutFixed16(&h, kResDefaultMemoryFlags);
  PutFixed16(&h, Language);
  PutFixed32(&h, 0);  // Version
  PutFixed32(&h, 0);  // Characteristics
  EncodeFixed32(h.data() + 4, static_cast<uint32_t>(h.size()));
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}
