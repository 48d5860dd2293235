/*
 * Writes and reads archives that may be split over several volumes. Both sides work on stream_,
 * one logical stream that requests its volumes through events: the owner supplies the files, and
 * the handlers here check or write their heads. A writer creates items one at a time, and Finish
 * packs the item list behind the data. A reader loads that list on first use and then seeks to an
 * item's offset. Appending joins the two: the list is read first, then the reading stream is
 * exchanged for a writing one that starts over the old list.
 */
#include "dbui/archive/archiver.h"

#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "core/sys/files.h"
#include "core/sys/guid_string.h"
#include "dbui/archive/archive_errors.h"
#include "dbui/archive/volume_check_stream.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/handle.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr int32_t kCopyPiece = 65536;
constexpr int32_t kSkipPiece = 32768;

std::string CheckSumMismatch(int64_t number) {
  return Format("Архив повреждён: не совпадает контрольная сумма тома %lld",
                static_cast<long long>(number));
}

std::string NoStreamMessage(int64_t number) {
  return Format("Поток на том с номером %lld не установлен", static_cast<long long>(number));
}

// Reads `count` bytes of `source` into memory piece by piece, so a damaged
// size never sizes a buffer beyond the bytes that are really there.
void ReadPacked(TStream* source, uint64_t count, TMemoryStream* dest) {
  std::string piece(kCopyPiece, '\0');
  while (count > 0) {
    int32_t want = int32_t(std::min<uint64_t>(count, kCopyPiece));
    // Read may deliver less than asked, so count goes down by n and the loop goes on. Running dry
    // before count bytes is an error here, unlike in CopyAll.
    int32_t n = source->Read(piece.data(), want);
    if (n <= 0) throw EReadError("Оглавление обрывается до конца");
    dest->WriteBuffer(piece.data(), n);
    count -= uint64_t(n);
  }
}

// Takes a Read of 0 or less as the end of the data, so a source that is too short is not noticed
// here.
void CopyAll(TStream* source, TStream* dest) {
  std::string piece(kCopyPiece, '\0');
  for (int32_t n; (n = source->Read(piece.data(), kCopyPiece)) > 0;)
    dest->WriteBuffer(piece.data(), n);
}

std::string Size64(uint64_t v) { return Format("%llu", static_cast<unsigned long long>(v)); }

std::string ListLine(const std::string& attrs, const std::string& size, const std::string& packed,
                     const std::string& ratio, const std::string& name) {
  return Format("%-9s %13s %13s %14s %s", attrs.c_str(), size.c_str(), packed.c_str(),
                ratio.c_str(), name.c_str());
}

// An item of size 0 has no ratio: the column stays empty.
std::string Ratio(uint64_t packed, uint64_t original) {
  // For example, 50 packed bytes of 200 give 25.00%.
  return original == 0 ? std::string()
                       : Format("%.2f%%", double(packed) / double(original) * 100.0);
}

}  // namespace

// ---------------------------------------------------------------------------

tBaseArchiverExtractor::tBaseArchiverExtractor(const std::string& ArchiveName,
                                               const std::string& Password)
    : key_(ArchiveKey(Password)), archiveName_(ArchiveName) {}

tBaseArchiverExtractor::~tBaseArchiverExtractor() = default;

// Tests the archive's identity first, then the number, then the place, so that a wrongly chosen
// file gets the message that fits it. guid_, volumeSize_ and the content volume's number and
// offset must be set before; ReadContent does that.
TArchiveVolumeHead tBaseArchiverExtractor::CheckVolumeHead(TStream* stream, int64_t number) {
  stream->SetPosition(0);
  TArchiveVolumeHead head = TArchiveVolumeHead::Read(stream);
  if (head.ArchiveGUID != guid_) throw EExtractor_WrongVolumeGUID("Задан неверный том.");
  if (int64_t(head.VolumeNumber) != number)
    throw EExtractor_WrongVolumeNumber(Format("Задан том с номером %u. Необходм том с номером %lld",
                                              head.VolumeNumber, static_cast<long long>(number)));
  // A volume's place follows from its number and the content volume's
  // place; any other offset is damage.
  if (head.VolumeOffset != uint64_t(ExpectedVolumeOffset(number)))
    throw EExtractor_WrongVolume("Задан неверный том.");
  return head;
}

// Example with volumeSize_ 100000 and content volume 3 at 150000, because volume 2 ended short:
// volume 1 is at 0, volume 2 at 100000, volume 3 at 150000 and volume 4 at 250000. Counting the
// last one from the start would give 300000.
int64_t tBaseArchiverExtractor::ExpectedVolumeOffset(int64_t number) const {
  if (number <= 1) return 0;
  if (contentVolumeNumber_ > 0 && number >= contentVolumeNumber_)
    return contentVolumeOffset_ + (number - contentVolumeNumber_) * volumeSize_;
  return (number - 1) * volumeSize_;
}

