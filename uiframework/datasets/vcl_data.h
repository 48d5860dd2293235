// Dataset field buffers into the DB layer's stored form, and the alignment
// of a record field's visual flags.
#pragma once

#include <cstdint>

#include "platform/classes/alignment.h"

// Converts Source, a dataset field's native buffer (fields.h), into the
// stored form of the DB-layer type DataType (low 7 bits taken) at Dest:
//   ASCII, Char, Memo     the first Size bytes without trailing blanks, then
//                         a zero byte (Dest holds Size + 1 bytes)
//   Boolean               1 byte: 1 when the 16-bit source is not 0
//   Date                  16-bit day number of the 32-bit time-stamp day
//                         (day 0 gives 0)
//   Time                  32-bit seconds of the 32-bit milliseconds
//   WordFlag, Integer, Word 16 bits; ShortInt, Byte 1 byte; LongInt 32 bits
//   Single                the 8-byte float as a 4-byte float
//   Real                  the 8-byte float as the 6-byte real
//   Double, LargeInt, Comp 8 bytes (Comp's buffer is its stored 64-bit
//                         integer, as a large-integer field holds it)
//   Extended              the 8-byte float as a 10-byte float
//   Code, RecordId        Size bytes; Bcd, FMTBcd 34 bytes
//   None, Str, Set, Period, Binary: nothing is written.
// A Real value outside its type's range (or not a number) raises
// EConvertError and writes nothing; a date outside the DB layer's years
// raises EInvalidDate.
void VclDataToMdbData(uint8_t DataType, int Size, const void* Source, void* Dest);

// Bit 1 of the visual flags centres, else bit 2 aligns right, else left.
TAlignment VCLFieldAlignment(uint8_t VisFlags);
