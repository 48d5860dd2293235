// tTableIndex: one index of a table's associator (the layout is in
// assoc_format.h): the sorted key array of an indexed element over the
// permanent part, the record number of each key, and the reference array
// that holds the first key of every segment of s keys (s the integer square
// root of N). A search looks the key up in the reference array first and
// then reads only the one or two segments where it can lie.
//
// tIdxFlatReader reads consecutive items of one part of an index (keys or
// numbers) in blocks, forward or backward, deciphering keys as it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/compare_method.h"
#include "engine/spill/async_ref_read.h"
#include "engine/tables/assoc_format.h"
#include "platform/rtl/object.h"

class tDBFile;
class tIndexDS;
class tIndexRefImage;
class tStream;
class tTab;
class tVArray;
struct tDetail;

// The start of the running CRC of each index array, as of every other check
// sum of the table files: all bits set.
inline constexpr uint32_t kIndexCrcStart = 0xFFFFFFFFu;

class tIdxFlatReader : public tAsyncRefRead {
  KALO_CLASS(tIdxFlatReader, tAsyncRefRead)
 public:
  // `count` items of `itemSize` bytes that start at `partOffset` of `file`
  // (not owned); blocks of keys are XORed with `pageByte` after reading (0:
  // plain). Blocks hold at most `bufBytes` div `itemSize` items.
  tIdxFlatReader(tDBFile* file, int32_t partOffset, int32_t count, int32_t itemSize,
                 uint8_t pageByte, int32_t bufBytes);

  // Reads the next block from item `from` towards item `to`: forward the
  // items [from, min(to, from + n)), descending [max(to, from - n), from),
  // n being the buffer's item count. An empty range gives an empty block.
  void AsyncReadBlock(int32_t from, int32_t to) override;
  // Reads the pending batch and deciphers it.
  void DoRead() override;

  // Points the reader at `file` again (a table that was deactivated and
  // came back has a new file object); nothing when it is the same.
  void Retarget(tDBFile* file);
  void SetDescending(bool value) { descending_ = value; }
  bool Descending() const { return descending_; }
  // Items per block.
  int32_t BlockItems() const { return BufferSize() / itemSize_; }
  // The first item number and the item count of the last block.
  int32_t BlockStart() const { return blockStart_; }
  int32_t BlockSize() const { return blockSize_; }
  bool Holds(int32_t item) const { return item >= blockStart_ && item < blockStart_ + blockSize_; }
  // Item `item` (which the last block holds).
  const char* Item(int32_t item) {
    return static_cast<const char*>(GetReadedData(item - blockStart_));
  }
  // Forgets the last block.
  void DropBlock() { blockSize_ = 0; }

 private:
  int32_t partOffset_;
  int32_t itemSize_;
  uint8_t pageByte_;
  bool descending_ = false;
  int32_t blockStart_ = 0;
  int32_t blockSize_ = 0;
};

class tTableIndex : public TObject {
  KALO_CLASS(tTableIndex, TObject)
 public:
  // The index of element `element` (1..E) of `table`, which must outlive it;
  // its definition is empty until SetDef or AssignIndexDef.
  tTableIndex(tTab& table, int16_t element);
  // Frees the reference image.
  ~tTableIndex() override;

  // Recomputes the segments, takes the block at `pos` (definition {0, pos,
  // block length}) and moves `pos` past it.
  void AssignIndexDef(int32_t& pos);
  // Writes the 12-byte definition at the element's key head; -1 on failure.
  tKsStatus WriteIndexDef();
  // Empties the definition and writes it.
  tKsStatus DropIndex();
  // The definition read from the key head list; -10 when its length is not
  // the block length of the table's N.
  tKsStatus SetDef(const tInxHead& def);
  const tInxHead& Def() const { return def_; }

  // Arrays over the index data with their CRC running from kIndexCrcStart:
  // of the associator (keys through the element's page byte), or of `stream`
  // (not owned) from its current position when given. The reference and key
  // arrays carry the element's key compare.
  Owned<tVArray> GetRefArray(tStream* stream = nullptr);
  Owned<tVArray> GetKeyArray(tStream* stream = nullptr);
  Owned<tVArray> GetInxArray(tStream* stream = nullptr);
  // Scans the three arrays whole and compares their CRCs with the stored
  // ones; a mismatch raises EKSCException(-10).
  void CheckCRC();

