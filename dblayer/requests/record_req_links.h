// The filter of one apply of the field-comparison kind and the filtering
// through links, shared by the apply (record_req_apply.cpp) and the join
// over linked tables (record_req_links.cpp).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

class tIARecord;
class tMAB;
class tRecordRequestHnd;

// A moment: date, then seconds of the day.
struct tMoment {
  int64_t Date = 0;
  int64_t Time = 0;
  friend auto operator<=>(const tMoment&, const tMoment&) = default;
};

// The operands of one comparison: each value's type, stored bytes
// (zero-padded to at least 16 bytes) and the field's stored length.
struct tOperandValues {
  uint8_t Type[4] = {};
  const char* Bytes[4] = {};
  size_t Size[4] = {};
};

// What one apply compares: the routine (CompareType), the operation, the
// effective difference type and the difference; the routine reads the
// operands as fields 1 and 2 (3 and 4: the time fields of a date-time
// comparison) of the record it is given.
struct CompareRecordFilter {
  uint8_t Type = 0;
  uint8_t Op = 0;
  uint8_t Diff = 0;
  long double Difference = 0;
  int32_t Years = 0;
  int32_t Months = 0;
  int32_t Days = 0;
  int32_t Seconds = 0;
  // Value buffers of the operands' lengths plus one (at least 16 bytes).
  std::vector<char> Buffers[4];

  // 1 keeps the record (operands as its fields 1..4), 0 drops it.
  int Keep(tIARecord* record);
  int KeepValues(const tOperandValues& v) const;

 private:
  static std::string TextOf(uint8_t type, const char* bytes, size_t size);
  int KeepOrdered(std::partial_ordering order, long double distance) const;
  int KeepMoments(std::strong_ordering order, tMoment x, tMoment y) const;
};

// The filtering when an operand is reached through links: `work` (a set
// of the request's table) is narrowed to the records for which some
// combination of linked records passes the filter. False on failure.
bool FilterThroughLinks(tRecordRequestHnd& h, CompareRecordFilter& filter, tMAB* work);
