// tFilterRecDS: the records of a one-table record set (kind 1) whose values
// of one or more keys relate to a search label, as of the set's snapshot.
// Each row holds, per key part, the pieces its mode word asks for: the key
// value, the 3-byte record number, the 4-byte record handle and a mark byte
// (1: the row did not come from an index in key order, 0: it did).
//
// Two ways to the records:
// - through the indexes: the key's index over the permanent part, its
//   entries restricted to the set's records that the journal does not hold,
//   plus the journal's latest images of the set's records (journal
//   candidates, read in batches);
// - through the rows of the set itself (a reader over the key columns),
//   chosen when the snapshot holds more than 500 records and the set fewer
//   than one in 500 of them, when a key has no usable index, or when the
//   caller asks for it (kFrReadRows).
//
// Without separation the stream first yields the candidates (journal images,
// or the set's rows) in which any key part relates to its part of the label
// (all of them without a label, or with SetNoJournalLabel), then the index
// entries: one row takes the next entry of every key part's index that is
// not yet exhausted. Callers test the values of the candidates' key parts
// themselves. With separation (kFrSeparate) the candidates are split per key
// part and merged in key order with the part's index entries; every part has
// a source of its own (KeySource), and the rows zip those sources.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/bitset/data_streams.h"
#include "engine/results/req_result.h"
#include "engine/tables/table.h"
#include "engine/varray/varray.h"

// Mode word of a key part: bits 0-3 the compare kind.
inline constexpr uint16_t kFrCompareMask = 0x000F;
inline constexpr uint16_t kFrEqual = 0;       // the values equal to the label's
inline constexpr uint16_t kFrAscending = 1;   // from the label's value up, ascending
inline constexpr uint16_t kFrDescending = 2;  // up to the label's value, descending
inline constexpr uint16_t kFrMinimum = 3;     // as kFrAscending (the least from a bound)
inline constexpr uint16_t kFrMaximum = 4;     // as kFrDescending (the greatest to a bound)
// Output pieces, in this order within the part.
inline constexpr uint16_t kFrOutKey = 0x0010;
inline constexpr uint16_t kFrOutRecNum = 0x0020;
inline constexpr uint16_t kFrOutHandle = 0x0040;
inline constexpr uint16_t kFrOutMark = 0x0080;
// The part's index entries are not restricted to the set's records (stale
// entries of records the journal holds included).
inline constexpr uint16_t kFrUnrestricted = 0x0200;
// Set by the stream when it made the part's index source unrestricted.
inline constexpr uint16_t kFrMadeUnrestricted = 0x0400;

// Stream flags.
inline constexpr int32_t kFrReadRows = 1;
inline constexpr int32_t kFrSeparate = 2;

// "Неверный тип операнда"
inline constexpr tKsStatus kKsBadOperandKind = -6;

// The rows strategy is chosen for a snapshot above this many records when
// the set holds fewer than one in this many of them.
inline constexpr int32_t kFrRowsRatio = 500;

// The key's index over the permanent part can be searched: the table's
// indexes are whole and the key has one.
bool IndexUsable(tTab& table, const tDetail& key);
// The set holds so few of its snapshot's records that reading its rows
// beats walking an index (see kFrRowsRatio).
bool FewOfSnapshot(const tReqResult& set);

struct tFrKeyPart {
  const tDetail* Detail = nullptr;
  uint16_t Mode = 0;
  // Filled by the stream: the pieces' places in the output row (-1: not
  // output).
  int32_t KeyAt = -1;
  int32_t NumAt = -1;
  int32_t HandleAt = -1;
  int32_t MarkAt = -1;
  // The part's source yielded nothing more.
  bool Exhausted = false;
};

// The item of one key part's source: the key value (the key's length), the
// 3-byte record number, the record handle, the mark byte.
inline int32_t FrItemSize(const tDetail& key) { return key.KeyLength + 8; }

class tFilterRecDS : public tADS {
  KALO_CLASS(tFilterRecDS, tADS)
 public:
  // `result` (kind 1; else EKSCException(-6) at set-up) must outlive the
  // stream, and its table must stay open.
  explicit tFilterRecDS(tReqResult& result);
  ~tFilterRecDS() override;
  tFilterRecDS(const tFilterRecDS&) = delete;
  tFilterRecDS& operator=(const tFilterRecDS&) = delete;

  // Key parts and flags, before the first LabelSeek or StartScan. `key` is
  // an element of the set's table (a group's value is its fields' span);
  // compare kinds above 4 raise -5.
  void AddKey(const tDetail& key, uint16_t mode);
  void SetFlags(int32_t flags) { flags_ = flags; }
  // Candidates are not tested against the label.
  void SetNoJournalLabel(bool value) { noJournalLabel_ = value; }
  tFrKeyPart& Key(size_t part) { return keys_[part]; }
  size_t KeyCount() const { return keys_.size(); }

  // Sets the stream up on first use and positions every source at `label`
  // (the key parts' values one after another, each of its key's length;
  // nullptr: no label, every record in the parts' order). True when any
  // source has a row at the label. Raises EKSCException.
  bool LabelSeek(const void* label) override;
  // The first row (Cur()); without a LabelSeek the stream is positioned
  // without a label.
  void StartScan() override;
  const void* GetNext() override;

  int32_t RowLength() const { return rowLength_; }
  // After set-up: the set's rows are read instead of the indexes.
  bool ReadsRows() const { return readsRows_; }
  // With kFrSeparate, after set-up: key part `part`'s own source, whose
  // items (FrItemSize) come in the part's order; it stays owned by this
  // stream and is positioned by its LabelSeek.
  tADS& KeySource(size_t part);

 private:
  class tPartSource;

  void SetUp();
  bool ChooseRows(tTab& table) const;
  void BuildAllowed();
  // The candidates: per key part its key value, 3-byte number and handle.
  void CollectJournal(tTab& table);
  void CollectRows();
  void Separate();
  // Any key part of `candidate` relates to its part of the label.
  bool Qualifies(const char* candidate) const;
  int Relate(size_t part, const char* value, const char* label) const;
  // Copies the part's pieces from `piece` (key, number, handle) with `mark`.
  void PutPart(size_t part, const char* piece, uint8_t mark);
  const void* NextCandidate();
  const void* NextZipped();
  void IndexFilter(const char* items, int32_t count, int32_t itemSize, uint32_t* bits);

  tReqResult& set_;
  std::vector<tFrKeyPart> keys_;
  int32_t flags_ = 0;
  bool noJournalLabel_ = false;
  bool setUp_ = false;
  bool readsRows_ = false;
  int32_t rowLength_ = 0;
  std::vector<char> row_;
  std::vector<int32_t> pieceAt_;  // per part: its piece's offset in a candidate
  int32_t candidateSize_ = 0;
  Owned<tVArray> candidates_;
  bool candidatesOn_ = false;  // the scan is in the candidates
  std::vector<bool> started_;  // per part: its source's first entry was taken
  std::vector<char> label_;
  bool hasLabel_ = false;
  // The records the index entries may name: the set's records that the
  // journal neither deleted nor holds an image of.
  std::vector<uint8_t> allowed_;
  std::vector<Owned<tPartSource>> parts_;
};