  // Readers over the key array (plain keys) and the number array (3-byte
  // items), blocks sized by the table's cluster size.
  Owned<tIdxFlatReader> GetKeyReader();
  Owned<tIdxFlatReader> GetNumReader();
  // The reference array in memory when a cache holds it (the read lock held
  // until FreeRefAddr), else nullptr: the caller reads it from the file.
  const char* GetRefAddr();
  void FreeRefAddr();
  // Gives the reference image up after a failed read: later searches read
  // the array from the file.
  void DropRefImage();
  // What the index's data is as the file holds it now: its definition and
  // its key count and its three stored check sums (24 bytes), or "" when they cannot be read.
  // An index written again differs in one of them; the reference image is
  // known by it in the shared cache, so stations never share an old copy.
  std::string ReadStamp() const;
  // The table's files were opened again after a pause, in which a station
  // that had the table alone may have rebuilt it: takes `def`, the
  // definition the file holds now, and gives up the reference image and
  // whatever else was kept when the definition, the count or the stamp the
  // image was made from differ. One read of 12 bytes when the image is
  // kept.
  tKsStatus Reopened(const tInxHead& def);
  // The stream that the unique-key check of a record write searches this
  // index with, kept between writes with its reference array and its last
  // key block. Safe while the index stays as it is: its definition unchanged
  // and the table's files open here, which keeps another station from
  // rebuilding it (a rebuild needs the table to itself).
  tIndexDS& CheckStream();
  // The stream that key searches find their bounds with (record numbers,
  // ascending), kept as the check stream is: its last key block serves the
  // next search's seeks that fall in it.
  tIndexDS& SearchStream();

  // Every kFenceStep-th key (the fences), noted from the key blocks that
  // searches read, so that a later search of the same keys reads only the
  // few between two fences instead of a whole segment. Kept as long as the
  // check stream, for the same reason.
  static constexpr int32_t kFenceStep = 64;
  // Notes the fences among the `count` plain keys from item `start` on.
  void NoteFences(int32_t start, int32_t count, const char* keys);
  // Narrows [from, to) to the keys between the last fence below the bound
  // of `key` (kept: the key before the bound is read too) and the key after
  // the first fence at or past it, when every fence in [from, to) is known.
  // The bound is the first key not below `key` (`above`: above it) under
  // `compare`, the keys sorted by it.
  void NarrowByFences(const char* key, bool above, const tCmpMethod& compare, int32_t& from,
                      int32_t& to) const;

  // Forgets the kept streams and the fences.
  void DropKept();
  tKsStatus CheckKeySpace() const { return 0; }

  tTab& Table() const { return table_; }
  const tDetail& Detail() const { return *detail_; }
  int16_t Element() const { return element_; }
  int32_t Count() const { return count_; }  // N
  int32_t SegmentSize() const { return geometry_.SegmentSize; }
  int32_t SegmentCount() const { return geometry_.SegmentCount; }
  int32_t GetKeyItemSize() const { return keyLength_; }
  int32_t GetIndexItemSize() const { return keyLength_ + 3; }
  int32_t GetRefSize() const { return keyLength_ * geometry_.SegmentCount; }
  // Where the parts lie in the associator.
  int32_t RefPos() const { return def_.Pos; }
  int32_t KeysPos() const { return def_.Pos + static_cast<int32_t>(geometry_.KeysOffset); }
  int32_t NumbersPos() const { return def_.Pos + static_cast<int32_t>(geometry_.NumbersOffset); }

 private:
  void ComputeSegments();
  // Drops the reference image and lets a later search cache the array again.
  void ForgetRefImage();
  Owned<tVArray> ArrayOver(tStream* stream, int64_t offset, int32_t count, int32_t itemSize,
                           bool keys);
  tDBFile* Assoc() const;
  Owned<tIdxFlatReader> Reader(int32_t pos, int32_t itemSize, uint8_t pageByte);

  tTab& table_;
  int16_t element_;
  const tDetail* detail_;
  int32_t keyLength_;
  int32_t count_ = 0;
  tIndexGeometry geometry_;
  tInxHead def_;
  Owned<tIndexRefImage> refImage_;
  bool refRefused_ = false;  // the cache would not take the array
  std::string refStamp_;     // ReadStamp as the image was made
  const char* refAddr_ = nullptr;
  int32_t refUsers_ = 0;
  Owned<tIndexDS> checkStream_;
  Owned<tIndexDS> searchStream_;
  std::vector<char> fences_;         // fence i's key at i * K, once known
  std::vector<uint8_t> fenceKnown_;  // 1 where fence i is known
};
