/*
 * Turns archive heads and the list of items into bytes and back, sums the bytes of a volume, and
 * builds or recognises volume file names. Heads go through matching Encode and Decode pairs, so a
 * change to one side needs the same change on the other. The list is gathered in one string by
 * StoreToStream, and LoadFromStream parses it from memory through ContentReader, which compares
 * lengths with the bytes left before anything is copied.
 */
#include "dbui/archive/archive_format.h"

#include <algorithm>
#include <cstring>

#include "core/checksum/crc_step.h"
#include "dbui/archive/archive_errors.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

enum : uint8_t { kKindResource = 1, kKindGroup = 2, kKindContent = 3 };

// Reads the plain content with every length and count checked against the
// bytes that are left.
class ContentReader {
 public:
  // Keeps a reference, so the string has to outlive the reader and stay unchanged while pointers
  // from Take are in use.
  explicit ContentReader(const std::string& bytes) : bytes_(bytes) {}

  const char* Take(uint64_t n) {
    // pos_ stays at or below the size, so this subtraction cannot wrap, whereas pos_ + n could for
    // a huge damaged n. With 10 bytes and pos_ at 6, a U64 asks for 8, finds 4 and raises.
    if (n > bytes_.size() - pos_) throw EArchiveContent("Оглавление повреждено: данные обрываются");
    const char* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }
  uint8_t U8() { return uint8_t(*Take(1)); }
  uint32_t U32() { return DecodeFixed32(Take(4)); }
  uint64_t U64() { return DecodeFixed64(Take(8)); }
  uint64_t Left() const { return bytes_.size() - pos_; }

  void ItemHead(tItem& item) {
    uint32_t n = U32();
    item.Name.assign(Take(n), n);
    item.OriginalSize = U64();
  }
  void PackedSize(tGroupContentItem& item) {
    item.PackedSize = U64();
    item.Compressed = U8();
  }

 private:
  const std::string& bytes_;
  uint64_t pos_ = 0;
};

// The smallest body of a group member: name length, original size, packed
// size and the flag.
constexpr uint64_t kMinMemberSize = 4 + 8 + 8 + 1;

// Reads the fields in the order in which StoreToStream writes them. There are no separators, so
// one field out of step would shift all that follows.
Owned<tItem> ReadItem(ContentReader& r) {
  uint8_t kind = r.U8();
  switch (kind) {
    case kKindResource:
    case kKindGroup: {
      Owned<tArchiveResourceDescription> item;
      if (kind == kKindGroup)
        item.reset(new tArchiveGroupDescription);
      else
        item.reset(new tArchiveResourceDescription);
      r.ItemHead(*item);
      r.PackedSize(*item);
      item->Offset = r.U64();
      // A group is stored as a resource followed by its member list, so the shared fields are read
      // first and the cast decides whether a list follows.
      if (auto* group = As<tArchiveGroupDescription>(item.get())) {
        uint32_t count = r.U32();
        // Tested before reserve: with 100 bytes left at most 100 / 21 = 4 members can follow, so a
        // count of 5 is refused without allocating.
        if (count > r.Left() / kMinMemberSize)
          throw EArchiveContent("Оглавление повреждено: неверное число элементов группы");
        group->Members.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
          auto member = MakeOwned<tGroupContentItem>();
          r.ItemHead(*member);
          r.PackedSize(*member);
          group->Members.push_back(std::move(member));
        }
      }
      return item;
    }
    case kKindContent: {
      auto item = MakeOwned<tContentResource>();
      r.ItemHead(*item);
      item->Data.assign(r.Take(item->OriginalSize), item->OriginalSize);
      return item;
    }
    default:
      throw EWrongTypeId(Format("Недопустимый тип элемента оглавления %d", int(kind)));
  }
}

void PutItemHead(std::string* s, const tItem& item) {
  PutFixed32(s, uint32_t(item.Name.size()));
  s->append(item.Name);
  PutFixed64(s, item.OriginalSize);
}

void PutPackedSize(std::string* s, const tGroupContentItem& item) {
  PutFixed64(s, item.PackedSize);
  PutFixed8(s, item.Compressed);
}

// Reads from the current position, not from the start. Nothing left gives an empty string, which
// LoadFromStream then refuses when it asks for the count.
std::string ReadAll(TStream* stream) {
  int64_t left = stream->Size() - stream->Position();
  std::string bytes;
  if (left <= 0) return bytes;
  bytes.resize(size_t(left));
  stream->ReadBuffer(bytes.data(), int32_t(left));
  return bytes;
}

