// Records and fields by name behind any object: the in-memory record behind
// a record, a table, a one-record table, a record changer (its change
// image) or any object that answers the bus question kEvExtractRec; fields
// read, written, copied, compared and cleared by name; attribute bits; the
// description of a field for the request layer; records built from schema
// fields; field values to and from variants.
//
// Every failure is a logged EError (texts in the implementation); a missing
// field is an error everywhere except FieldExist. Names of fields of merged
// records take the form "record^field".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dblayer/events.h"
#include "descriptions/db_const.h"
#include "platform/rtl/variant.h"

class TObject;
class TSchemaDef;
class TSubSchema;
class tIARecord;
class tRecord;

// The record behind an object; data: tEvent_ExtractRec. Handlers answer for
// their own objects by setting Record.
struct tEvent_ExtractRec {
  TObject* Object = nullptr;
  tIARecord* Record = nullptr;
};

// The description of one field for the request layer (zeroed, then filled).
struct tRFDescr {
  std::string Title;  // up to 30 characters
  std::string Name;   // up to 10
  std::string Class;  // up to 10: the schema field the table field is built on
  DataType Type = indNone;
  uint32_t Spec = 0;  // as mdbapi::FieldSpec
  uint8_t Width = 0;  // display width
  uint32_t Flags = 0;
  std::string Value;  // the field's raw bytes
};

enum OperType : uint8_t { _Add, _Sub, _Mul, _Div, _Min, _Max };

// Nil and objects without a record raise.
tIARecord* ExtractRec(TObject* obj);
// The table name (TSubSchema) or the record's data file name; "" for nil.
std::string GetSubName(TObject* obj);
std::string GetSubTitle(TObject* obj);

// Field numbers; a missing field raises (FieldExist never does).
int16_t FieldNumber(TObject* obj, const std::string& name);
std::vector<int16_t> FieldNumbers(TObject* obj, const std::vector<std::string>& names);
bool FieldExist(TObject* obj, const std::string& name);
bool FieldExist(TObject* obj, const std::string& name, int16_t& number);
bool FieldDataExist(TObject* obj, const std::string& name);

// Reading and writing by name.
void FieldSet(TObject* obj, const std::string& name, const void* value);
char* FieldGet(TObject* obj, const std::string& name);
void FieldValue(TObject* obj, const std::string& name, void* buffer);
std::vector<char*> FieldAddress(TObject* obj, const std::vector<std::string>& names);
void FieldClear(TObject* obj, const std::vector<std::string>& names);
// The field's text without surrounding blanks.
std::string FieldStr(TObject* obj, int16_t n);
std::string FieldStrName(TObject* obj, const std::string& name);

int64_t GetAsInteger(TObject* obj, const std::string& name);
void SetAsInteger(TObject* obj, const std::string& name, int64_t value);
std::string GetAsString(TObject* obj, const std::string& name);
void SetAsString(TObject* obj, const std::string& name, const std::string& value);
double GetAsDouble(TObject* obj, const std::string& name);
void SetAsDouble(TObject* obj, const std::string& name, double value);
bool GetAsBoolean(TObject* obj, const std::string& name);
void SetAsBoolean(TObject* obj, const std::string& name, bool value);
uint16_t GetAsDate(TObject* obj, const std::string& name);
void SetAsDate(TObject* obj, const std::string& name, uint16_t value);
int32_t GetAsTime(TObject* obj, const std::string& name);
void SetAsTime(TObject* obj, const std::string& name, int32_t value);

// The destination zeroed, then min(lengths) bytes; types must be equal.
void FieldCopy(TObject* source, TObject* dest, int16_t sourceField, int16_t destField);
// An empty destination name means the same name.
void FieldCopy(TObject* source, TObject* dest, const std::string& sourceName,
               const std::string& destName);
// The bytes differ; fields of different lengths raise.
bool FieldChanged(TObject* obj, TObject* other, const std::string& name,
                  const std::string& otherName);

// Sets (`set`) or clears `bits` in the named fields / the last `count` fields.
void FieldSpec(TObject* obj, const std::vector<std::string>& names, int32_t bits, bool set);
void LastSpec(TObject* obj, int count, int32_t bits, bool set);
bool IsAnyEditableField(tIARecord* record);

void GetRFDescr(TObject* obj, int16_t n, tRFDescr& descr);

// Appends a field per named schema field (the main database's schema in the
// second form).
void DomainsToRec(TSchemaDef* schema, tRecord* record, const std::vector<std::string>& names);
void DomainsToRec(tRecord* record, const std::vector<std::string>& names);
void CopyFieldDef(tIARecord* source, int16_t n, tRecord* dest);
// Adds to a table description a field on the named schema field.
void sscAddField(TSubSchema* table, const std::string& schemaFieldName,
                 const std::string& aliasName, uint16_t flags);

// A variant into a field buffer of `size` bytes of the type, and back.
void VariantAsValue(const Variant& value, DataType type, uint16_t size, void* dest);
Variant ValueAsVariant(const void* source, DataType type, uint16_t size);

double Doub(double x, double y, OperType operation);
// 1 "добавление", 2 "корректировка", 3 "дублирование", 4 "удаление".
std::string RecOperName(int operation);