// Goes through the volumes one after another beside stream_, asking the owner for each. The first
// one that is absent, does not belong or has a different sum ends the run with an exception.
void tBaseArchiverExtractor::VerifyVolumes() {
  if (!contentRead_) ReadContent();
  // The content ends the archive stream: its last byte is in the last volume.
  const int64_t end = contentPosition_ + int64_t(contentPackedSize_);
  // Uses end - 1, the last byte, so that a content ending exactly on a boundary does not ask for
  // one volume too many. With size 100000 and content volume 3 at 150000, end 250000 gives (249999
  // - 150000) / 100000 = 0, hence volume 3.
  const int64_t last = volumeSize_ == 0 ? 0
                       : end - 1 >= contentVolumeOffset_
                           ? contentVolumeNumber_ + (end - 1 - contentVolumeOffset_) / volumeSize_
                           : (end - 1) / volumeSize_ + 1;
  for (int64_t number = volumeSize_ == 0 ? 0 : 1; number <= last; ++number) {
    tEvent_BaseArchiverExtractor_OpenVolume ask;
    ask.VolumeNumber = number;
    ask.ArchiveName = archiveName_;
    ask.ContentVolumeNumber = contentVolumeNumber_;
    SendEvent(this, kEvArchiverOpenVolume, &ask);
    if (!ask.Stream) throw EExtractor_UndefinedVolumeStream(NoStreamMessage(number));
    // Owned inside the loop, so a volume is freed before the next one is requested, and also when
    // a check raises.
    Owned<TStream> volume(ask.Stream);
    const TArchiveVolumeHead head = volumeSize_ == 0 ? TArchiveVolumeHead::Read(volume.get())
                                                     : CheckVolumeHead(volume.get(), number);
    if (head.DataCheck != 0 && head.DataCheck != VolumeDataCheck(volume.get()))
      throw EExtractor_WrongVolume(CheckSumMismatch(number));
  }
}

// Answers stream_ when it needs a volume for reading: passes the request on to the owner, checks
// the head of what comes back and reports its offsets. The content volume's number goes along
// because the file names depend on it, as in VolumeFileName.
void tBaseArchiverExtractor::hnd_OpenVolume(TComEvent& event) {
  auto* rec = static_cast<tEvent_SplittingStream_CreateStream*>(event.Data);
  tEvent_BaseArchiverExtractor_OpenVolume ask;
  ask.VolumeNumber = rec->VolumeNumber;
  ask.ArchiveName = archiveName_;
  ask.ContentVolumeNumber = contentVolumeNumber_;
  SendEvent(this, kEvArchiverOpenVolume, &ask);
  currentVolume_ = rec->VolumeNumber;
  if (!ask.Stream) throw EExtractor_UndefinedVolumeStream(NoStreamMessage(rec->VolumeNumber));
  // Held here until the head has passed, so an exception in CheckVolumeHead frees the volume;
  // release then hands it to the requesting stream.
  Owned<TStream> volume(ask.Stream);
  TArchiveVolumeHead head = CheckVolumeHead(volume.get(), rec->VolumeNumber);
  rec->VolumeOffset = int64_t(head.VolumeOffset);
  rec->ContentOffset = int64_t(head.ContentOffset);
  rec->Stream = volume.release();
  event.Handled = true;
}

