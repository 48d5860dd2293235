// What the banded grid's model and its control share: measurement units and
// their conversions, the alignments, frame sides and cell styles, the event
// types of the grid, and the separators the typed cell values use.
//
// Every conversion goes through one base unit, the tenth of a millimetre;
// rounding is half to even, as the floating-point unit rounds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

enum TARUnits : uint8_t { uPix, uMM, uCm, uIn };

// Pixels per inch of the screen that uPix stands for; 96 until the drawing
// side sets it from the screen.
extern int32_t ARScreenPixelsPerInch;

// Base units (tenths of a millimetre) in one unit U.
long double UnitRatio(TARUnits U);
// X itself when the units are equal, else X * ratio(From) / ratio(To).
long double ConvertUnits(TARUnits From, TARUnits To, long double X);
// Base units to U, and U to base units.
long double ConvertTo(TARUnits U, long double X);
long double ConvertFrom(TARUnits U, long double X);
// Base units to whole pixels, millimetres, centimetres, inches.
int32_t ToPix(long double X);
long double ToMm(long double X);
long double ToCm(long double X);
long double ToInch(long double X);
// Back to base units: pixels rounded to a whole number, the others exact.
long double FromPix(long double X);
long double FromMm(long double X);
long double FromCm(long double X);
long double FromInch(long double X);
std::string UnitsName(TARUnits U);
std::string UnitsShortName(TARUnits U);
// B <= A <= B + C, both ends included.
bool Between(long double A, long double B, long double C);

// The order is the stored one: right before centre, bottom before centre.
enum THAlign : uint8_t { ahLeft, ahRight, ahCenter };
enum TVAlign : uint8_t { avTop, avBottom, avCenter };

// The sides of a cell in the order of its frame arrays.
enum TFrameStyles : uint8_t { frLeft, frRight, frTop, frBottom };
using TFrameStyle = uint8_t;  // set of TFrameStyles: bit 1 << side
inline constexpr TFrameStyle kAllFrameSides = 0x0F;
inline constexpr TFrameStyle FrameSide(TFrameStyles Side) { return TFrameStyle(1u << Side); }

enum TSelectedCellStyle : uint8_t { scsNone, scsInvert, scsGray, scsSelected };
enum TFocusedCellStyle : uint8_t { fcsNone, fcsRect, fcsRoundRect, fcsBlackAnt, fcsRedAnt };

// Set of arbsBeginPara, arbsEndPara, arbsPageBreak (bits 1, 2, 4): kept with a
// band, no behaviour.
using TARBandState = uint8_t;
inline constexpr TARBandState arbsBeginPara = 1, arbsEndPara = 2, arbsPageBreak = 4;
// Set of roEditing.
using TARRepOptions = uint8_t;
inline constexpr TARRepOptions roEditing = 1;

// A colour as 0x00BBGGRR, or a colour of the desktop's scheme as 0x80000000
// plus its index, the same values the visual layer's TColor carries, so
// that stored numbers mean one colour on both sides.
using TARColor = int32_t;
// The OEM character set of a report font: its texts are code page 866 and
// are drawn converted to the screen's code page.
inline constexpr int32_t kAROemCharset = 255;
inline constexpr TARColor kARBlack = 0x000000;
inline constexpr TARColor kARWhite = 0xFFFFFF;
// "No colour": what a frame of sides in several colours reads as.
inline constexpr TARColor kARNoColor = 0x1FFFFFFF;

// The separator the money view of a cell (TARCell::M) writes and reads:
// the decimal separator in force when the module started.
extern char ARMoneySeparator;
// The decimal separator in force for the cell's float and money views. The
// system writes numbers with "." and reads "." and ","; a caller may set
// another for the span of its work.
extern char ARDecimalSeparator;

class TARBand;
class TARCell;
using TARSelectCellEvent = Delegate<void(TObject* Sender, int32_t BandIndex, int32_t CellIndex)>;
using TARSelectBandEvent = Delegate<void(TObject* Sender, int32_t BandIndex)>;
using TARResizeBandEvent = Delegate<void(TObject* Sender, int32_t BandIndex)>;
using TARResizeCellEvent = Delegate<void(TObject* Sender, int32_t BandIndex, int32_t CellIndex)>;
using TARCanEditEvent =
    Delegate<void(TObject* Sender, int32_t BandIndex, int32_t CellIndex, bool& CanEdit)>;
using TARShowEditorEvent = Delegate<void(TObject* Sender, char FirstChar)>;
using TARExpandBandEvent = Delegate<void(TObject* Sender, int32_t BandIndex)>;
using TARCollapseBandEvent = Delegate<void(TObject* Sender, int32_t BandIndex)>;
using TARBandChangeEvent = Delegate<void(TARBand* Band)>;
using TARCellChangeEvent = Delegate<void(TARBand* Band, TARCell* Cell)>;
