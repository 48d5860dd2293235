// `TLRU`: a table of slots with least-used replacement, the bookkeeping of
// the page cache (cache_stream.h). Each slot holds a key (-1 = free), a
// 16-bit data word (the cache keeps its dirty bit there) and a use counter.
//
// In use-count mode (Recency false) the counter counts uses and the slot used
// least often goes first; in recency mode it takes the clock at each use and
// the slot used least recently goes first. When the 32-bit clock would wrap
// it restarts at 0x7FFFFFFF and every counter is halved, so old uses weigh
// less and the order of the counters is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bus/sbase_class.h"

class TLRU : public TSBaseClass {
  KALO_CLASS(TLRU, TSBaseClass)
 public:
  static constexpr int32_t kMaxCount = 8190;

  // A table of Count free slots; raises as SetCount does.
  TLRU(int32_t Count, bool Recency);

  int32_t Count() const { return static_cast<int32_t>(slots_.size()); }
  bool Recency() const { return recency_; }
  uint32_t Clock() const { return clock_; }

  // Makes the table N free slots (data 0, counter 0, key -1). N outside
  // 0 .. 8190 raises EError "Недоступное количество ресурсов - %d", marked
  // for the log.
  void SetCount(int32_t N);

  // True when no slot holds Key: Index is then the slot to give up (the
  // smallest counter, the lowest index among equals). False when one does:
  // Index is that slot. A table without slots answers True with -1.
  bool FindSlot(int64_t Key, int32_t& Index) const;

  // Records a use of the slot and stores Key in it; Key -1 only frees the
  // slot (no use is counted).
  void Touch(int32_t Index, int64_t Key);

  int64_t Key(int32_t Index) const { return slots_[Index].key; }
  uint16_t Data(int32_t Index) const { return slots_[Index].data; }
  void SetData(int32_t Index, uint16_t Value) { slots_[Index].data = Value; }
  uint32_t Counter(int32_t Index) const { return slots_[Index].counter; }

 private:
  struct Slot {
    int64_t key = -1;
    uint16_t data = 0;
    uint32_t counter = 0;
  };

  uint32_t clock_ = 0;
  bool recency_;
  std::vector<Slot> slots_;
};