// Uses the content volume twice: first directly, to learn the GUID, the volume size and the
// content's place, then through stream_, whose handler needs these values to check volumes. After
// that the packed list is copied to memory, unpacked and loaded into content_.
void tBaseArchiverExtractor::ReadContent() {
  tEvent_BaseArchiverExtractor_OpenReadArchive open;
  open.ArchiveName = archiveName_;
  open.MultiVolumed = multiVolumed_;
  SendEvent(this, kEvArchiverOpenReadArchive, &open);
  if (!open.Stream) throw EExtractor_UndefinedVolumeStream(NoStreamMessage(0));
  TArchiveVolumeHead head;
  TArchiveContentHead contentHead;
  {
    // The block frees this volume before stream_ requests it again below.
    Owned<TStream> volume(open.Stream);
    head = TArchiveVolumeHead::Read(volume.get());
    if (head.ContentOffset == 0)
      throw EExtractor_VolumeWithoutContent("Заданный том не содержит оглавления");
    // Further volumes are compared with this GUID. When appending, it replaces the one made in the
    // tArchiver constructor, so added volumes carry the GUID of the existing archive.
    guid_ = head.ArchiveGUID;
    contentVolumeNumber_ = int32_t(head.VolumeNumber);
    // Tested below, once the volume size is known. For volume N of size L it must lie above (N -
    // 2) * L and not above (N - 1) * L: with N = 3 and L = 100000 that is 100001 to 200000. Volume
    // 1 must start at 0.
    contentVolumeOffset_ = int64_t(head.VolumeOffset);
    volume->SetPosition(int64_t(head.ContentOffset));
    contentHead = TArchiveContentHead::Read(volume.get());
  }
  // Read before the try block because both catch blocks choose their message by it: with
  // encryption, a wrong password and damaged data look alike.
  bool encrypted = contentHead.Encrypted != 0;
  try {
    volumeSize_ = int64_t(contentHead.VolumeSize);
    if ((volumeSize_ != 0 && volumeSize_ < kMinVolumeSize) ||
        (volumeSize_ == 0) != (head.VolumeNumber == 0) || head.ContentOffset >= (1ull << 62) ||
        head.VolumeOffset >= (1ull << 62))
      throw EArchiveContent("Заголовок тома оглавления поврежден");
    // Only the volume before the content volume may end short.
    if (volumeSize_ != 0 &&
        (contentVolumeOffset_ > (int64_t(head.VolumeNumber) - 1) * volumeSize_ ||
         (head.VolumeNumber > 1 &&
          contentVolumeOffset_ <= (int64_t(head.VolumeNumber) - 2) * volumeSize_) ||
         (head.VolumeNumber == 1 && contentVolumeOffset_ != 0)))
      throw EArchiveContent("Заголовок тома оглавления поврежден");
    // Both offsets were held below 2^62 above, so their sum stays below 2^63 and fits the signed
    // type.
    int64_t contentStart = int64_t(head.VolumeOffset + head.ContentOffset);
    contentPackedSize_ = contentHead.PackedSize;
    auto* joined = new tConcatenatingStream(volumeSize_, contentStart);
    // The stream cannot derive this place from the volume size alone, since the volume before the
    // content may be short.
    joined->SetContentVolume(contentVolumeNumber_, contentVolumeOffset_);
    stream_.reset(joined);
    // The handler has to be in place before the stream needs its first volume.
    InstallEventHandler(stream_.get(), kEvConcatenatingStreamCreate,
                        TComEventHandler::Bind<&tBaseArchiverExtractor::hnd_OpenVolume>(this));
    stream_->CreateStream(head.VolumeNumber);
    contentPosition_ = contentStart + kContentHeadSize;
    stream_->Seek(contentPosition_, soBeginning);
  } catch (Exception& e) {
    // Logged first, because SetMessage replaces the original text. The rethrow keeps the
    // exception's type, so callers can still tell the causes apart.
    LogException(e);
    e.SetMessage(encrypted ? "Указан неправильный пароль или архив повреждён"
                           : "Ошибка чтения оглавления. Возможно, архив повреждён");
    throw;
  }
  // These two tests stand between the try blocks so that their own messages reach the user and are
  // not replaced by the general ones.
  if (encrypted && key_.empty())
    throw EArchiver_CantDecryptContent("Не задан пароль для распаковки зашифрованного архива");
  if (!encrypted && !key_.empty())
    throw EArchiver_CantDecryptContent(
        "Пароль для распаковки незашифрованного архива не требуется");
  try {
    auto packed = MakeOwned<TMemoryStream>();
    ReadPacked(stream_.get(), contentHead.PackedSize, packed.get());
    packed->SetPosition(0);
    // A temporary description that hands the sizes and the flag from the content head to the
    // unpacking stream. It is declared outside the inner block, so it outlives that stream.
    tGroupContentItem item;
    item.OriginalSize = contentHead.OriginalSize;
    item.PackedSize = contentHead.PackedSize;
    item.Compressed = contentHead.Compressed;
    auto plain = MakeOwned<TMemoryStream>();
    {
      tDecompressionStream unpack(packed.get(), &item, encrypted ? key_ : std::string(),
                                  ArchiveSBox());
      CopyAll(&unpack, plain.get());
    }
    plain->SetPosition(0);
    content_->LoadFromStream(plain.get());
  } catch (Exception& e) {
    LogException(e);
    e.SetMessage(encrypted ? "Указан неправильный пароль или архив повреждён"
                           : "Ошибка чтения оглавления. Возможно, архив повреждён");
    throw;
  }
  // Set as the last step: after a failure the flag stays false, and the next access reads the
  // content again.
  contentRead_ = true;
}

// Loads the list on first use. An empty list raises on this and on later calls, although it counts
// as read and is not loaded again. The pointer stays owned by this object.
tBaseArchiveContent* tBaseArchiverExtractor::get_ArchiveContent() {
  if (!contentRead_) ReadContent();
  if (content_->IsEmpty())
    throw EExtractor_ContentIsEmpty("Оглавление не содержит ни одного элемента");
  return content_.get();
}

