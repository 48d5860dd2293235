// The window machinery of the variable arrays.
#include "engine/varray/av_array.h"

#include <algorithm>
#include <cstring>

#include "core/checksum/crc_step.h"
#include "core/exceptions/exceptions.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/logging.h"

namespace {
constexpr char kCurNumStale[] =
    "Внутренняя ошибка.\rЗначение свойства CurNum неактуально!\rОбратитесь к разработчикам.";
}  // namespace

// The product count * itemSize is taken in 32 bits here, so the caller must keep it within
// int32_t. The stream is not touched until a window is first loaded.
tAVArray::tAVArray(tStream* stream, bool ownsStream, int32_t base, int32_t count, int32_t itemSize)
    : stream_(stream),
      ownsStream_(ownsStream),
      base_(base),
      dataSize_(count * itemSize),
      count_(count),
      itemSize_(itemSize) {}

// During destruction the virtual call reaches DoFlushBuf of this class, so a window still dirty by
// then is written as it stands, without the sorting of tVArray's override.
tAVArray::~tAVArray() {
  // The window's data is lost with the array.
  LogFailureOf("Окно массива не записано", [&] { FreeBuf(); });
  // A throw inside FreeBuf skips its own release, so it is repeated here. It comes before the
  // stream is freed because a direct window points into the stream's memory.
  ReleaseWindow();
  if (ownsStream_) FreeObject(stream_);
}

void tAVArray::AdjustRef(int16_t) {}

int32_t tAVArray::GetPosByItemNum(int32_t n) { return n; }

int32_t tAVArray::GetMinBufSize() { return itemSize_; }

// With items of 24 bytes and no limit set, 65,536 is rounded down to 65,520 (2,730 items). With
// items of 100,000 bytes the rounding gives 0, and the last line raises that to one item.
int32_t tAVArray::WantedWindow() const {
  int32_t w = std::max(bufLimit_, kVArrayMinWindow);
  w -= w % itemSize_;
  return std::max(w, itemSize_);
}

// Drops the window without writing it, so a caller that wants the data flushes first. The assigned
// block stays registered and serves the next load.
void tAVArray::ReleaseWindow() {
  ownBuf_.reset();
  ownLen_ = 0;
  winMem_ = nullptr;
  winLen_ = 0;
  winValid_ = 0;
  winLoaded_ = false;
  direct_ = false;
  dirty_ = false;
  cur_ = nullptr;
}

void tAVArray::FlushBuf() {
  if (dirty_ && winLoaded_) {
    DoFlushBuf();
    // Cleared after the write, so an exception leaves the window marked as unwritten.
    dirty_ = false;
  }
}

void tAVArray::DoFlushBuf() {
  if (winValid_ <= 0) return;
  if (crcOn_) crc_ = UpDateCRC(crc_, winMem_, static_cast<size_t>(winValid_));
  // A direct window already lies in the stream's memory, so there is nothing to copy back.
  if (!direct_) {
    stream_->Seek(base_ + winStart_, soFromBeginning);
    stream_->WriteBuffer(winMem_, winValid_);
  }
  CoverWindow();
}

void tAVArray::CoverWindow() {
  // Grows but never shrinks: flushing a window in the middle of the array leaves the size alone.
  if (winStart_ + winValid_ > dataSize_) {
    dataSize_ = winStart_ + winValid_;
    count_ = dataSize_ / itemSize_;
  }
}

void tAVArray::FreeBuf() {
  // The flush comes first because the unwritten data may lie in the assigned block, which is
  // forgotten below. A caller must assign its block again after this.
  FlushBuf();
  ReleaseWindow();
  assigned_ = nullptr;
  assignedLen_ = 0;
}

void tAVArray::SetBufLen(int32_t limit) {
  const int32_t old = WantedWindow();
  bufLimit_ = limit;
  // The resulting sizes are compared, not the limits: going from 0 to 50,000 gives the same window
  // and keeps it.
  if (WantedWindow() != old) FreeBuf();
}

void tAVArray::AssignBuffer(void* buf, int32_t bytes) {
  FreeBuf();
  assigned_ = static_cast<char*>(buf);
  // A tail too short for an item is left unused: 1,000 bytes with items of 24 give 984. LoadWindow
  // passes over a block that holds no whole item.
  assignedLen_ = bytes - bytes % itemSize_;
}

