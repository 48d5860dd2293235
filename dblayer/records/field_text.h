// Field values as text: the conversion behind tIARecord::FieldToStr and its
// siblings, and its process-wide settings.
//
// `NumWidth` (the minimum width of a number, right-aligned with blanks) and
// `Decimals` (decimals of floating values) are shared by every record: the
// conversion runs on the user-interface thread only. FieldToStr resets the
// width but keeps the decimals that NumFieldToStr or SetDecimal set last.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t NumWidth;
extern uint8_t Decimals;
// The decimal point that digit grouping looks for, the group separator
// (the grave accent) and the size of a group.
extern const char DecPoint;
extern const char FormPoint;
extern const uint8_t StepValue;

// The system's own date layouts (day, month, year, as Russian readers
// write them); the machine's locale is never read.
extern const char* const LongDateFormat;   // "dd/mm/yyyy"
extern const char* const ShortDateFormat;  // "dd/mm/yy"

void SetDecimal(uint8_t decimals);
// Inserts FormPoint between groups of StepValue digits on both sides of the
// point: "1234567.891234" becomes "1`234`567.891`234"; a sign or a leading
// blank never gets a separator after it.
void Formated(std::string& text);
// Years, months and days of a period, each in 2 positions, joined by ":",
// blanks as zeros: "12:00:05".
std::string PeriodText(uint16_t period);
// The value of a 34-byte BCD record (descriptions/bcd.h) in fixed notation
// with `decimals` decimals, rounded half away from zero on its decimal
// digits. Raises EConvertError for a damaged record.
std::string BcdFixedText(const char* bytes, int decimals);
// The number in fixed notation with `decimals` decimals, '.' as the point;
// never the machine's locale.
std::string FixedText(double value, int decimals);
