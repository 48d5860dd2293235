// The procedural database API: plain functions that take any database-side
// object (a schema, a database object, a table description, a record, a
// table object, a one-record table, a table handler or a result set) and
// answer questions about it without the caller knowing its class. They are
// safe with objects of the wrong kind: those get the empty answer (none, 0,
// -1 or an empty text) unless a function says otherwise.
//
// Field numbers start at 1 in records and descriptions and at 0 in a
// schema's own field list (FirstFieldNum); a number outside the object's
// numbering gets the empty answer.
//
// An object resolves to a schema (itself, or a database object's), to a
// record (itself, a table object's or a one-record table's), or to a table
// description (itself, a table handler's, or the description of the nearest
// handler among its masters); field questions are answered by the first of
// these that the object has.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "descriptions/db_const.h"

class TObject;
class TSchemaDef;
class TSubSchema;
class tIARecord;
class tASubd;

// Field flag bits added for text fields that have companions.
inline constexpr uint32_t kFlagHasSound = 1u << 23;
inline constexpr uint32_t kFlagHasOSK = 1u << 28;
inline constexpr const char* kSoundFieldName = "Звучание";
inline constexpr const char* kOSKFieldName = "ОСК";

namespace mdbapi {

// The refusals of the procedural API: a logged EError with `message`, and
// EDBException 1 for a nil object.
[[noreturn]] void RaiseLogged(const std::string& message);
void NeedObject(const void* obj);

// ---- Resolution ----
TSchemaDef* SchemaOf(TObject* obj);
tIARecord* RecordOf(TObject* obj);
TSubSchema* DescrOf(TObject* obj);

// ---- Databases and descriptions ----
// The database of obj: for a description the first open database with its
// schema; else the nearest master that is a database. An object that is no
// subject raises EInvalidCast.
tASubd* GetOwnDataBase(TObject* obj);
// Nil raises EDBException 1.
TSubSchema* GetOwnTableDescr(TObject* obj);
TSubSchema* GetTableDescr(TObject* obj, const std::string& name);
// Obj without schema raises a logged EError.
TSubSchema* GetRefTableDescr(TObject* obj, const std::string& keyName);
void ForEachTableDescr(TObject* obj, const std::function<void(TSubSchema*)>& proc);
void CloseTableDescrHandler(TSubSchema* descr);
tASubd* GetDataBase(const std::string& name);
std::string GetDBPath(tASubd* db);
std::string GetTablePath(TSubSchema* descr);
std::string GetName(TObject* obj);
std::string GetLongName(TObject* obj);
// Kind bits (kind 4 gives 17), the flag byte << 8, the stored open mode << 16.
uint32_t GetFlags(TSubSchema* descr);
uint8_t GetIOPL(TSubSchema* descr);
// Nil raises a logged EError.
void SetRecordData(tIARecord* record, char* data);

// ---- Field metadata by number ----
int FieldCount(TObject* obj);
int FirstFieldNum(TObject* obj);
std::string FieldName(TObject* obj, int n);
std::string FieldClass(TObject* obj, int n);
std::string FieldLatinName(TObject* obj, int n);
std::string FieldTitle(TObject* obj, int n);
DataType FieldType(TObject* obj, int n);
int32_t FieldLength(TObject* obj, int n);
int32_t FieldVLength(TObject* obj, int n);
uint32_t FieldFlag(TObject* obj, int n);
uint8_t FieldVFlag(TObject* obj, int n);
// Length in bits 0-15; decimals of floating fields in bits 16-23; code and
// record-identifier size and characteristic in bits 16-23 and 24-31.
uint32_t FieldSpec(TObject* obj, int n);

// ---- By name ----
int FieldNum(TObject* obj, const std::string& name);
void SetFieldFlag(TObject* obj, int n, uint32_t flags);
// The first field from max(start, 1) whose flags hold all `bits`; -1 none.
int FieldByFlag(TObject* obj, uint32_t bits, int start);
std::string FieldNameByFlag(TObject* obj, uint32_t bits, int start);
std::string FieldClassByFlag(TObject* obj, uint32_t bits, int start);
bool FieldExist(const std::string& dbName, const std::string& tableName,
                const std::string& fieldName);
std::string nFieldClass(TObject* obj, const std::string& name);
DataType nFieldType(TObject* obj, const std::string& name);
int32_t nFieldLength(TObject* obj, const std::string& name);
int32_t nFieldVLength(TObject* obj, const std::string& name);
uint32_t nFieldFlag(TObject* obj, const std::string& name);
uint8_t nFieldVFlag(TObject* obj, const std::string& name);
uint32_t nFieldSpec(TObject* obj, const std::string& name);

// ---- Values (objects with a record) ----
char* FieldAddr(TObject* obj, int n);
void SetField(TObject* obj, int n, const void* data);
// Zeroes FieldLength bytes of `buffer`, then copies the field.
void GetField(TObject* obj, int n, void* buffer);
char* nFieldAddr(TObject* obj, const std::string& name);
void nSetField(TObject* obj, const std::string& name, const void* data);
// As GetField by name; texts, codes, binary data and record identifiers get
// one more zero byte, so `buffer` needs FieldLength + 1 bytes.
void nGetField(TObject* obj, const std::string& name, void* buffer);
bool FieldIsNull(TObject* obj, int n);
std::string FieldToStr(TObject* obj, int n);
std::string nFieldToStr(TObject* obj, const std::string& name);
// The value formatted by its type's report formatter (width 1, flags 128).
std::string nFieldToStringNoFlag(TObject* obj, const std::string& name);

// ---- Companion fields of names ----
// The phonetic ("Звучание") or OSK ("ОСК") companion of text field n; -1.
int FindSoundField(TObject* obj, int n);
int FindOSKField(TObject* obj, int n);
// Writes every companion from its text field.
void CalcSoundField(tIARecord* record);
bool ExistOSKField(tIARecord* record);
// Every companion holds what CalcSoundField would write.
bool TestSoundField(tIARecord* record);

}  // namespace mdbapi
