// Script values as field value buffers (the bounds and keys that database
// scripts pass) and aggregate results back as script values.
//
// An extended (10-byte) value crosses as a Python float: it is rounded to the
// nearest double, the widest float the interpreter has. Decimal (BCD) values
// cross as decimal.Decimal so that no digit is lost.
#pragma once

#include <string>

#include "descriptions/db_const.h"

typedef struct _object PyObject;

// The buffer of Value for a field of Type: Length bytes for texts, codes,
// binary data and record identifiers (cut or padded with zero bytes), the
// type's own size otherwise. Types without a buffer form raise EError
// "Тип не поддерживается (<name>)." (the type's name, or "#<number>").
std::string GetValueBuffer(PyObject* Value, DataType Type, int Length);

// An aggregate's result buffer as a new script value (a new reference); the
// same refusal for types without a script form.
PyObject* AggregateResultToObject(const std::string& Buffer, DataType Type, int Length);