std::string NumberedName(const std::string& base, int64_t number, const char* ext) {
  return Format("%s_%03lld%s", base.c_str(), static_cast<long long>(number), ext);
}

}  // namespace

std::string TArchiveVolumeHead::Encode() const {
  std::string s;
  PutFixed64(&s, ContentOffset);
  char guid[16];
  EncodeGUID(guid, ArchiveGUID);
  s.append(guid, 16);
  PutFixed64(&s, VolumeOffset);
  PutFixed32(&s, VolumeNumber);
  PutFixed32(&s, DataCheck);
  return s;
}

TArchiveVolumeHead TArchiveVolumeHead::Decode(const char* p) {
  TArchiveVolumeHead h;
  h.ContentOffset = DecodeFixed64(p);
  h.ArchiveGUID = DecodeGUID(p + 8);
  h.VolumeOffset = DecodeFixed64(p + 24);
  h.VolumeNumber = DecodeFixed32(p + 32);
  h.DataCheck = DecodeFixed32(p + kVolumeDataCheckOffset);
  return h;
}

// The sum starts at byte 40, so DataCheck itself stays out of it and can be filled in afterwards.
// A volume with nothing behind its head skips the loop: the inverted start value is 0, which comes
// back as 1.
uint32_t VolumeDataCheck(TStream* Volume) {
  const int64_t size = Volume->Size();
  std::string piece(65536, '\0');
  uint32_t crc = 0xFFFFFFFFu;
  for (int64_t at = kArchiveVolumeHeadSize; at < size;) {
    const int32_t want = int32_t(std::min<int64_t>(size - at, int64_t(piece.size())));
    const int32_t n = Volume->ReadAt(at, piece.data(), want);
    if (n <= 0) throw EReadError("Том архива обрывается до конца");
    crc = UpDateCRC(crc, piece.data(), size_t(n));
    at += n;
  }
  crc = ~crc;
  return crc == 0 ? 1 : crc;
}

TArchiveVolumeHead TArchiveVolumeHead::Read(TStream* Stream) {
  char bytes[kArchiveVolumeHeadSize];
  Stream->ReadBuffer(bytes, kArchiveVolumeHeadSize);
  return Decode(bytes);
}

std::string TArchiveContentHead::Encode() const {
  std::string s;
  PutFixed64(&s, PackedSize);
  PutFixed64(&s, OriginalSize);
  PutFixed64(&s, VolumeSize);
  PutFixed8(&s, Encrypted);
  PutFixed8(&s, Compressed);
  // Three 8-byte sizes and two flags make 26 bytes; six zeros fill the head up to its fixed 32.
  s.append(6, '\0');
  return s;
}

TArchiveContentHead TArchiveContentHead::Decode(const char* p) {
  TArchiveContentHead h;
  h.PackedSize = DecodeFixed64(p);
  h.OriginalSize = DecodeFixed64(p + 8);
  h.VolumeSize = DecodeFixed64(p + 16);
  h.Encrypted = uint8_t(p[24]);
  h.Compressed = uint8_t(p[25]);
  return h;
}

TArchiveContentHead TArchiveContentHead::Read(TStream* Stream) {
  char bytes[kContentHeadSize];
  Stream->ReadBuffer(bytes, kContentHeadSize);
  return Decode(bytes);
}

void tBaseArchiveContent::LoadFromStream(TStream* Stream) {
  std::string bytes = ReadAll(Stream);
  ContentReader r(bytes);
  uint32_t count = r.U32();
  // Every item takes at least its kind byte, name length and original size.
  if (count > r.Left() / 13)
    throw EArchiveContent("Оглавление повреждено: неверное число элементов");
  std::vector<Owned<tItem>> items;
  items.reserve(count);
  for (uint32_t i = 0; i < count; ++i) items.push_back(ReadItem(r));
  // Moved in after the last item was read, so an exception on the way leaves the previous list in
  // place.
  items_ = std::move(items);
}

// A group counts by its own total; adding its members as well would count the same bytes twice.
uint64_t tBaseArchiveContent::CountOriginalSizes() const {
  uint64_t sum = 0;
  for (const auto& item : items_)
    if (auto* r = As<tArchiveResourceDescription>(item.get())) sum += r->OriginalSize;
  return sum;
}

uint64_t tBaseArchiveContent::CountCompressedSizes() const {
  uint64_t sum = 0;
  for (const auto& item : items_)
    if (auto* r = As<tArchiveResourceDescription>(item.get())) sum += r->PackedSize;
  return sum;
}

