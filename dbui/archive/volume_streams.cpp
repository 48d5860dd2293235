/*
 * Maps one continuous archive position onto a chain of volume files, one open at a time. Position
 * is volumeOffset_ plus the place in the current volume, and volume heads count in it. Write and
 * Read go up to the volume's end, then ChangeStream closes it and asks the owner for the next by
 * event. OpenVolume sets the shared offset, position and next number from the owner's answer, so
 * the seeks and transfers that follow depend on that record being right.
 */
#include "dbui/archive/volume_streams.h"

#include <cstdlib>

#include "core/bus/bus.h"
#include "platform/rtl/format.h"

namespace {

void FreeClosedVolume(void*, TComEvent& event) {
  auto* rec = static_cast<tEvent_SplittingStream_CreateStream*>(event.Data);
  FreeAndNil(rec->Stream);
}

[[noreturn]] void RefuseOrigin(TSeekOrigin origin) {
  if (origin == soEnd) throw EStreamError("Невозможно позиционироваться с конца");
  throw EStreamError(Format("Неожиданное значение SeekOrigin: %d.", int(origin)));
}

[[noreturn]] void RefuseOutside() {
  throw EStreamError("Невозможно позиционироваться назад вне пределов тома");
}

}  // namespace

void tBaseSplitConcatenateStream::CloseStream() {
  TStream* volume = BaseStream();
  if (!volume) return;
  // The volume is detached before the event, so HasVolume is already false while a handler runs
  // and this stream no longer holds what the default handler frees.
  SetBaseStream(nullptr);
  tEvent_SplittingStream_CreateStream rec;
  rec.Stream = volume;
  SendEventEx(this, kEvSplitConcatenateClose, &rec, ProcToEventHandler(FreeClosedVolume));
}

void tBaseSplitConcatenateStream::OpenVolume(std::string_view id,
                                             tEvent_SplittingStream_CreateStream& rec) {
  try {
    SendEvent(this, id, &rec);
  } catch (...) {
    FreeAndNil(rec.Stream);
    throw;
  }
  if (!rec.Stream)
    throw EStreamError(
        Format("Поток на том с номером %lld не установлен", (long long)rec.VolumeNumber));
  SetBaseStream(rec.Stream);
  volumeOffset_ = rec.VolumeOffset;
  // The handler may leave the stream past a head: offset 1000 with the file at 40 gives position
  // 1040. Counting the head keeps later sizes relative to the whole file.
  position_ = volumeOffset_ + rec.Stream->Position();
  // The open volume is therefore nextNumber_ - 1, which tConcatenatingStream::Seek relies on.
  nextNumber_ = rec.VolumeNumber + 1;
}

int64_t tBaseSplitConcatenateStream::SeekVolume(int64_t Offset, TSeekOrigin Origin) {
  position_ = volumeOffset_ + GetBaseStream()->Seek(Offset, Origin);
  return position_;
}

tSplittingStream::tSplittingStream(int64_t VolumeSize) : tBaseSplitConcatenateStream(VolumeSize) {}

void tSplittingStream::CreateStream(int64_t Number) {
  tEvent_SplittingStream_CreateStream rec;
  rec.VolumeNumber = volumeSize_ == 0 ? 0 : (Number != 0 ? Number : nextNumber_);
  // The new volume begins where the previous one ended; OpenVolume takes the value back from the
  // record, so a handler can change it.
  rec.VolumeOffset = position_;
  OpenVolume(kEvSplittingStreamCreate, rec);
}

void tSplittingStream::OpenWriteStream(int64_t Number) {
  tEvent_SplittingStream_CreateStream rec;
  rec.VolumeNumber = volumeSize_ == 0 ? 0 : Number;
  OpenVolume(kEvSplittingStreamOpenWrite, rec);
}