void tBaseArchiverExtractor::ListContent(bool Verbose, TStrings* List) {
  tBaseArchiveContent* content = get_ArchiveContent();
  if (Verbose) List->Add(ListLine("Атрибуты", "Размер", "Сжатый размер", "Степень сжатия", "Имя"));
  bool resourcesOpen = false;
  for (const auto& item : content->Items()) {
    // A group passes both casts, because its type derives from the resource's, so the code below
    // has to ask for group before resource.
    auto* group = As<tArchiveGroupDescription>(item.get());
    auto* resource = As<tArchiveResourceDescription>(item.get());
    if (!Verbose) {
      if (group) {
        List->Add("[" + group->Name + "]");
        for (const auto& m : group->Members) List->Add(m->Name);
        resourcesOpen = false;
      } else if (resource) {
        // Resources go under a heading of their own, repeated after a group so that they do not
        // seem to belong to it. Resource A, group G with member x, then resource C give the lines
        // [], A, [G], x, [], C.
        if (!resourcesOpen) List->Add("[]");
        resourcesOpen = true;
        List->Add(resource->Name);
      }
      continue;
    }
    if (group) {
      bool sized = group->OriginalSize != 0;
      List->Add(ListLine(group->Compressed ? "C" : "", sized ? Size64(group->OriginalSize) : "",
                         sized ? Size64(group->PackedSize) : "",
                         Ratio(group->PackedSize, group->OriginalSize), "[" + group->Name + "]"));
      for (const auto& m : group->Members)
        List->Add(
            ListLine("", Size64(m->OriginalSize), "", "", "[" + group->Name + "]." + m->Name));
    } else if (resource) {
      List->Add(ListLine(resource->Compressed ? "C" : "", Size64(resource->OriginalSize),
                         Size64(resource->PackedSize),
                         Ratio(resource->PackedSize, resource->OriginalSize), resource->Name));
    } else {
      // Items kept inside the content appear in the verbose list, in angle brackets; the short
      // list leaves them out.
      List->Add(ListLine("C", Size64(item->OriginalSize), "", "", "<" + item->Name + ">"));
    }
  }
}

// ---------------------------------------------------------------------------

tArchiver::tArchiver(const std::string& ArchiveName, const std::string& Password)
    : tBaseArchiverExtractor(ArchiveName, Password), last_(new TSafeRef) {
  content_.reset(new tArchiverArchiveContent);
  guid_ = CreateGUID();
}

tArchiver::~tArchiver() {
  // The volumes' close events must not reach a half-destroyed archiver. A
  // volume still open here belongs to a backup that did not finish: it is
  // neither summed nor checked (nothing may raise now).
  abandoned_ = true;
  stream_.reset();
}

// Has to come before the first item, because EnsureStream passes the size to the writing stream
// when it creates it. A size can be set once; one taken over from an existing archive by
// ReadContent counts as set.
void tArchiver::SetVolumeSize(int64_t Size) {
  if (Size < kMinVolumeSize)
    throw EArchiver_InvalidVolumeSize(
        Format("Размер тома %lld должен быть больше минимального размера тома %lld",
               static_cast<long long>(Size), static_cast<long long>(kMinVolumeSize)));
  if (volumeSize_ != 0)
    throw EArchiver_InvalidVolumeSize(
        Format("Невозможно задать размер тома %lld, т.к. он уже равен %lld",
               static_cast<long long>(Size), static_cast<long long>(volumeSize_)));
  volumeSize_ = Size;
  multiVolumed_ = 1;
}

// Applies to items created later without a method of their own and to the content that Finish
// packs, not to items already begun.
void tArchiver::SetCompressionMethod(int Method) {
  CheckCompressionMethod(Method);
  method_ = Method;
}

// The cast holds because the constructor puts this type into content_, and ReadContent fills that
// object instead of replacing it.
tArchiverArchiveContent* tArchiver::get_ArchiverArchiveContent() {
  return static_cast<tArchiverArchiveContent*>(content_.get());
}

// Also keeps the plain list in a .cnt file, because appended data overwrite the packed list in the
// archive. Finish deletes the file.
void tArchiver::ReadContent() {
  tBaseArchiverExtractor::ReadContent();
  TFileStream copy(archiveName_ + ".cnt", fmCreate);
  get_ArchiverArchiveContent()->StoreToStream(&copy);
  copy.Close();
}

// Brings stream_ into a state for writing from any of three: a reading stream is exchanged, a
// writing one is kept, and with none a new archive is begun. Volumes count from 1, while a single
// file has number 0.
void tArchiver::EnsureStream() {
  if (As<tConcatenatingStream>(stream_.get())) return TurnToSplitting();
  if (stream_) return;
  stream_.reset(new tSplittingStream(volumeSize_));
  InstallEventHandler(stream_.get(), kEvSplittingStreamCreate,
                      TComEventHandler::Bind<&tArchiver::hnd_CreateVolume>(this));
  InstallEventHandler(stream_.get(), kEvSplitConcatenateClose,
                      TComEventHandler::Bind<&tArchiver::hnd_CloseVolume>(this));
  currentVolume_ = volumeSize_ > 0 ? 1 : 0;
  stream_->CreateStream(0);
}

