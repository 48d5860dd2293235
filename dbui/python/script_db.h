// The module "MeridDB": scripts open tables of the open database, walk and
// narrow their selections, read and change the values of the current record
// in memory and look records up by key. It stores nothing in the database.
//
// Script objects wrap the data layer's objects: "tTable" a table, "tRecord"
// a typed record view, "tField" one of its fields, "tTableIncluder" a
// collector of physical record numbers. An owned object is freed with its
// script object; an object freed first leaves its script object empty.
// A table's current record ("Rec") is one script object for the table's
// life: positioning the table changes what it shows.
//
// Fields closed to the signed-in user are refused wherever a script names a
// field of a table (records, selections, lookups, requests).
#pragma once

#include <string>

typedef struct _object PyObject;
class tTable;
class tASubd;
namespace Records {
class tField;
class tRecord;
}  // namespace Records

// New script objects over the objects (new references; nil for nil). With
// Owns the object is freed with its script object.
PyObject* CreatePyField(Records::tField* Field, bool Owns);
PyObject* CreatePyRecord(Records::tRecord* Record, bool Owns);
PyObject* CreatePyTable(tTable* Table, bool Owns);
// A new owned "tTableIncluder" gathering physical record numbers of table
// SubName of the open database; an unknown table raises EError.
PyObject* CreatePyTableIncluder(const std::string& SubName);

// The object behind a script object of "MeridDB"; nil for any other object
// and for an emptied one.
tTable* PyTableOf(PyObject* Object);
Records::tRecord* PyRecordOf(PyObject* Object);

// The open database; none raises EError "БД не открыта.".
tASubd* MainDatabase();
// Refuses (EError of the schema's check) a field of table TableName that
// the signed-in user may not see.
void CheckScriptField(const std::string& TableName, const std::string& FieldName);
