// The description of a DB object built with one SQL query, for connections
// that offer SQL support (ISQLSupport): the texts of the table's meaning
// fields, where a meaning field that refers to another table is replaced by
// that table's meaning fields through a LEFT JOIN. Every name in the text is
// quoted by the SQL support and the key is bound as a parameter of its own
// type, never written into the text.
#pragma once

#include <string>

#include "descriptions/schema/schema_intf.h"
#include "platform/classes/custom_connection.h"
#include "uiframework/datasets/merid_db_intf.h"

// The column of the query when the table has no meaning fields.
inline constexpr char kNoMeaningColumn[] = "G4IBVD1BW";
// The parameter that carries the key.
inline constexpr char kDescriptionKeyParam[] = "param";

// The query text: the meaning fields of Table (skipping KeyFieldName, at
// every level) and, recursively, of every table they refer to, each
// reference (referenced table and field) joined once; a reference met again
// ends the walk of the table it is met in, so circles end. The condition
// compares KeyFieldName with ":param". EError when Table has no field
// KeyFieldName or a referenced table has no primary key.
std::string BuildObjectDescriptionQuery(ISQLSupport* SQL, ITableSpec* Table,
                                        const std::string& KeyFieldName);

// True when TableName holds a record whose KeyFieldName equals KeyValue (of
// the key field's type); Text is its description: every non-empty field
// text of the result, trimmed, followed by a blank unless it is the last
// field (empty for a table without meaning fields). False and an empty text
// when there is no such record. Errors of the schema, the dataset and the
// query pass on; the dataset is freed in every case.
bool GenerateObjectDescription(TCustomConnection* Connection, const std::string& TableName,
                               const std::string& KeyFieldName, const Variant& KeyValue,
                               std::string& Text);
