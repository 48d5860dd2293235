// The writer and reader of archives: `tArchiver` and `tExtractor`, with
// `tGroupArchiver` and `tGroupExtractor` for the members of one group. They
// keep the content in memory and hand out one stream (or group object) at a
// time; every volume file is created, opened, closed and named by handlers
// that the owner installs on the archiver or extractor for the events below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "dbui/archive/archive_format.h"
#include "dbui/archive/compression_streams.h"
#include "dbui/archive/volume_streams.h"

class TSafeRef;
class tVolumeCheckStream;
class TStrings;

// A new volume is needed for writing (tEvent_Archiver_CreateVolume).
inline constexpr std::string_view kEvArchiverCreateVolume = "F134Q88K8";
// A written volume was closed (tEvent_Archiver_CloseVolume): give the file
// its final name and return it.
inline constexpr std::string_view kEvArchiverCloseVolume = "78UKBNYEG";
// The content volume is needed for reading (tEvent_BaseArchiverExtractor_OpenReadArchive).
inline constexpr std::string_view kEvArchiverOpenReadArchive = "5UP59CK6G";
// The content volume of an existing archive is needed for writing (same record).
inline constexpr std::string_view kEvArchiverOpenWriteArchive = "64WPI1GYW";
// A volume is needed for reading (tEvent_BaseArchiverExtractor_OpenVolume).
inline constexpr std::string_view kEvArchiverOpenVolume = "AGQ1RPEMW";
// The LZMA coder reported progress (tEvent_Archiver_Progress).
inline constexpr std::string_view kEvArchiverProgress = "B5CL314UG";

struct tEvent_Archiver_CreateVolume {
  TStream* Stream = nullptr;  // filled by the handler; the archiver owns it afterwards
  std::string ArchiveName;
  int64_t VolumeNumber = 0;
};

struct tEvent_Archiver_CloseVolume {
  TStream* Stream = nullptr;  // always nil: the volume has been freed and its file closed
  std::string ArchiveName;
  uint8_t ContentWritten = 0;
  int32_t VolumeNumber = 0;
  std::string ResultFileName;  // filled by the handler
};

struct tEvent_BaseArchiverExtractor_OpenReadArchive {
  TStream* Stream = nullptr;
  std::string ArchiveName;
  uint8_t MultiVolumed = 0;
};

struct tEvent_BaseArchiverExtractor_OpenVolume : tEvent_SplittingStream_CreateStream {
  std::string ArchiveName;
  int32_t ContentVolumeNumber = 0;
};

struct tEvent_Archiver_Progress {
  uint64_t OriginalBytes = 0;
  uint64_t CompressedBytes = 0;
};

class tBaseArchiverExtractor : public TSBaseClass {
  KALO_CLASS(tBaseArchiverExtractor, TSBaseClass)
 public:
  // A non-empty password becomes the 32-byte key (ArchiveKey).
  tBaseArchiverExtractor(const std::string& ArchiveName, const std::string& Password);
  ~tBaseArchiverExtractor() override;

  // Reads the content of an existing archive.
  virtual void ReadContent();
  // Reads every volume of the archive (after its content) and compares its
  // bytes with the check sum in its head; EExtractor_WrongVolume when one
  // differs. Volumes without check sum pass.
  void VerifyVolumes();
  // The content, read on first use; EExtractor_ContentIsEmpty when empty.
  tBaseArchiveContent* get_ArchiveContent();
  // Appends a listing of the content to List (plain: group names in
  // brackets with their members, top-level resources after "[]"; verbose: a
  // table of attributes, sizes and ratios).
  void ListContent(bool Verbose, TStrings* List);

  const std::string& ArchiveName() const { return archiveName_; }
  bool MultiVolumed() const { return multiVolumed_ != 0; }
  void SetMultiVolumed(bool Value) { multiVolumed_ = Value; }
  int64_t VolumeSize() const { return volumeSize_; }
  const TGUID& ArchiveGUID() const { return guid_; }

 protected:
  friend class tArchiver;
  // Handler of kEvConcatenatingStreamCreate: asks the owner for the volume
  // and checks its head.
  void hnd_OpenVolume(TComEvent& event);
  // Reads and checks the head of a volume opened for volume `number`.
  TArchiveVolumeHead CheckVolumeHead(TStream* stream, int64_t number);
  // Where volume `number` starts in the archive stream.
  int64_t ExpectedVolumeOffset(int64_t number) const;

  Owned<tBaseArchiveContent> content_;
  Owned<tBaseSplitConcatenateStream> stream_;
  std::string key_;
  TGUID guid_;
  std::string archiveName_;
  int32_t contentVolumeNumber_ = 0;
  int64_t contentVolumeOffset_ = 0;
  uint64_t contentPackedSize_ = 0;
  int64_t volumeSize_ = 0;
  int64_t contentPosition_ = 0;
  int64_t currentVolume_ = 0;
  uint8_t multiVolumed_ = 0;
  bool contentRead_ = false;
};

