// `tksReadStream`: the rows of an engine result as a read-only byte stream,
// so that a table object (and the read-ahead view put in front of it) reads
// rows as it reads any stream. Positions count bytes and rows lie at
// multiples of the row length; the engine reader must be open while rows
// are read. The stream reads the result through the owner's result field,
// so a replaced result is read at once (Reset counts its rows again).
//
// Reads that follow one another are read ahead: a result reads its records
// as of the snapshot it was made from, so rows read ahead stay what the
// engine would give for as long as the result is the same. The rows ahead
// are dropped with a new result (Reset, or another result in the owner's
// field); another station's committed change reaches the table with the new
// result its refresh makes. A read after a jump reads just its rows, and
// the run ahead grows again only while reads keep following one another.
#pragma once

#include <cstdint>
#include <vector>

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
  // Counts the rows again, drops the rows read ahead; position 0.
  void Reset() override;
  // To the row holding `position` (the engine reader is moved when it is
  // not there already).
  void Seek(int32_t position) override;
  // The engine reader was moved by someone else: the next engine read
  // seeks first (the rows read ahead stay: the result is the same).
  void Unsync() { enginePos_ = -1; }
  void Truncate() override;
  void Write(const void* buffer, uint16_t count) override;

  // The most bytes a read ahead takes.
  static constexpr int32_t kMaxAheadBytes = 65536;

 private:
  // `count` bytes from the engine at the position into `buffer`.
  void ReadEngine(char* buffer, int32_t count);
  // True when the rows read ahead hold the `count` bytes at the position.
  bool Ahead(int32_t count) const;

  tKsResult* result_;
  uint16_t rowLength_;
  int32_t rowCount_ = 0;
  int32_t enginePos_ = -1;  // where the engine reader stands; -1 unknown
  // Rows read ahead: the stream's bytes from aheadStart_ on, of aheadResult_.
  std::vector<char> ahead_;
  int32_t aheadStart_ = 0;
  tKsResult aheadResult_ = nullptr;
  int32_t lastEnd_ = -1;     // the position after the last read
  int32_t aheadBytes_ = 0;   // the next run ahead; doubles while reads follow
};
