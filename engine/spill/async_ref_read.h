// tAsyncRefRead: collects many small reads at scattered positions of an
// engine file and performs them as few large reads. Requests gather into a
// batch while they stay within the span limit and within the largest gap of
// the span read so far; the batch is then read with one read of its whole
// span, and its items are handed out in request order as pointers into the
// buffer.
//
// Positions are bytes, or item numbers when PosIsItemNum is set; the span
// and the data end are in the same unit.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/cipher.h"
#include "platform/rtl/object.h"

class tDBFile;
class tDBFileStream;

using tAddrArray = std::vector<int32_t>;

class tAsyncRefRead : public TObject {
  KALO_CLASS(tAsyncRefRead, TObject)
 public:
  // maxGap in the position unit; itemSize > 0. SetBufSize(65,536).
  tAsyncRefRead(int32_t maxGap, int32_t itemSize);
  ~tAsyncRefRead() override;
  tAsyncRefRead(const tAsyncRefRead&) = delete;
  tAsyncRefRead& operator=(const tAsyncRefRead&) = delete;

  // The file to read (not owned; must outlive its use) from `base` on,
  // deciphered with `key` when given (which must outlive the reader too); a
  // pending batch is dropped.
  void SetFile(tDBFile* file, int32_t base = 0, const tPSWD* key = nullptr);
  tDBFile* File() const;
  // Items per buffer := n div item size; buffer size := that many items;
  // most requests := max(n div item size, 16,384); span limit := max(buffer
  // size, 65,536) (in items when positions are item numbers).
  void SetBufSize(int32_t n);
  // Recomputes from the current buffer size.
  void SetItemSize(int32_t s);
  // Requests must end at or below this (position unit).
  void SetDataEnd(int32_t end) { dataEnd_ = end; }
  void SetPosIsItemNum(bool value);
  void SetContiguous(bool value) { contiguous_ = value; }
  void SetReverse(bool value) { reverse_ = value; }
  // Room in the position list for min(n, most requests) entries (the list
  // never shrinks).
  void PrepareRef(int32_t n);

  // Virtual operations, in slot order.
  // Pointer to item i of the last batch (request order).
  virtual const void* GetReadedData(int32_t i);
  // Requests from, from + span end, ... while accepted and below `to`; then
  // DoRead.
  virtual void AsyncReadBlock(int32_t from, int32_t to);
  // AsyncReadLen(pos, 1 item in the position unit).
  virtual bool AsyncRead(int32_t pos);
  // Adds a request; false means the batch was read and this request must be
  // offered again. A request outside [0, data end) raises EReadError
  // "Неверная ссылка на данные (Поз. %d, Дл. %d)." after recording a read
  // failure with code 0 on the file.
  virtual bool AsyncReadLen(int32_t pos, int32_t len);
  // Reads the whole span of the batch with one read and empties the request
  // count; the batch's items are then available. Nothing without requests.
  // Stream failures raise EDBFileStream.
  virtual void DoRead();

  // The items of the last batch in request order (reverse order with the
  // reverse flag); nullptr after the last.
  const void* GetFirst();
  const void* GetNext();

  int32_t RequestCount() const { return reqCount_; }
  int32_t ItemsRead() const { return itemsRead_; }
  int32_t BytesRead() const { return bytesRead_; }
  int32_t SpanStart() const { return spanStart_; }
  int32_t SpanEnd() const { return spanEnd_; }
  int32_t SpanLimit() const { return spanLimit_; }
  int32_t MostRequests() const { return mostRequests_; }
  int32_t BufferSize() const { return bufSize_; }

 protected:
  // The bytes of the last batch, for subclasses that change them in place.
  char* BatchData() { return buffer_.data(); }

 private:
  int32_t Unit() const { return posIsItemNum_ ? itemSize_ : 1; }

  int32_t bufSize_ = 0;
  int32_t itemsPerBuf_ = 0;
  int32_t mostRequests_ = 0;
  int32_t spanLimit_ = 0;
  bool reverse_ = false;
  int32_t bufStart_ = 0;  // byte position of the buffer's first byte
  tDBFileStream* stream_ = nullptr;
  int32_t itemSize_;
  int32_t maxGap_;
  bool contiguous_ = false;
  bool posIsItemNum_ = false;
  tAddrArray addrs_;  // byte positions of the requests
  int32_t reqCount_ = 0;
  int32_t spanStart_ = 0;
  int32_t spanEnd_ = 0;
  std::vector<char> buffer_;
  int32_t itemsRead_ = 0;
  int32_t bytesRead_ = 0;
  int32_t dataEnd_ = INT32_MAX;
  int32_t iter_ = 0;
};
