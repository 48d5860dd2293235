// A record written out as text for the edit history: one line per field,
// a reference followed by the description of the record it names.
#pragma once

#include <string>

class TCustomConnection;
class TDataSet;
class TField;

// "" for a null field; else its text, and for a field that refers to
// another table's key whose record has a description, "<text>, <description>".
std::string DescribeFieldValue(TCustomConnection* Connection, TField* Field);
// "<name>: <value>" for every field of the dataset, joined by CR LF.
std::string DescribeRecordFields(TCustomConnection* Connection, TDataSet* DataSet);