// Switches from reading to appending. It relies on what ReadContent found: the content volume's
// number, the content's position and the volume size.
void tArchiver::TurnToSplitting() {
  RemoveEventHandler(stream_.get(), kEvConcatenatingStreamCreate,
                     TComEventHandler::Bind<&tBaseArchiverExtractor::hnd_OpenVolume>(this));
  // Frees the reading stream before the writing one asks for the same volume.
  stream_.reset();
  // hnd_OpenWriteVolume does not set this number, yet hnd_CloseVolume and Finish use it for the
  // volume reopened here.
  currentVolume_ = contentVolumeNumber_;
  auto* split = new tSplittingStream(volumeSize_);
  stream_.reset(split);
  InstallEventHandler(split, kEvSplittingStreamCreate,
                      TComEventHandler::Bind<&tArchiver::hnd_CreateVolume>(this));
  InstallEventHandler(split, kEvSplittingStreamOpenWrite,
                      TComEventHandler::Bind<&tArchiver::hnd_OpenWriteVolume>(this));
  InstallEventHandler(split, kEvSplitConcatenateClose,
                      TComEventHandler::Bind<&tArchiver::hnd_CloseVolume>(this));
  split->OpenWriteStream(contentVolumeNumber_);
  // New data overwrite the old packed content; the old content head stays
  // behind as 32 unused bytes.
  split->Seek(contentPosition_, soBeginning);
}

// Supplies the writing stream with a new volume that already starts with its head. ContentOffset
// and DataCheck are still 0: Finish fills in the first for the content volume, CheckWrittenVolume
// the second when the volume closes.
void tArchiver::hnd_CreateVolume(TComEvent& event) {
  auto* rec = static_cast<tEvent_SplittingStream_CreateStream*>(event.Data);
  tEvent_Archiver_CreateVolume ask;
  ask.ArchiveName = archiveName_;
  ask.VolumeNumber = rec->VolumeNumber;
  SendEvent(this, kEvArchiverCreateVolume, &ask);
  currentVolume_ = rec->VolumeNumber;
  if (!ask.Stream) throw EArchiver_UndefinedNewVolumeStream(NoStreamMessage(rec->VolumeNumber));
  Owned<TStream> volume(new tVolumeCheckStream(ask.Stream, false));
  TArchiveVolumeHead head;
  head.ArchiveGUID = guid_;
  head.VolumeOffset = uint64_t(rec->VolumeOffset);
  head.VolumeNumber = uint32_t(rec->VolumeNumber);
  std::string bytes = head.Encode();
  volume->WriteBuffer(bytes.data(), int32_t(bytes.size()));
  rec->Stream = volume.release();
  event.Handled = true;
}

// Supplies the existing content volume for appending. The owner gets an event other than the one
// for reading, so it can open the file for writing.
void tArchiver::hnd_OpenWriteVolume(TComEvent& event) {
  auto* rec = static_cast<tEvent_SplittingStream_CreateStream*>(event.Data);
  tEvent_BaseArchiverExtractor_OpenReadArchive ask;
  ask.ArchiveName = archiveName_;
  ask.MultiVolumed = multiVolumed_;
  SendEvent(this, kEvArchiverOpenWriteArchive, &ask);
  if (!ask.Stream) throw EArchiver_UndefinedNewVolumeStream(NoStreamMessage(rec->VolumeNumber));
  Owned<TStream> volume(ask.Stream);
  TArchiveVolumeHead head = CheckVolumeHead(volume.get(), rec->VolumeNumber);
  // The data that stay enter the new sum as the file holds them, so they
  // must be those the volume was written with.
  if (head.DataCheck != 0 && head.DataCheck != VolumeDataCheck(volume.get()))
    throw EExtractor_WrongVolume(CheckSumMismatch(rec->VolumeNumber));
  // VolumeDataCheck and the head check are done with the file; it is set just behind the head
  // before the wrapper takes it over.
  volume->SetPosition(kArchiveVolumeHeadSize);
  rec->VolumeOffset = int64_t(head.VolumeOffset);
  rec->ContentOffset = int64_t(head.ContentOffset);
  rec->Stream = new tVolumeCheckStream(volume.release(), true);
  event.Handled = true;
}

// Runs when the writing stream gives up a volume: checks it, lets it be freed and then tells the
// owner, who returns the resulting file name.
void tArchiver::hnd_CloseVolume(TComEvent& event) {
  auto* rec = static_cast<tEvent_SplittingStream_CreateStream*>(event.Data);
  std::string failure;
  if (auto* checked = As<tVolumeCheckStream>(rec->Stream); checked && !abandoned_) {
    try {
      CheckWrittenVolume(checked);
    } catch (Exception& e) {
      LogException(e);
      // The text is kept and raised later, because the volume has to be freed first even when its
      // check failed.
      failure = e.Message();
    }
  }
  PassEvent(event);  // the default frees the volume, which closes its file
  event.Handled = true;
  // A volume that did not reach the disk as written keeps its temporary
  // name, and the backup fails.
  if (!failure.empty())
    throw EArchiver_VolumeNotWritten(Format("Том %lld резервной копии не записан на диск: %s",
                                            static_cast<long long>(currentVolume_),
                                            failure.c_str()));
  // Reached only when no check failed, so the owner is not told of a volume whose check did.
  // ContentWritten is 0 for volumes closed before Finish writes the content head and 1 from then
  // on.
  tEvent_Archiver_CloseVolume closed;
  closed.ArchiveName = archiveName_;
  closed.ContentWritten = contentWritten_;
  closed.VolumeNumber = int32_t(currentVolume_);
  SendEvent(this, kEvArchiverCloseVolume, &closed);
  resultFileName_ = closed.ResultFileName;
}

