// Conversion of one stored field value between data types, and the rebuild
// of an in-memory record after a table description: the step that every
// caller uses when it copies a value between fields of different types
// (record rebuilds of the reports and the request editors, limit values of
// requests).
//
// Values are in their stored form (int_record.h). A source is read by its
// class: integers (Boolean as a signed byte, Date, Time, ShortInt .. LongInt,
// Period, LargeInt) as a signed 64-bit integer; floats (Single, Comp, Double,
// Extended, Bcd, FMTBcd) as an 80-bit float; texts (ASCII and Memo up to the
// first NUL, Str, Char) as they are; codes and binary data as their text
// (CodeToStr with width 3, BinaryToStr).
#pragma once

#include <cstdint>

#include "descriptions/db_const.h"

class TObject;
class tIARecord;

namespace mdbapi {

// Converts the value at `src` (type srcType) into `dst` (type dstType).
// Lengths are value lengths: for ASCII, Memo and Str the characters a field
// holds (the buffer has one more byte for the NUL or the length byte), for
// Binary its data bytes, for Code and RecordId the field length; fixed-size
// types ignore them. `strict` refuses a value that would be cut or does not
// fit the target's range instead of storing part of it.
// Answers true when dst was written, or when the target type takes nothing
// (None, WordFlag, Real, Set, and RecordId from a text); false when the value
// could not be converted, leaving dst unchanged. `dstSize` is the bytes the
// destination field has: a value of dstLen that would take more (a caller
// that passed the field length of a text as its value length) raises
// ESContractViolated before anything is written.
bool ConvDataTypeValue(const void* src, uint8_t srcType, int32_t srcLen, void* dst, uint8_t dstType,
                       int32_t dstLen, bool strict, int32_t dstSize);

// The bytes a value of `type` with value length `len` takes in its field.
int32_t ConvValueSize(uint8_t type, int32_t len);

// The length ConvDataTypeValue takes for field n of a record: its stored
// length less the NUL or length byte for ASCII, Memo, Str and Binary.
int32_t ConvValueLength(const tIARecord* record, int16_t n);

// When `record` is a tMemRecord, replaces it by a new tMemRecord after the
// table description `descr`: a field whose own name the description knows
// takes the description's type, length, visible length, decimals (Single and
// Double) and code or identifier information, the description's field name
// as its own name, the old name and title as its alias, and the old
// attribute bits with kSpecKey added; other fields keep their definition.
// Values are converted (not strict); one that cannot be leaves the new field
// zeroed. The old record is freed (FreeObject) and `record` points to the new
// one, which the caller owns. Other records are left alone. A failure while
// building leaves `record` as it was and passes on.
void ReCreateRec(TObject* descr, tIARecord*& record);

}  // namespace mdbapi