int32_t tSplittingStream::Write(const void* Buffer, int32_t Count) {
  if (!HasVolume()) ChangeStream();
  if (volumeSize_ == 0) {
    int32_t n = GetBaseStream()->Write(Buffer, Count);
    position_ += n;
    return n;
  }
  const char* p = static_cast<const char*>(Buffer);
  int64_t left = Count;
  while (left > 0) {
    int64_t inVolume = position_ - volumeOffset_;
    // With volumes of 1000, 900 bytes used and 250 left, n is 100. After the change position_
    // already includes the new volume's head, so the next pass fits the remaining 150 behind it.
    int64_t n = inVolume + left < volumeSize_ ? left : volumeSize_ - inVolume;
    GetBaseStream()->WriteBuffer(p, int32_t(n));
    position_ += n;
    p += n;
    left -= n;
    if (position_ - volumeOffset_ == volumeSize_) ChangeStream();
  }
  return Count;
}

int64_t tSplittingStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Before the first write of a single volume there is no file to seek, and the position is
  // returned unchanged.
  if (volumeSize_ == 0) return HasVolume() ? SeekVolume(Offset, Origin) : position_;
  switch (Origin) {
    case soBeginning:
      if (Offset < volumeOffset_ || Offset - volumeOffset_ >= volumeSize_) RefuseOutside();
      return SeekVolume(Offset - volumeOffset_, soBeginning);
    case soCurrent:
      // A zero relative seek is a position query and works without an open volume.
      if (Offset == 0) return position_;
      if (Offset > 0 || -Offset >= volumeSize_) RefuseOutside();
      return SeekVolume(Offset, soCurrent);
    default:
      RefuseOrigin(Origin);
  }
}

tConcatenatingStream::tConcatenatingStream(int64_t VolumeSize, int64_t Size)
    : tBaseSplitConcatenateStream(VolumeSize), size_(Size) {}

void tConcatenatingStream::CreateStream(int64_t Number) {
  tEvent_SplittingStream_CreateStream rec;
  rec.VolumeNumber = volumeSize_ == 0 ? 0 : (Number != 0 ? Number : nextNumber_);
  OpenVolume(kEvConcatenatingStreamCreate, rec);
}

int32_t tConcatenatingStream::Read(void* Buffer, int32_t Count) {
  if (!HasVolume()) ChangeStream();
  if (volumeSize_ == 0) {
    int32_t n = GetBaseStream()->Read(Buffer, Count);
    position_ += n;
    return n;
  }
  char* p = static_cast<char*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    int64_t inVolume = position_ - volumeOffset_;
    int64_t left = Count - done;
    // A volume is read to its boundary and followed by another only if its file really has the
    // full size. With volumes of 1000, 900 read and 250 wanted, a full file gives 100 and then the
    // next opens; a file of 950 gives its last 50 and the loop stops. A read ending exactly on the
    // boundary opens the next volume too, as Write does.
    bool fullVolume = inVolume + left >= volumeSize_ && GetBaseStream()->Size() >= volumeSize_;
    int64_t want = fullVolume ? volumeSize_ - inVolume : left;
    int32_t n = GetBaseStream()->Read(p + done, int32_t(want));
    position_ += n;
    done += n;
    if (!fullVolume || n < want) break;
    ChangeStream();
  }
  return int32_t(done);
}

int64_t tConcatenatingStream::VolumeAt(int64_t Offset) const {
  // With volumes of 1000 and content volume 3 set at 1500, offset 2600 is in volume 3 + 1 = 4,
  // while 1400 falls to the plain rule: 1400 / 1000 + 1 = 2.
  if (contentNumber_ > 0 && Offset >= contentOffset_)
    return contentNumber_ + (Offset - contentOffset_) / volumeSize_;
  return Offset / volumeSize_ + 1;
}

int64_t tConcatenatingStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (volumeSize_ == 0) {
    if (!HasVolume()) CreateStream(0);
    return SeekVolume(Offset, Origin);
  }
  switch (Origin) {
    case soBeginning:
      if (Offset < 0) RefuseOutside();
      // A target in the open volume needs no event. Otherwise the old volume is closed first, and
      // the seek below uses the volumeOffset_ that the newly opened one brought.
      if (!HasVolume() || VolumeAt(Offset) != nextNumber_ - 1) {
        CloseStream();
        CreateStream(VolumeAt(Offset));
      }
      return SeekVolume(Offset - volumeOffset_, soBeginning);
    case soCurrent:
      if (Offset == 0) return position_;
      if (std::llabs(Offset) >= volumeSize_) RefuseOutside();
      return SeekVolume(Offset, soCurrent);
    default:
      RefuseOrigin(Origin);
  }
}
