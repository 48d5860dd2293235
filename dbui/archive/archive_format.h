// The byte layout of the system's archives: the 40-byte volume head, the
// 32-byte content head, the content (the list of items) and the names of the
// volume files.
//
// An archive is one logical byte space (the archive stream): its volume
// files one after another, each with its head. Single-volume archives (volume
// size 0) have one file B.mdba with volume number 0; multi-volume archives
// number their volumes from 1, every one exactly L bytes long but the last
// and the one before the content volume: when the packed content does not
// fit behind the last data, that volume ends short and the content volume
// starts at the true position (its VolumeOffset); the volumes after it
// follow it at L bytes each.
//
// Volume head, 40 bytes:
//   offset  0  8  ContentOffset
//   offset  8 16  ArchiveGUID
//   offset 24  8  VolumeOffset
//   offset 32  4  VolumeNumber
//   offset 36  4  DataCheck: CRC-32 (start 0xFFFFFFFF, final inversion) of
//                 the file's bytes from offset 40 to its end, written when the
//                 volume is closed; 0 in archives of earlier versions (nothing
//                 to check)
// All integers are little-endian; names are 1251 bytes without terminator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/stream.h"
#include "platform/rtl/interface.h"
#include "platform/rtl/object.h"

constexpr int32_t kArchiveVolumeHeadSize = 40;
constexpr int32_t kContentHeadSize = 32;
constexpr int64_t kMinVolumeSize = 65536;
constexpr int32_t kVolumeDataCheckOffset = 36;

// The DataCheck of a volume's bytes after its head (never 0: a CRC of 0 is
// stored as 1, so 0 keeps meaning "none").
uint32_t VolumeDataCheck(TStream* Volume);

struct TArchiveVolumeHead {
  uint64_t ContentOffset = 0;  // position of the content head in this file, 0 when none
  TGUID ArchiveGUID;
  uint64_t VolumeOffset = 0;  // archive-stream position of this file's first byte
  uint32_t VolumeNumber = 0;
  uint32_t DataCheck = 0;

  std::string Encode() const;
  // `bytes` holds at least kArchiveVolumeHeadSize bytes.
  static TArchiveVolumeHead Decode(const char* bytes);
  // Reads the head at Stream's position; EReadError when the stream is shorter.
  static TArchiveVolumeHead Read(TStream* Stream);
};

struct TArchiveContentHead {
  uint64_t PackedSize = 0;
  uint64_t OriginalSize = 0;
  uint64_t VolumeSize = 0;
  uint8_t Encrypted = 0;
  uint8_t Compressed = 0;

  std::string Encode() const;
  static TArchiveContentHead Decode(const char* bytes);
  static TArchiveContentHead Read(TStream* Stream);
};

// The item head: name and original size.
class tItem : public TObject {
  KALO_CLASS(tItem, TObject)
 public:
  std::string Name;
  uint64_t OriginalSize = 0;
};

// A packed stream's sizes: resources, groups and the members of groups.
class tGroupContentItem : public tItem {
  KALO_CLASS(tGroupContentItem, tItem)
 public:
  uint64_t PackedSize = 0;
  uint8_t Compressed = 0;
};

// Kind 1: one packed stream at Offset of the archive stream.
class tArchiveResourceDescription : public tGroupContentItem {
  KALO_CLASS(tArchiveResourceDescription, tGroupContentItem)
 public:
  uint64_t Offset = 0;
};

// Kind 2: one packed stream whose plain bytes are the members' bytes in order.
class tArchiveGroupDescription : public tArchiveResourceDescription {
  KALO_CLASS(tArchiveGroupDescription, tArchiveResourceDescription)
 public:
  std::vector<Owned<tGroupContentItem>> Members;
};

// Kind 3: a small named blob kept inside the content itself.
class tContentResource : public tItem {
  KALO_CLASS(tContentResource, tItem)
 public:
  std::string Data;
};

// The content: an ordered list of items, freed with it.
class tBaseArchiveContent : public TObject {
  KALO_CLASS(tBaseArchiveContent, TObject)
 public:
  const std::vector<Owned<tItem>>& Items() const { return items_; }
  void Add(Owned<tItem> item) { items_.push_back(std::move(item)); }

  // Replaces the items by those of the plain content in Stream (from its
  // position to its end). A kind other than 1, 2, 3 raises EWrongTypeId; a
  // length or count larger than what is left, or a short content, raises
  // EArchiveContent, so no buffer is sized from damaged bytes.
  void LoadFromStream(TStream* Stream);
  bool IsEmpty() const { return items_.empty(); }
  // Sums over the top-level resources and groups.
  uint64_t CountOriginalSizes() const;
  uint64_t CountCompressedSizes() const;
  // The first resource or group (inline items too) whose name equals Name
  // in upper case; nullptr when none.
  tItem* Find(const std::string& Name) const;
  // Copies the data of the inline item named exactly Name (letter case
  // counts) into Stream; EArchiveContent_ContentResourceNotFound when the
  // first item of that name is not an inline item or there is none.
  void OpenResource(const std::string& Name, TStream* Stream) const;

 protected:
  std::vector<Owned<tItem>> items_;
};

// The writer's content.
class tArchiverArchiveContent : public tBaseArchiveContent {
  KALO_CLASS(tArchiverArchiveContent, tBaseArchiveContent)
 public:
  // Writes the plain content to Stream.
  void StoreToStream(TStream* Stream) const;
  // Adds an inline item holding all bytes of Stream from its start.
  void CreateResource(const std::string& Name, TStream* Stream);
};

// The reader's content.
class tExtractorArchiveContent : public tBaseArchiveContent {
  KALO_CLASS(tExtractorArchiveContent, tBaseArchiveContent)
};

// Volume file names for the base name B.
std::string SingleVolumeFileName(const std::string& base);  // B.mdba
// The final name of volume N when the content head lies in volume Nc (0 while
// it is not known yet, when writing): N < Nc or Nc = 0 gives B_NNN.mdba, N =
// Nc gives B_000.mdba, N > Nc the name of number N - 1.
std::string VolumeFileName(const std::string& base, int64_t number, int64_t contentNumber);
// The name of a volume while it is written: B_NNN.tmp (B.tmp for number 0).
std::string TempVolumeFileName(const std::string& base, int64_t number);

// What a chosen file is: a volume of a multi-volume archive when its first
// 40 bytes read whole and give a volume number above 0 (base name: the file
// name without its last 9 characters), else a single-volume archive (base
// name: the file name without its extension).
struct TArchiveFileKind {
  bool MultiVolumed = false;
  std::string BaseName;
};
TArchiveFileKind DetectArchiveFile(const std::string& fileName);
