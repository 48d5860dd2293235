// Which kinds a condition's limit may take (members of LimitStyle), and the
// comparison a condition keeps after its field changed, from what the editor
// found around the condition. No windows.
#pragma once

#include <cstdint>

#include "descriptions/db_const.h"
#include "uiframework/requests/req_utils.h"

class tLimitReq;

struct tLimitKindContext {
  RequestType Op = slNone;
  DataType ValueType = indNone;
  int Masters = 0;       // usable master sources (CheckLinks)
  int ParamFields = 0;   // parameter fields of the type (CheckParam; 0 without flag 4)
  int GlobalParams = 0;  // global parameters of the type
  uint16_t Flags = 0;    // designer flags: 8 global parameters, 0x40 new parameter fields
};

// List comparisons take only a field from a link; every other comparison
// takes a typed value, a relative date (dates outside patterns), a query
// parameter (when one exists or may be made), a field from a link (with a
// usable master) and a global parameter (flag 8 and one of the type).
// Formulas are never offered.
TItemSet EnabledLimitType(const tLimitKindContext& Context);

// What a condition's new field offers.
struct tNewFieldContext {
  RequestType Op = slNone;
  bool HasField = true;     // false: the condition tests the record itself
  bool TextStore = false;   // the field is a text store
  DataType FieldType = indNone;
  bool HasSound = false;    // a phonetic companion
  bool HasOSK = false;      // an OSK companion
  int Masters = 0;          // usable master sources of the type
};

// The comparison after a new field: a text store compares by pattern
// without case; the record itself tests existence unless it already tests
// absence; a memo keeps only patterns and full-text search (else a pattern
// without case); other fields turn existence tests, code comparisons on a
// non-code field, phonetic and OSK searches without their companion and
// list comparisons without a master into "равно".
RequestType CorrectLimitOp(const tNewFieldContext& Context);

// A pattern's first limit: a typed value whose length is not 255 becomes a
// typed text of length 255 holding the old value's bytes. Other limits stay.
void CorrectStrOpLimit(tLimitReq* Condition);
