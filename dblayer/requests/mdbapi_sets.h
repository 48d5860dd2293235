// The procedural database API over result sets: sets of a table by name or
// by description, records of some of a table's fields, aggregates and their
// result types, record counts and empty selections.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"

class TObject;
class tASubd;
class tIARecord;
class tMAB;
class trMAB;

namespace mdbapi {

// A new set of all records of table `name` of `db`, under its handler; nil
// when the database yields no handler with an engine table. Nil db raises
// EDBException 1.
tMAB* GetRelTableFromName(tASubd* db, const std::string& name);
// GetRelTableFromName of obj's database and short name; nil raises
// EDBException 1.
tMAB* GetRecRelTable(TObject* obj);
// A new record of the listed fields of obj's table record, in that order,
// named like it (the caller owns it). A nil list raises a logged EError.
tIARecord* CreatePartDBRec(TObject* obj, const int16_t* fields, int16_t count);

// The set's selections, transfer and logic operation (tMAB), with the
// selections by sound (slSound: value1 the text, value2 a one-byte
// tolerance) and by OSK key (slOSK: value1 the text) of
// mdbapi_sound_select.h; a nil set, a
// nil other set of a transfer, or a nil other of an operation other than
// NOT raises EDBException 1.
trMAB* Select(tMAB* set, lOperation op, RequestType type, int16_t field, const void* value1,
              const void* value2);
trMAB* gSelect(tMAB* set, lOperation op, RequestType type, int16_t count, const int16_t* fields,
               const void* value1, const void* value2);
trMAB* Transfer(tMAB* set, lOperation op, int16_t field, int16_t otherField, tMAB* other);
trMAB* LogicOper(lOperation op, tMAB* set, tMAB* other);

// The data type of aggregate `fun` of a field of `type`; indNone when it
// does not apply.
DataType FieldFunType(DataType type, FunCalcType fun);
// Aggregate `fun` of `field` over `set` into `buffer` (10 bytes), read in
// the type FieldFunType gives. A combination without a type raises
// Exception naming the table, the field and the function; nil set raises
// EDBException 1.
void FieldFun(tMAB* set, int16_t field, FunCalcType fun, void* buffer);
// The records of a result set or of a table's selection; other objects
// raise a logged EError.
int32_t ItemNum(TObject* obj);
// Empties a result set (it holds an empty result afterwards) or a table's
// selection (TTabSelect1). Other objects
// raise a logged EError naming their class.
void MakeEmpty(TObject* obj);

}  // namespace mdbapi
