// `tksReadStream`: the rows of an engine result as a read-only byte stream,
// so that a table object (and the read-ahead view put in front of it) reads
// rows as it reads any stream. Positions count bytes and rows lie at
// multiples of the row length; the engine reader must be open while rows
// are read. The stream reads the result through the owner's result field,
// so a replaced result is read at once (Reset counts its rows again).
#pragma once

#include <cstdint>

#include "engine/ks.h"
#include "lib/objects/stream.h"

class tksReadStream : public objlib::tStream {
  KALO_CLASS(tksReadStream, objlib::tStream)
 public:
  // `result` is the owner's field; it outlives the stream.
  tksReadStream(tKsResult* result, uint16_t rowLength);

  uint16_t RowLength() const { return rowLength_; }
  int32_t GetSize() override;
  // Whole rows from the position: -3 at the end; an engine failure raises
  // EKSException, a short read a logged EError.
  void Read(void* buffer, uint16_t count) override;
  // Counts the rows again; position 0.
  void Reset() override;
  // To the row holding `position` (the engine reader is moved when it is
  // not there already).
  void Seek(int32_t position) override;
  // The engine reader was moved by someone else: the next read seeks first.
  void Unsync() { synced_ = false; }
  void Truncate() override;
  void Write(const void* buffer, uint16_t count) override;

 private:
  void SeekEngine();

  tKsResult* result_;
  uint16_t rowLength_;
  int32_t rowCount_ = 0;
  bool synced_ = false;
};