void tArchiver::CheckWrittenVolume(tVolumeCheckStream* volume) {
  // The check sum of the bytes handed to the file goes into its head, the
  // file reaches the disk, and then it is read back from the disk (its
  // cached pages dropped) and compared with what was written, before it gets
  // its final name.
  const uint32_t check = volume->DataCheck();
  // Works on the file beneath the wrapper, so the four bytes written next do not pass through the
  // wrapper again.
  TStream* file = volume->BaseStream();
  char bytes[4];
  EncodeFixed32(bytes, check);
  // Bytes 36 to 39 lie in the head, outside the summed range that starts at 40, so storing the sum
  // does not change it.
  file->Seek(kVolumeDataCheckOffset, soBeginning);
  file->WriteBuffer(bytes, 4);
  // A stream without a file handle has nothing to sync and goes straight to the comparison.
  if (auto* handle = As<THandleStream>(file)) {
    if (const int err = os::HandleSync(handle->Handle()); err != 0)
      throw EWriteError(
          Format("Не удалось записать том архива на диск: %s", os::ErrorText(err).c_str()));
    // Comes after the sync, when the cached pages are already written out. Without it the
    // comparison could be answered from memory and say nothing about the disk.
    os::HandleDropCachedPages(handle->Handle());
  }
  // The head is compared byte by byte because the sum does not cover it.
  std::string head(size_t(kArchiveVolumeHeadSize), '\0');
  if (file->ReadAt(0, head.data(), kArchiveVolumeHeadSize) != kArchiveVolumeHeadSize ||
      head != volume->Head() || VolumeDataCheck(file) != check)
    throw EWriteError("прочитанные с диска данные тома не совпадают с записанными");
}

// Common gate for new resources and groups. EnsureStream comes first, so callers can use stream_
// afterwards. Items share one output stream, so the previous one has to be freed before another
// begins. Names that differ only in letter case count as equal, as in Find.
void tArchiver::CheckNewItem(const std::string& Name) {
  EnsureStream();
  if (Name.empty()) throw EArchiver_InvalidResourceName("Невозможно создание ресурса без имени.");
  if (last_->Assigned())
    throw EArchiver_CantConcurentStore(
        "Невозможно создание ресурса, т.к. ранее созданный не освобожден.");
  if (content_->Find(Name))
    throw EArchiver_ResourceAlreadyExists(
        Format("Ресурс с именем %s уже существует", Name.c_str()));
}

TLZMAProgressProc tArchiver::Progress() {
  return TLZMAProgressProc::Bind<&tArchiver::Progressed>(this);
}

// Receives increments and reports running totals: calls with (100, 40) and (50, 10) send 100/40
// and then 150/50. Finish replaces both by totals worked out from the content.
void tArchiver::Progressed(uint32_t original, uint32_t compressed) {
  processed_ += original;
  compressed_ += compressed;
  tEvent_Archiver_Progress rec{processed_, compressed_};
  SendEvent(this, kEvArchiverProgress, &rec);
}

TSCompressionStream* tArchiver::CreateResource(const std::string& Name) {
  return CreateResource(Name, method_, key_);
}

TSCompressionStream* tArchiver::CreateResource(const std::string& Name, int Method,
                                               const std::string& Key) {
  CheckNewItem(Name);
  CheckCompressionMethod(Method);
  auto item = MakeOwned<tArchiveResourceDescription>();
  item->Name = Name;
  // Taken before the compression stream exists, so it marks the place where the item's packed
  // bytes begin.
  item->Offset = uint64_t(stream_->Position());
  auto* stream =
      new TSCompressionStream(stream_.get(), item.get(), Method, Key, ArchiveSBox(), Progress());
  // The stream keeps using the item through its plain pointer. Moving the owner into the list
  // leaves the object where it is, so that pointer stays valid.
  content_->Add(std::move(item));
  // Remembers the stream for CheckNewItem. The caller frees it, and until then no other item can
  // be created.
  last_->set_Instance(stream);
  return stream;
}

tGroupArchiver* tArchiver::CreateGroup(const std::string& Name) {
  return CreateGroup(Name, method_, key_);
}

