// Pairwise scanning of two sorted merged results: which rows of the first
// have (or lack) a partner in the second with equal values in a group of
// fields. Both sides are sorted on the group and walked in step like a
// merge; each decision goes through a bus event sent to the scan itself, so
// that a caller may replace the comparison, the preparation, the reaction
// or the progress display. The default reaction collects the first row's
// record number with `tMabIncluder`, which gathers record numbers and adds
// them to a result in one block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "engine/ks.h"
#include "platform/rtl/object.h"

class tAHandler;
class tJoinResult;
class tJoinResultSort;
class tProgress;
class TComEvent;

// Events a scan sends to itself (its own methods are the defaults).
inline constexpr std::string_view kEvScanPrepare = "ARKKRRDBK";     // data: none
inline constexpr std::string_view kEvScanCompare = "8MR0Z6WXC";     // data: int16_t answer
inline constexpr std::string_view kEvScanReaction = "8MVMCXMB4";    // data: int16_t comparison
inline constexpr std::string_view kEvScanVisualize = "3OHAPVX9S";   // data: tEvent_ScanProgress
struct tEvent_ScanProgress {
  long double Ratio = 0;
  bool GoOn = true;  // out
};

// Collects record numbers (their low 3 bytes) and adds them to `*target` in
// one block per flush; the target variable is replaced when the numbers
// are ORed into records it already has.
class tMabIncluder : public TSBaseClass {
  KALO_CLASS(tMabIncluder, TSBaseClass)
 public:
  // A nil target raises a logged EError.
  explicit tMabIncluder(tKsResult* target);
  // Flushes, then frees the collected numbers.
  ~tMabIncluder() override;
  void Include(int32_t recordNumber);
  // Adds what was collected to the target (nothing when nothing was).
  void Flush();

 private:
  tKsVArray array_ = nullptr;
  tKsResult* target_;
};

class tSortAndScan : public TSBaseClass {
  KALO_CLASS(tSortAndScan, TSBaseClass)
 public:
  // Mode bits.
  static constexpr uint8_t kMatch = 1;
  static constexpr uint8_t kNonMatch = 2;

  // Each side is a merged result (used as it is, or cloned with `clone`) or
  // an engine table object (a merged result over a copy of its selection).
  // A side that cannot be built raises a logged EError.
  tSortAndScan(TObject* first, TObject* second, bool clone);
  ~tSortAndScan() override;

  tJoinResult* First() const { return first_; }
  tJoinResult* Second() const { return second_; }
  // Joined numbers added as access fields of the first (second) result
  // unless they are already.
  void AddSrcAccessFields(const std::vector<int32_t>& numbers);
  void AddDstAccessFields(const std::vector<int32_t>& numbers);
  // Pairs of joined numbers to compare, in order (lists of one length, else
  // a logged EError); each side's sortable result is sorted on them.
  void AddCompareFields(const std::vector<int32_t>& src, const std::vector<int32_t>& dst);
  // The records collected belong to `handler`'s table; `fizNumber` is the
  // joined number of its record number in the first result. Once per scan,
  // before Scan. Answers the record number's access position.
  int16_t SetMabAndFizNum(tAHandler* handler, int32_t fizNumber);
  // The collected records; the caller may take them (then TakeTarget).
  tKsResult Target() const { return target_; }
  tKsResult TakeTarget();
  void ClearMab();

  // Sent as events (defaults below).
  void PrepareResults();
  int16_t Compare();
  void Reaction(int16_t comparison);
  bool Visualizate(long double ratio);
  // The walk; a stop asked by the user raises EAbort.
  void Scan();

  bool YearFlag = false;
  uint8_t Mode = 0;
  std::string Title;
  bool ShowProgress = false;

 private:
  void default_Prepare(TComEvent& event);
  void default_Compare(TComEvent& event);
  void default_Reaction(TComEvent& event);
  void default_Visualize(TComEvent& event);
  tJoinResult* Side(TObject* obj, bool clone, bool& owned);
  static bool Sortable(tJoinResult* jr);
  static void AddAccess(tJoinResult* jr, std::vector<int16_t>& added, const std::vector<int32_t>& numbers);

  tJoinResult* first_ = nullptr;
  tJoinResult* second_ = nullptr;
  bool ownsFirst_ = false;
  bool ownsSecond_ = false;
  Owned<tProgress> progress_;
  std::vector<int16_t> srcCompare_, dstCompare_, srcAccess_, dstAccess_;
  tAHandler* handler_ = nullptr;
  tKsResult target_ = nullptr;
  int16_t recordPosition_ = 0;
  Owned<tMabIncluder> includer_;
  Owned<tJoinResultSort> sortFirst_, sortSecond_;
  std::vector<unsigned char> scratch_[2];  // the two values of a compare
};

// Attaches a caller's progress window to a scan: the scan's progress goes
// to it; freed with the scan.
class tUserVis : public TSBaseClass {
  KALO_CLASS(tUserVis, TSBaseClass)
 public:
  tUserVis(tSortAndScan* scan, tProgress* progress);

 private:
  void hnd_Progress(TComEvent& event);
  void hnd_ScanFree(TComEvent& event);
  tProgress* progress_;
};