void tAVArray::LoadWindow(int16_t mode, int32_t winStart, int32_t winEnd) {
  // Must come before the fields below change, since they still describe the old window. It may
  // also raise dataSize_, which bounds the read further down.
  FlushBuf();
  const int32_t want = WantedWindow();
  winStart_ = winStart;
  winValid_ = 0;
  direct_ = false;
  winMem_ = nullptr;
  winLen_ = 0;
  if (assigned_ != nullptr && assignedLen_ >= itemSize_) {
    winMem_ = assigned_;
    winLen_ = assignedLen_;
  } else {
    void* addr = nullptr;
    int32_t avail = 0;
    if (stream_->GetAddrParam(base_ + winStart, addr, avail)) {
      // A memory stream: writes past its end grow it first, so the window can
      // always lie in its memory.
      if (mode != kScanRead && avail < want) {
        const int32_t need = base_ + winStart + want;
        if (stream_->Size() < need) stream_->SetSize(need);
        // Growing may have moved the stream's memory, so the address is asked for again. The
        // stream can now be longer than the array; dataSize_ alone tells where the items end.
        stream_->GetAddrParam(base_ + winStart, addr, avail);
      }
      const int32_t len = std::min(avail, want);
      if (addr != nullptr && len >= itemSize_) {
        winMem_ = static_cast<char*>(addr);
        winLen_ = len - len % itemSize_;
        direct_ = true;
      }
    }
    if (!direct_) {
      // The block is reused while the wanted size stays the same, so a long scan does not allocate
      // for every window.
      if (ownLen_ != want) {
        ownBuf_ = std::make_unique<char[]>(static_cast<size_t>(want));
        ownLen_ = want;
      }
      winMem_ = ownBuf_.get();
      winLen_ = want;
    }
  }
  winLoaded_ = true;
  mode_ = mode;
  if (mode != kScanWrite) {
    // With 100,000 bytes of data, items of 10 and a window of 65,530, the second window starts at
    // 65,530 and gets 34,470 valid bytes. A start past the data gives 0.
    winValid_ = std::clamp(std::min(winEnd, dataSize_) - winStart, 0, winLen_);
    if (!direct_ && winValid_ > 0) {
      stream_->Seek(base_ + winStart, soFromBeginning);
      stream_->ReadBuffer(winMem_, winValid_);
    }
    if (crcOn_) crc_ = UpDateCRC(crc_, winMem_, static_cast<size_t>(winValid_));
    // A rewrite window goes back to the stream whether or not it changed.
    dirty_ = mode == kScanRewrite && winValid_ > 0;
  }
  // Called last, because tVArray's override computes from the start, length and valid bytes set
  // above.
  AdjustRef(mode);
}

int32_t tAVArray::StartScanPos(int16_t mode, int32_t pos, int32_t endPos) {
  const bool sameMode = winLoaded_ && mode_ == mode;
  if (mode == kScanWrite) {
    // Writing resumes in the window only where its valid data is contiguous.
    const bool covered = sameMode && pos >= winStart_ && pos - winStart_ <= winValid_ &&
                         pos - winStart_ + itemSize_ <= winLen_;
    // DoFlushBuf writes the valid part as one block, so a gap before the new position would be
    // written with whatever the buffer held.
    if (!covered) LoadWindow(mode, pos);
    pos_ = pos;
    cur_ = winMem_ + (pos_ - winStart_);
    curNum_ = pos_ / itemSize_;
    curNumValid_ = true;
    scanEnd_ = 0;
    return pos;
  }
  pos_ = pos;
  if (backward_) {
    // Backward, a negative endPos means the start of the array.
    scanEnd_ = std::max(endPos, 0);
    const bool covered = sameMode && pos - itemSize_ >= winStart_ && pos <= winStart_ + winValid_;
    if (!covered && pos - itemSize_ >= scanEnd_) {
      // The window is laid so that it ends at the cursor: from 200,000 with a window of 65,530 it
      // starts at 134,470, or at scanEnd_ if that is higher.
      LoadWindow(mode, std::max(scanEnd_, pos - WantedWindow()), pos);
    }
  } else {
    scanEnd_ = endPos < 0 ? dataSize_ : std::min(endPos, dataSize_);
    const bool covered = sameMode && pos >= winStart_ && pos + itemSize_ <= winStart_ + winValid_;
    if (!covered && pos + itemSize_ <= scanEnd_) LoadWindow(mode, pos);
  }
  // There is no current item until the first GetNext, and GetCurNum raises until then.
  cur_ = nullptr;
  curNumValid_ = false;
  return pos;
}