// Follows the same steps as CreateResource, but the returned object packs all its members through
// one compression stream, so the archive gets a single offset for the group.
tGroupArchiver* tArchiver::CreateGroup(const std::string& Name, int Method,
                                       const std::string& Key) {
  CheckNewItem(Name);
  CheckCompressionMethod(Method);
  auto item = MakeOwned<tArchiveGroupDescription>();
  item->Name = Name;
  item->Offset = uint64_t(stream_->Position());
  auto* group = new tGroupArchiver(item.get(), Method, Key, stream_.get(), Progress());
  content_->Add(std::move(item));
  last_->set_Instance(group);
  return group;
}

// Does nothing when there is no stream or no item. Otherwise it packs the list in memory, picks
// the volume for it, completes that volume's head, writes the content and closes the stream.
void tArchiver::Finish() {
  if (!stream_ || content_->IsEmpty()) return;
  // Needed when an existing archive was read and no item was added: stream_ is then still the
  // reading one.
  EnsureStream();
  auto plain = MakeOwned<TMemoryStream>();
  get_ArchiverArchiveContent()->StoreToStream(plain.get());
  if (encryptContent_ && key_.empty())
    throw EArchiver_CantEncryptContent("Невозможно шифровать оглавление не зашифрованного архива");
  tGroupContentItem contentItem;
  contentItem.Name = "CONTENT";
  // Packed into memory first, because the size decides below whether the content goes into a new
  // volume.
  auto packed = MakeOwned<TMemoryStream>();
  {
    TSCompressionStream pack(packed.get(), &contentItem, method_,
                             encryptContent_ ? key_ : std::string(), ArchiveSBox());
    plain->SetPosition(0);
    CopyAll(plain.get(), &pack);
    // Has to run before contentItem.OriginalSize and the packed size are read below.
    pack.Finish();
  }
  const int64_t P = packed->Size();
  if (volumeSize_ > 0) {
    int64_t p = stream_->Position() - stream_->VolumeOffset();
    // Example with volume size 100000. At p = 60000 a content of 50000 overruns, but 50072 fits an
    // empty volume, so a new one is begun. A content of 99950 would not fit there either (100022),
    // so it starts here and runs over, unless p is so near the end, say 99980, that its 32-byte
    // head has no room.
    if (p + P > volumeSize_ && (P + kArchiveVolumeHeadSize + kContentHeadSize < volumeSize_ ||
                                p + kContentHeadSize > volumeSize_))
      stream_->ChangeStream();
  }
  const int64_t volumeOffset = stream_->VolumeOffset();
  const int64_t contentOffset = stream_->Position() - volumeOffset;
  // Writes the volume's head a second time, now with ContentOffset, and returns to the same
  // position. The other fields must equal those in hnd_CreateVolume.
  TArchiveVolumeHead head;
  head.ContentOffset = uint64_t(contentOffset);
  head.ArchiveGUID = guid_;
  head.VolumeOffset = uint64_t(volumeOffset);
  head.VolumeNumber = uint32_t(currentVolume_);
  stream_->Seek(volumeOffset, soBeginning);
  stream_->WriteBuffer(head.Encode().data(), kArchiveVolumeHeadSize);
  // Set before the content itself is written, since doing so may fill and close volumes whose
  // close event has to report it.
  contentWritten_ = 1;
  stream_->Seek(volumeOffset + contentOffset, soBeginning);
  TArchiveContentHead contentHead;
  contentHead.PackedSize = uint64_t(P);
  contentHead.OriginalSize = contentItem.OriginalSize;
  contentHead.VolumeSize = uint64_t(volumeSize_);
  contentHead.Encrypted = encryptContent_;
  contentHead.Compressed = method_ != 0;
  stream_->WriteBuffer(contentHead.Encode().data(), kContentHeadSize);
  packed->SetPosition(0);
  CopyAll(packed.get(), stream_.get());

  // Adds what the items do not include: packed content, content head and volume heads.
  // currentVolume_ is read after the content was written, so it is the number of the last volume:
  // 3 volumes add 3 * 40 = 120 bytes.
  compressed_ = content_->CountCompressedSizes() + uint64_t(P) + kContentHeadSize +
                (volumeSize_ > 0 ? uint64_t(kArchiveVolumeHeadSize) * uint64_t(currentVolume_)
                                 : kArchiveVolumeHeadSize);
  processed_ = content_->CountOriginalSizes();
  std::string copy = archiveName_ + ".cnt";
  if (SFileExistsE(copy)) DeleteFileE(copy);
  // Closing checks the last volume; if that raises, the callback below is not reached.
  stream_->CloseStream();
  if (afterFinish_) afterFinish_(processed_, compressed_);
}

// ---------------------------------------------------------------------------

tExtractor::tExtractor(const std::string& ArchiveName, const std::string& Password)
    : tBaseArchiverExtractor(ArchiveName, Password) {
  content_.reset(new tExtractorArchiveContent);
}

