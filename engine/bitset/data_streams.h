// Data streams: cursors over sorted sequences of items that can be
// positioned at a label (a key), scanned forward and combined. tVArrayDS runs
// over a variable array (engine/varray/varray.h), tBitsToNumDS over a bit map
// (bits.h) read as record numbers, tUnionDS over the union of two streams.
//
// Protocol: LabelSeek (optional) chooses the part of the data, StartScan
// makes the first item current (Cur(), nullptr when empty), GetNext moves to
// the next one and returns it (nullptr at the end). Items stay valid until
// the stream moves again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

class tVArray;

// Compare of two items or of an item and a label; mode 0 compares labels,
// 1 items, 2 an item with a label.
using tILCompareMethod = Delegate<int(const void* p1, const void* p2, int mode)>;

// Label modes: the items equal to the label, the items from the label on,
// the items below the label, the items up to the label (equal ones too).
inline constexpr int16_t kLabelEqual = 2;
inline constexpr int16_t kLabelFrom = 4;
inline constexpr int16_t kLabelBelow = 7;
inline constexpr int16_t kLabelUpTo = 8;

class tADS : public TObject {
  KALO_CLASS(tADS, TObject)
 public:
  tADS() = default;

  // Virtual operations, in slot order. The base accepts any label (result 0).
  virtual bool LabelSeek(const void* label);
  virtual void StartScan() {}
  virtual const void* GetNext() = 0;

  int CFuncLabel(const void* a, const void* b) { return compare_(a, b, 2); }
  const void* Cur() const { return cur_; }
  // The BufSearch code of the last positioning.
  int16_t Result() const { return result_; }
  int16_t LabelMode() const { return labelMode_; }
  void SetLabelMode(int16_t mode) { labelMode_ = mode; }
  const tILCompareMethod& Compare() const { return compare_; }
  void SetCompare(const tILCompareMethod& method) { compare_ = method; }

 protected:
  const void* cur_ = nullptr;
  tILCompareMethod compare_;
  int16_t result_ = 0;
  int16_t labelMode_ = kLabelEqual;
};

// A dynamic array of streams (not owned).
using tDSA = std::vector<tADS*>;

class tVArrayDS : public tADS {
  KALO_CLASS(tVArrayDS, tADS)
 public:
  // With ownsArray the stream frees `array`; otherwise the array must
  // outlive it. Keyed labels are searched with the stream's compare (mode
  // 2), or with the array's own when the stream has none (neither: raises
  // EKSCException(5)); the array's compare method is left as it is.
  tVArrayDS(tVArray* array, bool ownsArray);
  ~tVArrayDS() override;

  // nullptr: the whole array. Positional: `label` points at an int32 byte
  // position (kept inside the array, on an item), the scan runs from there
  // to the end. Otherwise `label` is a
  // key (an item's bytes); labels searched in ascending order continue from
  // the previous match. False (result 3) when nothing is left to scan.
  bool LabelSeek(const void* label) override;
  void StartScan() override;
  const void* GetNext() override;

  void SetPositional(bool value) { positional_ = value; }
  int32_t ScanStart() const { return start_; }
  int32_t ScanEnd() const { return end_; }
  tVArray* Array() const { return array_; }

 protected:
  int CompareLabels(const void* a, const void* b, int mode);
  int LabelCompare(const void* a, const void* b) { return CompareLabels(a, b, 2); }

  int32_t start_ = 0;
  int32_t end_ = -1;  // -1: the data size
  bool positional_ = false;
  std::vector<char> prevLabel_;
  tVArray* array_;
  bool ownsArray_;
};

// Record numbers of the set bits of a map held in an array of one-byte
// items; the items returned are int32 record numbers.
class tBitsToNumDS : public tVArrayDS {
  KALO_CLASS(tBitsToNumDS, tVArrayDS)
 public:
  using tVArrayDS::tVArrayDS;

  // `label` points at an int32 record number N: mode 2 looks at N alone,
  // mode 4 at N and the numbers above it. nullptr: mode 4 over the whole map.
  // Answers whether there is data.
  bool LabelSeek(const void* label) override;
  // Starts the byte scan and moves to the first set bit.
  void StartScan() override;
  const void* GetNext() override;

 private:
  int32_t nextNum_ = 0;   // the next record number to look at
  int32_t limitNum_ = 0;  // numbers from here on are not returned
  int32_t seekNum_ = 0;   // nextNum_ and limitNum_ as positioned by LabelSeek
  int32_t seekLimit_ = 0;
  int32_t curNum_ = 0;
  int32_t byteNo_ = 0;  // the map byte at curByte_
  const uint8_t* curByte_ = nullptr;
  bool seeked_ = false;
};

class tUnionDS : public tADS {
  KALO_CLASS(tUnionDS, tADS)
 public:
  // Owns both members. Their items are compared by this stream's compare
  // method (mode 1).
  tUnionDS(Owned<tADS> first, Owned<tADS> second);

  // Passes the mode and the label to both; true when either has data
  // (result 0, else 3).
  bool LabelSeek(const void* label) override;
  // Starts both and takes the smaller current item.
  void StartScan() override;
  // Advances the member that gave the last item and takes the smaller
  // current item again (on a tie that member keeps its turn).
  const void* GetNext() override;

 private:
  void Choose();

  Owned<tADS> member_[2];
  int current_ = 0;
};