class tGroupArchiver;

// Called by Finish with the processed and the compressed totals.
using TArchiverAfterFinishProc = void (*)(uint64_t processed, uint64_t compressed);

class tArchiver : public tBaseArchiverExtractor {
  KALO_CLASS(tArchiver, tBaseArchiverExtractor)
 public:
  // A new archive with a new GUID.
  tArchiver(const std::string& ArchiveName, const std::string& Password);
  ~tArchiver() override;

  // Size below 65536, or a second call, raise EArchiver_InvalidVolumeSize.
  void SetVolumeSize(int64_t Size);
  void SetCompressionMethod(int Method);
  int CompressionMethod() const { return method_; }
  void SetEncryptContent(bool Value) { encryptContent_ = Value; }
  void SetAfterFinish(TArchiverAfterFinishProc Proc) { afterFinish_ = Proc; }
  const std::string& ResultFileName() const { return resultFileName_; }
  uint64_t ProcessedTotal() const { return processed_; }
  uint64_t CompressedTotal() const { return compressed_; }

  // Reads the content of the existing archive to append to it and keeps a
  // copy of the plain content in ArchiveName + ".cnt" until Finish.
  void ReadContent() override;

  // A new resource; the caller writes, finishes and frees the stream.
  TSCompressionStream* CreateResource(const std::string& Name);
  TSCompressionStream* CreateResource(const std::string& Name, int Method, const std::string& Key);
  // A new group; the caller fills, finishes and frees it.
  tGroupArchiver* CreateGroup(const std::string& Name);
  tGroupArchiver* CreateGroup(const std::string& Name, int Method, const std::string& Key);
  // Places the content and closes the archive; nothing when nothing was added.
  void Finish();

  tArchiverArchiveContent* get_ArchiverArchiveContent();

 private:
  void EnsureStream();
  void TurnToSplitting();
  // The checks of a new resource or group and its item.
  void CheckNewItem(const std::string& Name);
  TLZMAProgressProc Progress();
  void Progressed(uint32_t original, uint32_t compressed);
  void hnd_CreateVolume(TComEvent& event);
  void hnd_OpenWriteVolume(TComEvent& event);
  void hnd_CloseVolume(TComEvent& event);
  // Puts the check sum of what was written into the volume's head, syncs the
  // file and reads it back; EWriteError when the disk holds anything else.
  void CheckWrittenVolume(tVolumeCheckStream* volume);

  Owned<TSafeRef> last_;
  bool abandoned_ = false;
  uint8_t contentWritten_ = 0;
  uint8_t encryptContent_ = 0;
  uint64_t compressed_ = 0;
  uint64_t processed_ = 0;
  int method_ = 0;
  TArchiverAfterFinishProc afterFinish_ = nullptr;
  std::string resultFileName_;
};

class tGroupExtractor;

class tExtractor : public tBaseArchiverExtractor {
  KALO_CLASS(tExtractor, tBaseArchiverExtractor)
 public:
  tExtractor(const std::string& ArchiveName, const std::string& Password);

  // The resource or group of that name (any case), or an inline item;
  // EExtractor_ResourceNotFound when none.
  tItem* FindResource(const std::string& Name);
  // The unpacking stream of a resource or group; the caller frees it.
  // Inline items are refused (they are read through the content).
  tDecompressionStream* OpenResource(const std::string& Name);
  // The reader of a group's members; anything but a group is refused.
  tGroupExtractor* OpenGroup(const std::string& Name);
};

class tGroupArchiver : public TSBaseClass {
  KALO_CLASS(tGroupArchiver, TSBaseClass)
 public:
  // Packs the group into Dest (borrowed) from its current position.
  tGroupArchiver(tArchiveGroupDescription* Group, int Method, const std::string& Key, TStream* Dest,
                 TLZMAProgressProc Progress);
  ~tGroupArchiver() override;

  // A new member: a stored stream over the group's chain, freed by the caller.
  TSCompressionStream* CreateResource(const std::string& Name);
  // Finishes the group's chain (its PackedSize).
  void Finish();

 private:
  tArchiveGroupDescription* group_;
  Owned<TSCompressionStream> chain_;
  Owned<TSafeRef> last_;
};

class tGroupExtractor : public TSBaseClass {
  KALO_CLASS(tGroupExtractor, TSBaseClass)
 public:
  // Reads the group from Source's current position (Source borrowed).
  tGroupExtractor(tArchiveGroupDescription* Group, TStream* Source, const std::string& Key);
  ~tGroupExtractor() override;

  // False when every member has been handed out; else the next member's
  // bytes (the caller frees the stream), skipping what is left of earlier ones.
  bool OpenResource(TStream*& Stream);
  // The member opened last; EGroupExtractor_NoOpenedResource before the first.
  tGroupContentItem* get_CurrentItem();

 private:
  tArchiveGroupDescription* group_;
  int index_ = -1;
  Owned<tDecompressionStream> chain_;
  uint64_t next_ = 0;
};