bool tAVArray::EnsureReadable() {
  if (backward_) {
    if (pos_ - itemSize_ < scanEnd_) return false;
    if (winLoaded_ && mode_ != kScanWrite && pos_ - itemSize_ >= winStart_ &&
        pos_ <= winStart_ + winValid_) {
      return true;
    }
    // A window left over from writing must not set the mode here, or nothing would be read from
    // the stream.
    LoadWindow(mode_ == kScanWrite ? kScanRead : mode_, std::max(scanEnd_, pos_ - WantedWindow()),
               pos_);
    return pos_ <= winStart_ + winValid_;
  }
  if (pos_ + itemSize_ > scanEnd_) return false;
  if (winLoaded_ && mode_ != kScanWrite && pos_ >= winStart_ &&
      pos_ + itemSize_ <= winStart_ + winValid_) {
    return true;
  }
  LoadWindow(mode_ == kScanWrite ? kScanRead : mode_, pos_);
  return pos_ + itemSize_ <= winStart_ + winValid_;
}

void tAVArray::EnsureWritable() {
  if (!winLoaded_ || mode_ != kScanWrite || pos_ < winStart_ ||
      pos_ - winStart_ + itemSize_ > winLen_) {
    // Reached when the last slot has been filled: the full window is flushed and an empty one
    // starts at pos_, so the slot handed out next is already usable.
    LoadWindow(kScanWrite, pos_);
  }
  cur_ = winMem_ + (pos_ - winStart_);
}

void* tAVArray::PutNext(const void* item) {
  if (cur_ == nullptr || mode_ != kScanWrite) EnsureWritable();
  std::memcpy(cur_, item, static_cast<size_t>(itemSize_));
  return PutNext();
}

void tAVArray::Truncate() {
  // Writing leaves the cursor on the slot after the last item; reading
  // forward leaves it after the last item read.
  const int32_t end = pos_;
  // Before the sizes are set, because the flush may raise them again, and before SetSize, which
  // may move the memory under a direct window.
  FreeBuf();
  dataSize_ = end;
  count_ = end / itemSize_;
  stream_->SetSize(base_ + end);
}

void tAVArray::Truncate(int32_t n) {
  pos_ = GetPosByItemNum(n);
  Truncate();
}

void tAVArray::MoveVileToMemory() {
  FreeBuf();
  auto memory = MakeOwned<tMemoryStream>();
  memory->SetSize(dataSize_);
  if (dataSize_ > 0) {
    stream_->Seek(base_, soFromBeginning);
    stream_->ReadBuffer(memory->Memory(), dataSize_);
  }
  // The old stream goes after the copy is complete, so a failed allocation or read leaves the
  // array on its former data. Positions count from the base and stay valid.
  if (ownsStream_) FreeObject(stream_);
  stream_ = memory.release();
  ownsStream_ = true;
  base_ = 0;
}

Owned<tStream> tAVArray::TakeStream() {
  if (!ownsStream_ || base_ != 0) throw EError("Массив не владеет своими данными");
  // Has to precede the handover, since the flush writes through stream_.
  FreeBuf();
  Owned<tStream> stream(stream_);
  stream_ = nullptr;
  ownsStream_ = false;
  dataSize_ = 0;
  count_ = 0;
  pos_ = 0;
  return stream;
}

void tAVArray::PreAllocate() {
  const int32_t need = base_ + count_ * itemSize_;
  if (stream_->Size() >= need) return;
  // Growing a memory stream moves its memory under a direct window.
  if (direct_) FreeBuf();
  stream_->SetSize(need);
}

int32_t tAVArray::GetCurNum() {
  if (!curNumValid_) throw ELog(EError(kCurNumStale), 1);
  return curNum_;
}
