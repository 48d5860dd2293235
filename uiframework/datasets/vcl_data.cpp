#include "uiframework/datasets/vcl_data.h"

#include <cmath>
#include <cstring>

#include "core/dates/sdate.h"
#include "core/text/strings.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace {

// The largest magnitude of the 6-byte real: exponent byte 255, every
// fraction bit set.
const double kReal48Max = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);

[[noreturn]] void RaiseRange(double v, const char* typeName) {
  throw EConvertError(Format("Значение %g вне допустимого диапазона типа %s", v, typeName));
}

double SourceDouble(const void* src) { return DecodeDouble(static_cast<const char*>(src)); }

// The day number of a time stamp's day (0: the null date). The floating
// date of a day number is the number + 1, so the days of the DB's years
// convert by subtraction; any other day goes through the checked calendar
// conversion (EInvalidDate).
SDate TimeStampDayToSDate(int32_t day) {
  if (day == 0) return kNullSDate;
  int64_t floating = static_cast<int64_t>(day) - kDateDelta;
  if (floating >= 2 && floating <= MaxDate + 1) return static_cast<SDate>(floating - 1);
  return DateTimeToSDate(TimeStampToDateTime({0, day}));
}

}  // namespace

void VclDataToMdbData(uint8_t DataType, int Size, const void* Source, void* Dest) {
  const char* src = static_cast<const char*>(Source);
  char* dst = static_cast<char*>(Dest);
  switch (BaseType(DataType)) {
    case indASCII:
    case indChar:
    case indMemo: {
      int n = TrimLen(src, Size);
      std::memmove(dst, src, static_cast<size_t>(n));
      dst[n] = '\0';
      break;
    }
    case indBoolean:
      dst[0] = DecodeFixed16(src) != 0 ? 1 : 0;
      break;
    case indDate:
      EncodeFixed16(dst, TimeStampDayToSDate(static_cast<int32_t>(DecodeFixed32(src))));
      break;
    case indTime: {
      auto ms = static_cast<int32_t>(DecodeFixed32(src));
      STime time = DateTimeToSTime(TimeStampToDateTime({ms, kDateDelta}));
      EncodeFixed32(dst, static_cast<uint32_t>(time));
      break;
    }
    case indWordFlag:
    case indInteger:
    case indWord:
      std::memmove(dst, src, 2);
      break;
    case indShortInt:
    case indByte:
      dst[0] = src[0];
      break;
    case indLongInt:
      std::memmove(dst, src, 4);
      break;
    case indSingle: {
      float f = static_cast<float>(SourceDouble(src));
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      EncodeFixed32(dst, bits);
      break;
    }
    case indReal: {
      // The stored form is 6 bytes: copying the 8-byte source would run
      // into the next field.
      double v = SourceDouble(src);
      if (!(std::fabs(v) <= kReal48Max)) RaiseRange(v, "Real");
      EncodeReal48(dst, v);
      break;
    }
    case indDouble:
    case indLargeInt:
    case indComp:
      std::memmove(dst, src, 8);
      break;
    case indExtended:
      EncodeLongDouble80(dst, SourceDouble(src));
      break;
    case indCode:
    case indRecordId:
      std::memmove(dst, src, static_cast<size_t>(Size));
      break;
    case indBcd:
    case indFMTBcd:
      std::memmove(dst, src, 34);
      break;
    default:
      break;
  }
}

TAlignment VCLFieldAlignment(uint8_t VisFlags) {
  if ((VisFlags & kVisCenter) != 0) return taCenter;
  if ((VisFlags & kVisRight) != 0) return taRightJustify;
  return taLeftJustify;
}
