// Units of the banded grid and the separators of typed cell values.
#include "uiframework/reports/banded/ar_rep_common.h"

#include <cmath>

// Scales lengths between report units and holds the process-wide settings that pixel conversion
// and typed cell text depend on. UnitRatio supplies the factor: ConvertTo divides by it,
// ConvertFrom multiplies, and the named helpers add rounding on top. ARScreenPixelsPerInch is read
// at each call, so changing it alters later pixel results but not lengths already converted.
int32_t ARScreenPixelsPerInch = 96;
char ARDecimalSeparator = '.';
// Taken from the separator in force at start, which is the system's ".".
char ARMoneySeparator = ARDecimalSeparator;

namespace {
// Half to even in the default rounding mode.
long double Round(long double X) { return std::nearbyint(X); }
}  // namespace

// At 96 pixels per inch a pixel is 254 / 96, about 2.646 base units. A zero or negative resolution
// falls back to 96, which keeps the division defined.
long double UnitRatio(TARUnits U) {
  switch (U) {
    case uPix:
      return 254.0L / (ARScreenPixelsPerInch > 0 ? ARScreenPixelsPerInch : 96);
    case uMM:
      return 10;
    case uCm:
      return 100;
    case uIn:
      return 254;
  }
  return 1;
}

long double ConvertUnits(TARUnits From, TARUnits To, long double X) {
  if (From == To) return X;
  return X * UnitRatio(From) / UnitRatio(To);
}

long double ConvertTo(TARUnits U, long double X) { return X / UnitRatio(U); }
long double ConvertFrom(TARUnits U, long double X) { return X * UnitRatio(U); }

// At 96 pixels per inch 100 gives 37.8, so 38 pixels; FromPix(38) gives 101, so a round trip can
// shift a length.
int32_t ToPix(long double X) { return static_cast<int32_t>(Round(ConvertTo(uPix, X))); }
long double ToMm(long double X) { return Round(ConvertTo(uMM, X)); }
long double ToCm(long double X) { return Round(ConvertTo(uCm, X)); }
long double ToInch(long double X) { return Round(ConvertTo(uIn, X)); }
long double FromPix(long double X) { return Round(ConvertFrom(uPix, X)); }
long double FromMm(long double X) { return ConvertFrom(uMM, X); }
long double FromCm(long double X) { return ConvertFrom(uCm, X); }
long double FromInch(long double X) { return ConvertFrom(uIn, X); }

// The names follow the order of TARUnits; a value past uIn gives an empty string instead of
// indexing outside the array.
std::string UnitsName(TARUnits U) {
  static const char* const kNames[] = {"точки", "миллиметры", "сантиметры", "дюймы"};
  return U <= uIn ? kNames[U] : "";
}

std::string UnitsShortName(TARUnits U) {
  static const char* const kNames[] = {"тчк", "мм", "см", "дюйм"};
  return U <= uIn ? kNames[U] : "";
}

bool Between(long double A, long double B, long double C) { return B <= A && A <= B + C; }
