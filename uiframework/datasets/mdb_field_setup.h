// Dataset fields and field definitions set up from the schema's field
// specs, and the display rules by DB data type that the datasets over
// records share with them.
#pragma once

#include <cstdint>

#include "descriptions/schema/schema_intf.h"
#include "platform/classes/fields.h"

// Label, visibility, width, alignment, provider flags, date and time
// masks, integer bounds and number formats of Field from Spec.
void SetupField(TField* Field, IFieldSpec* Spec);
// Data type (by the field spec's type id; texts, codes and record identifiers
// with the data type's size) and Required of Def from Spec.
void SetupFieldDef(TFieldDef* Def, IFieldSpec* Spec);

// Single, Real, Double, Extended and the BCD types.
bool IsFloatType(uint8_t DataType);
// A date (indDate) or time (indTime) field's display format and edit mask:
// the long forms when the display width leaves room for them.
void SetupDateTimeDisplay(TField* Field, uint8_t DataType);
// The bounds of an integer field by the DB type it stores: indByte up to
// 254, indInteger -32767..32767, indWord up to 65534, indLongInt
// -2147483647..2147483647 (the lowest value of each type stays free).
void SetupIntegerBounds(TField* Field, uint8_t DataType);
// A numeric field's display format from the DB display options: leading
// zeros up to the display width, thousand groups, and an empty text for 0
// when zero is not shown.
void SetupNumberFormat(TNumericField* Field, bool LeadingZeros, bool Thousands, bool ShowZero);
