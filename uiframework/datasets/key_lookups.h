// Record datasets and the reading of single records and field values by
// key through a connection's IMeridConnection. The record is found by the
// connection (FindRecByKey), which applies the table's access-category
// restriction: a record the user may not see is not found.
//
// A key is given either as a field of a source dataset (its value in the
// DB layer's stored form) or as a Variant (put into the stored form of the
// destination dataset's field named KeyField). Whatever is returned through
// an out argument belongs to the caller.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/variant.h"
#include "uiframework/datasets/field_value_utils.h"
#include "uiframework/datasets/mdb_datasets.h"

inline constexpr char _SRecByKeyNotFound[] =
    "Не удалось найти запись по ключу.\rТаблица: \"%s\", поле: \"%s\", значение: %s.";

// The connection of a dataset: its own (IDataSetWithConnection) when it
// says, else whoever answers the connection extraction for it (raises when
// nobody does).
TCustomConnection* ConnectionOfDataSet(TDataSet* DataSet);
// The same without raising: false when nobody answers.
bool TryConnectionOfDataSet(TDataSet* DataSet, TCustomConnection*& Connection);

// A new record dataset of the table with all its fields, bound to the
// connection and opened; freed when opening fails.
TMeridDB_Record* CreateDBRec(TCustomConnection* Connection, const std::string& TableName);
// A new record dataset over a fresh record of exactly the listed fields, in
// order. With a TableName each name's schema field comes from the table's
// field spec, and a name that differs from it becomes the field's alias;
// without one the name is the schema field's. The fields get the attribute
// bits 0 and 1. The record goes with the dataset.
TMeridDB_Record* CreateDBRec(TCustomConnection* Connection, const std::vector<std::string>& Fields,
                             const std::string& TableName);

// Finds the record of TableName whose KeyField equals the key, reading the
// listed fields (empty: all), and copies each of its fields into the field
// of the same name of DestDataSet (which must be in a writing state for the
// copy to take; errors of single fields are skipped). False when there is
// no such record, or when DestDataSet has no connection with
// IMeridConnection.
bool FillRecByKey(const std::string& TableName, const std::string& KeyField, TDataSet* SourceDataSet,
                  const std::string& SourceField, const std::vector<std::string>& Fields,
                  TDataSet* DestDataSet);
bool FillRecByKey(const std::string& TableName, const std::string& KeyField, const Variant& KeyValue,
                  const std::vector<std::string>& Fields, TDataSet* DestDataSet);

// Rec: a new record dataset of Fields plus KeyField (once), filled from the
// found record; nil and false when there is none. On an error Rec is freed
// and the error passes on. The source forms take the source dataset's
// connection.
bool GetRecByKey(const std::string& TableName, const std::string& KeyField, TDataSet* SourceDataSet,
                 const std::string& SourceField, const std::vector<std::string>& Fields,
                 TMeridDB_Record*& Rec);
bool GetRecByKey(TCustomConnection* Connection, const std::string& TableName,
                 const std::string& KeyField, const Variant& KeyValue,
                 const std::vector<std::string>& Fields, TMeridDB_Record*& Rec);
// The same with every field of the table.
bool GetFullRecByKey(const std::string& TableName, const std::string& KeyField,
                     TDataSet* SourceDataSet, const std::string& SourceField, TMeridDB_Record*& Rec);
bool GetFullRecByKey(TCustomConnection* Connection, const std::string& TableName,
                     const std::string& KeyField, const Variant& KeyValue, TMeridDB_Record*& Rec);

bool FindRecByKey(const std::string& TableName, const std::string& KeyField, TDataSet* SourceDataSet,
                  const std::string& SourceField);
bool FindRecByKey(TCustomConnection* Connection, const std::string& TableName,
                  const std::string& KeyField, const Variant& KeyValue);

// ResultField of the found record; Null when there is none.
Variant GetFieldByKey(const std::string& TableName, const std::string& KeyField,
                      TDataSet* SourceDataSet, const std::string& SourceField,
                      const std::string& ResultField);
Variant GetFieldByKey(TCustomConnection* Connection, const std::string& TableName,
                      const std::string& KeyField, const Variant& KeyValue,
                      const std::string& ResultField);
// Value is cleared (unassigned) first; true and Value set when found.
bool GetFieldByKey(const std::string& TableName, const std::string& KeyField,
                   TDataSet* SourceDataSet, const std::string& SourceField,
                   const std::string& ResultField, Variant& Value);
bool GetFieldByKey(TCustomConnection* Connection, const std::string& TableName,
                   const std::string& KeyField, const Variant& KeyValue,
                   const std::string& ResultField, Variant& Value);

// As GetFieldByKey, with the value and the type of ResultField's spec.
TFieldValue GetFieldValueByKey(const std::string& TableName, const std::string& KeyField,
                               TDataSet* SourceDataSet, const std::string& SourceField,
                               const std::string& ResultField);
TFieldValue GetFieldValueByKey(TCustomConnection* Connection, const std::string& TableName,
                               const std::string& KeyField, const TFieldValue& KeyValue,
                               const std::string& ResultField);
// Value is first the empty value of ResultField's type; true and Value set
// when found.
bool GetFieldValueByKey(TCustomConnection* Connection, const std::string& TableName,
                        const std::string& KeyField, const TFieldValue& KeyValue,
                        const std::string& ResultField, TFieldValue& Value);

// The value; EError (logged) _SRecByKeyNotFound when there is no record.
Variant GetFieldByKeyE(TCustomConnection* Connection, const std::string& TableName,
                       const std::string& KeyField, const Variant& KeyValue,
                       const std::string& ResultField);
Variant GetFieldByKeyE(const std::string& TableName, const std::string& KeyField,
                       TDataSet* SourceDataSet, const std::string& SourceField,
                       const std::string& ResultField);