// Goes through get_ArchiveContent, which reads the content if needed and thereby also sets up
// stream_ for OpenResource and OpenGroup.
tItem* tExtractor::FindResource(const std::string& Name) {
  tItem* item = get_ArchiveContent()->Find(Name);
  if (!item)
    throw EExtractor_ResourceNotFound(
        Format("Не найден ресурс или группа с идентификатором %s", Name.c_str()));
  return item;
}

tDecompressionStream* tExtractor::OpenResource(const std::string& Name) {
  // The cast refuses items kept in the content but lets groups through; a group opened this way
  // yields its members' bytes in one run.
  auto* item = As<tArchiveResourceDescription>(FindResource(Name));
  if (!item)
    throw EExtractor_ResourceNotFound(
        Format("Элемент %s хранится в оглавлении и не читается как ресурс", Name.c_str()));
  // The returned stream reads from stream_, so opening another item moves the position they share.
  // Finish reading one before opening the next.
  stream_->Seek(int64_t(item->Offset), soBeginning);
  return new tDecompressionStream(stream_.get(), item, key_, ArchiveSBox());
}

tGroupExtractor* tExtractor::OpenGroup(const std::string& Name) {
  auto* group = As<tArchiveGroupDescription>(FindResource(Name));
  if (!group)
    throw EExtractor_ResourceNotFound(Format("Элемент %s не является группой", Name.c_str()));
  stream_->Seek(int64_t(group->Offset), soBeginning);
  return new tGroupExtractor(group, stream_.get(), key_);
}

// ---------------------------------------------------------------------------

tGroupArchiver::tGroupArchiver(tArchiveGroupDescription* Group, int Method, const std::string& Key,
                               TStream* Dest, TLZMAProgressProc Progress)
    : group_(Group),
      chain_(new TSCompressionStream(Dest, Group, Method, Key, ArchiveSBox(), Progress)),
      last_(new TSafeRef) {}

tGroupArchiver::~tGroupArchiver() = default;

// Starts the next member of the group. Members lie one behind the other in chain_, so the previous
// stream has to be freed first.
TSCompressionStream* tGroupArchiver::CreateResource(const std::string& Name) {
  if (Name.empty()) throw EArchiver_InvalidResourceName("Невозможно создание ресурса без имени.");
  if (last_->Assigned())
    throw EArchiver_CantConcurentStore(
        "Невозможно создание ресурса, т.к. ранее созданный не освобожден.");
  auto member = MakeOwned<tGroupContentItem>();
  member->Name = Name;
  // Method 0 and no key, because chain_ already packs the whole group. No progress callback
  // either: chain_ reports the bytes, and a second report would count them twice.
  auto* stream =
      new TSCompressionStream(chain_.get(), member.get(), 0, std::string(), ArchiveSBox());
  group_->Members.push_back(std::move(member));
  last_->set_Instance(stream);
  return stream;
}

// Ends the packed stream shared by the members, so it belongs after the last member has been
// written.
void tGroupArchiver::Finish() { chain_->Finish(); }

// ---------------------------------------------------------------------------

tGroupExtractor::tGroupExtractor(tArchiveGroupDescription* Group, TStream* Source,
                                 const std::string& Key)
    : group_(Group), chain_(new tDecompressionStream(Source, Group, Key, ArchiveSBox())) {}

tGroupExtractor::~tGroupExtractor() = default;

// Steps to the next member in stored order; there is no way back. At the end it returns false with
// Stream null and leaves index_ on the last member.
bool tGroupExtractor::OpenResource(TStream*& Stream) {
  Stream = nullptr;
  if (index_ + 1 >= int(group_->Members.size())) return false;
  ++index_;
  std::string piece(kSkipPiece, '\0');
  // Skips what the caller left unread. With members of 100 and 50 bytes and 30 read from the
  // first, 70 bytes are dropped so that the second starts at 100.
  for (uint64_t at = uint64_t(chain_->Position()); at < next_;) {
    int32_t n = chain_->Read(piece.data(), int32_t(std::min<uint64_t>(next_ - at, kSkipPiece)));
    // Raises instead of looping forever when the packed data end before the next member.
    if (n <= 0) throw ECompressDataError("Сжатый блок поврежден");
    at += uint64_t(n);
  }
  tGroupContentItem* member = group_->Members[size_t(index_)].get();
  member->Compressed = 0;  // members carry no method of their own
  Stream = new tDecompressionStream(chain_.get(), member, std::string(), ArchiveSBox());
  // Holds the end of the member just opened, which is where the next one starts: 100 and 50 bytes
  // give 100, then 150.
  next_ += member->OriginalSize;
  return true;
}

// A negative index_ means that OpenResource has not opened a member yet.
tGroupContentItem* tGroupExtractor::get_CurrentItem() {
  if (index_ < 0) throw EGroupExtractor_NoOpenedResource("Нет открытых ресурсов");
  return group_->Members[size_t(index_)].get();
}
