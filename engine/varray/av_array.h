// tAVArray: a window (buffer) of fixed-size items over a backing stream, the
// base of the engine's variable arrays (varray.h). The array occupies the
// stream from a base offset on; a cursor moves through it forward or
// backward, reading, writing or rewriting the items through the window.
//
// Window: max(buffer size limit, 65,536) rounded down to whole items. When
// the stream gives direct access to its memory (a memory stream) the window
// points into that memory and nothing is copied; otherwise it is a block of
// its own, filled from the stream and written back when dirty. Reads into
// and flushes from the window update the running CRC when it is switched on.
//
// Positions are bytes from the array's start. Every stream failure raises
// the stream's exception (EStreamError family); the array stays usable.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/streams/stream.h"
#include "platform/rtl/object.h"

// Scan modes of StartScan.
inline constexpr int16_t kScanRead = 0;
inline constexpr int16_t kScanWrite = 1;
inline constexpr int16_t kScanRewrite = 2;

// The least window, in bytes (rounded down to whole items).
inline constexpr int32_t kVArrayMinWindow = 65536;

class tAVArray : public TObject {
  KALO_CLASS(tAVArray, TObject)
 public:
  // The array of `count` items of `itemSize` bytes (> 0) at `base` in
  // `stream`. With ownsStream the array frees the stream; otherwise the
  // stream must outlive the array.
  tAVArray(tStream* stream, bool ownsStream, int32_t base, int32_t count, int32_t itemSize);
  // Flushes and frees the window, ignoring errors; frees an owned stream.
  ~tAVArray() override;

  // Virtual operations, in slot order.
  // Writes the window [0, valid) to the stream at base + window start.
  virtual void DoFlushBuf();
  // Hook for subclasses after the window moved (mode: the scan mode).
  virtual void AdjustRef(int16_t mode);
  // The byte position of item `n` (here n itself: positions are bytes).
  virtual int32_t GetPosByItemNum(int32_t n);
  // The least window: one item.
  virtual int32_t GetMinBufSize();
  // Places the cursor at byte `pos` for `mode` (kScan...) with the scan
  // ending at `endPos` (a negative endPos: the data size; forward scans only
  // read below it, backward scans stop at it from above). Loads a window
  // unless the current one covers the position with an item to spare in
  // the same mode. Returns the position.
  virtual int32_t StartScanPos(int16_t mode, int32_t pos, int32_t endPos);
  // Write mode: `count` slots from the current one are filled; advances past
  // them. Returns the next slot.
  virtual void* PutPacket(int32_t count) = 0;
  // Write mode: the current slot is filled; advances and returns the next.
  virtual void* PutNext() = 0;
  // Copies `item` into the current slot, then PutNext().
  virtual void* PutNext(const void* item);
  // Read modes: the next item (backward when Backward()), nullptr at the end.
  virtual void* GetNext() = 0;

  int32_t StartScan(int16_t mode, int32_t itemNo, int32_t endPos = -1) {
    return StartScanPos(mode, GetPosByItemNum(itemNo), endPos);
  }
  // Writes a dirty window back; the data size grows to cover it.
  void FlushBuf();
  // Flushes and releases the window.
  void FreeBuf();
  // Sets the buffer size limit; the window is released (flushed) when its
  // size changes.
  void SetBufLen(int32_t limit);
  // Uses `buf` (`bytes` long, not owned, must outlive its use) as the
  // window from now on.
  void AssignBuffer(void* buf, int32_t bytes);
  // Ends the array at the current position / after `n` items, and cuts the
  // stream there.
  void Truncate();
  void Truncate(int32_t n);
  // Copies the whole array into a new memory stream that the array owns from
  // then on (base 0).
  void MoveVileToMemory();
  // Hands the stream over (flushed; data from the base on) with the
  // ownership the array had; the array is left empty and without a stream.
  // Only an owned stream at base 0 can be handed over (else EError).
  Owned<tStream> TakeStream();
  // Makes the stream at least base + count x item size bytes long.
  void PreAllocate();
  // The current item number. Raises EError (logged) when it is not valid.
  int32_t GetCurNum();

  // The current slot (write modes) or the last item returned (read modes).
  void* Cur() const { return cur_; }
  tStream* Stream() const { return stream_; }
  int32_t Base() const { return base_; }
  int32_t DataSize() const { return dataSize_; }
  int32_t Count() const { return count_; }
  int32_t ItemSize() const { return itemSize_; }
  int32_t BufLimit() const { return bufLimit_; }
  bool Backward() const { return backward_; }
  void SetBackward(bool value) { backward_ = value; }
  // Switches the running CRC on from `start`, or off.
  void SetCRC(bool on, uint32_t start = 0) {
    crcOn_ = on;
    crc_ = start;
  }
  uint32_t CRC() const { return crc_; }
  // The window's size in bytes (0 when there is none).
  int32_t WindowSize() const { return winLen_; }

 protected:
  // The window size the limit gives.
  int32_t WantedWindow() const;
  // Makes the window hold [winStart, ...) for `mode`, reading no further
  // than `winEnd` (a backward scan never reads again what it delivered);
  // flushes the old one.
  void LoadWindow(int16_t mode, int32_t winStart, int32_t winEnd = INT32_MAX);
  // Forward read: true when the cursor's item is in the window (loads the
  // next one as needed).
  bool EnsureReadable();
  // Write: makes room for the current slot (flushes a full window and starts
  // the next).
  void EnsureWritable();
  // Grows the data size to cover the window's valid bytes.
  void CoverWindow();
  void ReleaseWindow();

  tStream* stream_;
  bool ownsStream_;
  int32_t base_;
  int32_t dataSize_;
  int32_t count_;
  int32_t itemSize_;
  int32_t bufLimit_ = 0;
  int32_t pos_ = 0;  // the next item to read (forward), past it (backward), the slot (write)
  int16_t mode_ = kScanRead;
  bool backward_ = false;
  bool crcOn_ = false;
  uint32_t crc_ = 0;
  int32_t curNum_ = 0;
  bool curNumValid_ = false;
  char* cur_ = nullptr;
  int32_t scanEnd_ = 0;
  bool dirty_ = false;
  bool direct_ = false;   // the window is the stream's memory
  int32_t winStart_ = 0;  // byte position of the window in the array
  int32_t winLen_ = 0;    // window capacity in bytes
  char* winMem_ = nullptr;
  int32_t winValid_ = 0;  // bytes of valid data in the window
  bool winLoaded_ = false;
  std::unique_ptr<char[]> ownBuf_;  // the window's own block
  int32_t ownLen_ = 0;
  char* assigned_ = nullptr;  // AssignBuffer's block, not owned
  int32_t assignedLen_ = 0;
};