// Looks at top-level names, not at group members. The pointer belongs to the content and becomes
// invalid when LoadFromStream replaces the items.
tItem* tBaseArchiveContent::Find(const std::string& Name) const {
  std::string wanted = os::UpperCase1251(Name);
  for (const auto& item : items_)
    if (os::UpperCase1251(item->Name) == wanted) return item.get();
  return nullptr;
}

void tBaseArchiveContent::OpenResource(const std::string& Name, TStream* Stream) const {
  for (const auto& item : items_) {
    if (item->Name != Name) continue;
    if (auto* content = As<tContentResource>(item.get())) {
      if (!content->Data.empty())
        Stream->WriteBuffer(content->Data.data(), int32_t(content->Data.size()));
      return;
    }
    break;
  }
  throw EArchiveContent_ContentResourceNotFound(
      Format("Ресурс с идентификатором %s не найден в оглавлении.", Name.c_str()));
}

// Builds all bytes first and writes them at once, so an item of an unknown type raises before
// anything reaches Stream.
void tArchiverArchiveContent::StoreToStream(TStream* Stream) const {
  std::string s;
  PutFixed32(&s, uint32_t(items_.size()));
  for (const auto& item : items_) {
    if (auto* r = As<tArchiveResourceDescription>(item.get())) {
      auto* group = As<tArchiveGroupDescription>(r);
      PutFixed8(&s, group ? kKindGroup : kKindResource);
      PutItemHead(&s, *r);
      PutPackedSize(&s, *r);
      PutFixed64(&s, r->Offset);
      if (group) {
        PutFixed32(&s, uint32_t(group->Members.size()));
        for (const auto& m : group->Members) {
          PutItemHead(&s, *m);
          PutPackedSize(&s, *m);
        }
      }
    } else if (auto* c = As<tContentResource>(item.get())) {
      PutFixed8(&s, kKindContent);
      PutItemHead(&s, *c);
      // The reader takes OriginalSize as the length of these bytes, so the two must agree;
      // CreateResource sets one from the other.
      s += c->Data;
    } else {
      throw EWrongTypeId(
          Format("Недопустимый тип элемента оглавления %s", item->ClassName().c_str()));
    }
  }
  Stream->WriteBuffer(s.data(), int32_t(s.size()));
}

void tArchiverArchiveContent::CreateResource(const std::string& Name, TStream* Stream) {
  auto item = MakeOwned<tContentResource>();
  item->Name = Name;
  Stream->SetPosition(0);
  item->Data = ReadAll(Stream);
  item->OriginalSize = item->Data.size();
  Add(std::move(item));
}

std::string SingleVolumeFileName(const std::string& base) { return base + ".mdba"; }

// With contentNumber 3, volumes 1 to 5 get the endings _001, _002, _000, _003 and _004: those
// behind the content volume move down by one, which leaves no gap.
std::string VolumeFileName(const std::string& base, int64_t number, int64_t contentNumber) {
  if (contentNumber == 0 || number < contentNumber) return NumberedName(base, number, ".mdba");
  if (number == contentNumber) return NumberedName(base, 0, ".mdba");
  return NumberedName(base, number - 1, ".mdba");
}

std::string TempVolumeFileName(const std::string& base, int64_t number) {
  return number == 0 ? base + ".tmp" : NumberedName(base, number, ".tmp");
}

TArchiveFileKind DetectArchiveFile(const std::string& fileName) {
  TArchiveFileKind kind;
  try {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    char bytes[kArchiveVolumeHeadSize];
    if (file.Read(bytes, kArchiveVolumeHeadSize) == kArchiveVolumeHeadSize &&
        TArchiveVolumeHead::Decode(bytes).VolumeNumber > 0 && fileName.size() >= 9) {
      kind.MultiVolumed = true;
      // Nine characters are the tail of a name such as B_007.mdba: underscore, three digits and
      // .mdba. The length test above keeps the subtraction from wrapping.
      kind.BaseName = fileName.substr(0, fileName.size() - 9);
      return kind;
    }
  } catch (const EStreamError&) {
    // An unreadable file is taken for a single volume; opening it later reports why.
  }
  size_t slash = fileName.rfind('/');
  size_t dot = fileName.rfind('.');
  // A dot before the last slash belongs to a directory: /a.b/file keeps its whole name, while
  // /a/b.mdba becomes /a/b.
  kind.BaseName = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                      ? fileName.substr(0, dot)
                      : fileName;
  return kind;
}
