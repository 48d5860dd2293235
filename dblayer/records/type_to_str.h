// Stored values of every data type as fixed-width text for the text
// reports, memo texts cut into report lines, and texts turned back into
// stored values.
//
// The formatters fill the table aTypeToStr of descriptions/db_const.h (all
// but None, WordFlag and Set) when this library loads; each takes (value,
// width, layout flags, format, info, out text) and gives at most 255
// characters. `info` is the decimals of floating types, the information
// word of Code and RecordId (size in the low byte, characteristic in the
// next), the byte length of Binary. Words ("Да", "Нет", numbers and dates
// in words) come out in the OEM code page 866 of the text reports.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"

class TStream;

// Layout flags of the formatters.
inline constexpr uint32_t kFmtShowZero = 0x8;
inline constexpr uint32_t kFmtZerosOrUpper =
    0x10;  // numbers: leading zeros; dates, times: upper case
inline constexpr uint32_t kFmtPlus = 0x20;
inline constexpr uint32_t kFmtGroup = 0x40;
inline constexpr uint32_t kFmtNoCut = 0x80;
inline constexpr uint32_t kFmtHyphenate = 0x200;
inline constexpr uint32_t kFmtSkipLineRest = 0x400;
inline constexpr uint32_t kFmtJoinLines = 0x800;
inline constexpr uint32_t kFmtInWords = 0x2000;
inline constexpr uint32_t kFmtNoTrim = 0x4000;
inline constexpr uint32_t kFmtRoman = 0x10000;

// Fills aTypeToStr; later calls do nothing. Runs when the library loads.
void InstallTypeToStr();

// Cuts `text` to `width` (unless kFmtNoCut) and pads it with blanks by the
// alignment bits (PadNum: centred, right-aligned, else left-aligned).
void FitToWidth(std::string& text, uint16_t width, uint32_t flags);
// Zeros up to `width`: after a leading sign, else in front.
void PadWithZeros(std::string& text, uint16_t width);

// One line of the NUL-terminated text at `cursor`, cut to `width` by words
// (see the flags above); the cursor moves to the next line, nil at the end.
// A nil cursor gives `width` blanks. A text is read up to 65535 characters.
std::string MemoToStr(const char*& cursor, uint16_t width, uint32_t flags,
                      const std::string& format, int32_t info);
// The same over a stream from its position, leaving it at the start of the
// next line (at its end when none). A nil stream gives `width` blanks.
// Stream2st gives at most 255 characters.
std::string StreamToStr(TStream* stream, uint16_t width, uint32_t flags, const std::string& format,
                        int32_t info);
void Stream2st(TStream* stream, uint16_t width, uint32_t flags, const std::string& format,
               int32_t info, std::string& out);

// Stores the value of `text` for a data type into `buffer` of `size` bytes
// (a fixed-length type needs its LenArray length). Texts, codes and binary
// data are cut to the buffer. An empty text is 0 for numbers and times;
// a number, time, 64-bit integer or BCD text that cannot be read raises
// EConvertError and stores nothing. Numbers are clamped (IsOverFlow) and
// rounded half to even. Dates that are no dates store 0. Type None breaks a
// contract.
void ConvStringToType(const std::string& text, uint8_t type, FieldInfoType info, void* buffer,
                      size_t size);
// Clamps a number into an integer type's range: ShortInt -127 .. 127, Byte
// 0 .. 254, Integer -32767 .. 32767, Word 0 .. 65534, LongInt -2147483647 ..
// 2147483647, LargeInt the full 64-bit range. True when it was changed;
// other types give false.
bool IsOverFlow(long double& value, uint8_t type);
// The day number of a date text ("dd/mm/yy" or "dd/mm/yyyy"; "-" and "."
// also separate), 0 when it is no date.
uint16_t TextToDate(const std::string& text);
