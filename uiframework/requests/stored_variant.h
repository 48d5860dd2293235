// Variant properties of the factory components (a limit's Data, a record
// field's MinVal, MaxVal and Data) in the binary component stream: one
// value of the stream's value kinds, as the class library writes a Variant.
//   Empty    nil            Null     null
//   Boolean  false / true   integers the smallest integer kind
//   double   extended       currency currency        date  date
//   string   wide string (the stored texts come back as they were typed)
#pragma once

#include "platform/rtl/variant.h"

class TReader;
class TWriter;

// Reads the next value as a Variant: strings of every kind as 1251 text,
// identifiers as their text ("Null" and "nil" as Null and Empty). A value
// kind that no Variant holds (a list, a set, binary data) raises EReadError.
Variant ReadStoredVariant(TReader* Reader);
// A string that 1251 holds is written as it reads back.
void WriteStoredVariant(TWriter* Writer, const Variant& Value);
