// Transaction ids and their deadlines.
#include "engine/tables/trans_id.h"

#include "engine/base/ks_context.h"
#include "platform/os/local_clock.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/coding.h"

namespace {

// Days from 2000-01-01 to the given date (proleptic Gregorian).
int64_t DaysSince2000(int year, int month, int day) {
  // Days from civil, with March as the first month of the year.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days1970 = int64_t{era} * 146097 + doe - 719468;
  return days1970 - 10957;  // 1970-01-01 .. 2000-01-01
}

}  // namespace

TRID MakeTrid(uint16_t number, uint32_t deadline) {
  TRID id;
  EncodeFixed16(reinterpret_cast<char*>(id.bytes), number);
  EncodeFixed32(reinterpret_cast<char*>(id.bytes) + 2, deadline);
  return id;
}

uint16_t TridNumber(const TRID& id) {
  return DecodeFixed16(reinterpret_cast<const char*>(id.bytes));
}

uint32_t TridDeadline(const TRID& id) {
  return DecodeFixed32(reinterpret_cast<const char*>(id.bytes) + 2);
}

bool amIsTrIDEmpty(const TRID& id) { return TridDeadline(id) == 0; }

uint32_t amEstimateDeath(int32_t seconds) {
  // Every read of a journal head asks this: the context works the local
  // time of a wall-clock second out once (a station made in a forked test
  // process with another time zone makes a context of its own).
  tContext* context = KsThreadContext();
  const int64_t utc = os::CurrentWallClock()->NowNs() / 1000000000;
  if (context != nullptr && context->LocalSecond().Utc == utc) {
    return static_cast<uint32_t>(context->LocalSecond().Local + seconds);
  }
  const os::LocalDateTime now = os::LocalNow();
  const int64_t local = DaysSince2000(now.year, now.month, now.day) * 86400 + now.hour * 3600 +
                        now.minute * 60 + now.second;
  // LocalNow reads the clock again: the value is kept for the second only
  // when both reads fell in it.
  if (context != nullptr && os::CurrentWallClock()->NowNs() / 1000000000 == utc) {
    context->LocalSecond() = {utc, local};
  }
  return static_cast<uint32_t>(local + seconds);
}

bool amIsNeedRoll(const TRID& id) {
  return !amIsTrIDEmpty(id) && TridDeadline(id) < amEstimateDeath(0);
}
