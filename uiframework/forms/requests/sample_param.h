// Finding, or making through the parameter dialog, a parameter of a
// request's root that a limit of a type may take its value from.
#pragma once

#include <string>

#include "descriptions/db_const.h"

class TSchemaDef;
class tRequest;

// The schema of the request's table, from which its parameters take their
// templates; none without a table.
TSchemaDef* ParamSchema(tRequest* Request);

// The number (from 1) of the first field of the root's parameter record
// that fits Type and Size. When none does and Create is true, the field
// dialog adds one to a copy of the record: a typed parameter (Typed, or no
// Name) named Name and titled Title, else the parameter of the schema field
// named Name; the copy becomes the root's record. -1 for no request, no
// field, and a cancelled dialog (the root then keeps the copy).
int SampleParam(tRequest* Request, DataType Type, int Size, const std::string& Name,
                const std::string& Title, bool Typed, bool Create);
