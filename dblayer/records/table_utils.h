// Short routines over table objects and table descriptions: records of a
// description (an in-memory record table, a record of chosen fields, the
// record by a unique key), tables of a database by name, copies and logic
// of selections, positions, search by key in a table given by name, and a
// table's change switches. Every table these routines open is prepared for
// change; every failure raises (a logged EError or EDBException).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TObject;
class TSubSchema;
class tASubd;
class tIARecord;
class tRecord;
class tSimTable;
class tTable;
class TAKsTable;

// ---- Records of a description ----

// A new in-memory table over a record the description's handler makes,
// inserted into the handler (the caller frees it).
tSimTable* GetDBRecord(TSubSchema* descr);
// A record named like the table's holding `fields` in that order.
tRecord* CreatePartDBRec(TSubSchema* descr, const std::vector<int16_t>& fields);
// Reads into `record` (made by GetDBRecord) the record whose unique key
// `field` holds `value` (the field's length; text keys zero-terminated).
// The record number, or 0 (the record table unchanged).
int32_t GetFromKey(tSimTable* record, int16_t field, const void* value);

// ---- Tables by name ----

// The table over all records / no records, prepared for change.
tTable* OpenTable(tASubd* db, const std::string& name);
tTable* OpenTable(const std::string& name);
tTable* OpenEmptyTable(tASubd* db, const std::string& name);
tTable* OpenEmptyTable(const std::string& name);
void OpenEmptyTable(tASubd* db, const std::string& name, tTable*& table);
void OpenEmptyTable(const std::string& name, tTable*& table);
// The main database's tables of the '\0'-separated `names` (an empty name
// ends the list) over all records, prepared for change, in that order. A
// table that cannot be opened raises a logged EError; the tables opened
// before it are freed and `tables` is left empty.
void OpenTables(const std::string& names, std::vector<tTable*>& tables);
// Sends the table's update signal and frees it (nil allowed).
void CloseTable(tTable* table);
// Engine tables: no update signals, no refresh of the selection, no update
// mode.
void PrepareForChange(TObject* obj);
// Tables read through a stream: the read-ahead view is wanted and built
// when needed (engine tables with their own limit switch). Other objects
// are left alone.
void MakeVirtual(TObject* obj);

// Change status: bit 0 sends update signals, bit 1 refresh selection, bit 2
// total, then one of bits 3, 4, 5 for the update mode (recovery, touch,
// none). 0 for other objects.
uint8_t GetChngStatus(TObject* obj);
// The switches from bits 0..2; the update mode from the first of bits 3..5
// that is set (none: unchanged).
void SetChngStatus(TObject* obj, uint8_t status);

// ---- Selections ----

TAKsTable* TableCopy(TAKsTable* selection);
void TableCopy(TAKsTable* selection, TAKsTable*& copy);
void resNOT(TAKsTable* a, TAKsTable*& result);
void resOR(TAKsTable* a, TAKsTable* b, TAKsTable*& result);
void resAND(TAKsTable* a, TAKsTable* b, TAKsTable*& result);
// a AND NOT b.
void resSUB(TAKsTable* a, TAKsTable* b, TAKsTable*& result);
int32_t posPhysToLog(TAKsTable* table, int32_t recNo);
// -1 for a position outside 1..the record count.
int32_t posLogToPhys(TAKsTable* table, int32_t position);
// The table's DeleteDomain (position); nil raises EDBException 1.
void DeleteItem(tTable* table, int32_t position);

// ---- Change images (the one-record table owned by a table) ----

// The image of the table's current row; none raises a logged EError.
void sfCreate(tTable* table, tSimTable*& image);
// The table that owns the image; nil for nil.
tTable* sfOwner(tSimTable* image);
// Copies the owner's current row into the image; sfClear clears the row
// first. Nothing without an owner.
void sfFresh(tSimTable* image);
void sfClear(tSimTable* image);
// Adds the image's values as a new record: false without an owner; a number
// of 0 or less raises a logged EError.
bool sfPutItemNum(tSimTable* image, int32_t& number);
bool sfPutItem(tSimTable* image);
// Writes the image's values over row `position`; without an owner
// EDBException 1.
void sfEditItem(tSimTable* image, int32_t position);

// ---- Search in an open selection ----

// The selection's GetFromKey (field, key): found when above 0.
bool Search(tTable* selection, int16_t field, const void* key);
bool SearchIndex(tTable* selection, int16_t field, const void* key, int32_t& number);
bool NameSearch(tTable* selection, const std::string& field, const void* key);
bool NameSearchIndex(tTable* selection, const std::string& field, const void* key, int32_t& number);

// ---- Existence checks ----

// The named table of the schema; a nil schema or an unknown name raises a
// logged EError.
TSubSchema* GetExistentTableDef(class TSchemaDef* schema, const std::string& name);
void ExistTablesE(class TSchemaDef* schema, const std::vector<std::string>& names);
// Every name is a schema field used by the table; the raising form names the
// first missing one.
bool ExistSchemaFields(TSubSchema* table, const std::vector<std::string>& names);
void ExistSchemaFieldsE(TSubSchema* table, const std::vector<std::string>& names);
// Every name is a field of the table's record; the raising form reports the
// first missing one through the handler's field check (EDBException 15).
bool ExistFields(TSubSchema* table, const std::vector<std::string>& names);
void ExistFieldsE(TSubSchema* table, const std::vector<std::string>& names);

// ---- Search by key in a table given by name ----

// The record of table `name` whose field `keyField` holds `key` (an empty
// field name: `key` is a 3-byte record number): its number (at most 0 when
// none) and, when found, a record table holding it (the caller's; nil when
// none).
int32_t GetRecByKey(tASubd* db, const std::string& name, const std::string& keyField, const void* key,
                    tSimTable*& record);
// The same answering whether it was found, the number in `number`.
bool GetRecByKey(tASubd* db, const std::string& name, const std::string& keyField, int32_t& number,
                 tSimTable*& record, const void* key);
// The same; a missing record raises the referential-integrity EError.
int32_t GetRecByKeyE(tASubd* db, const std::string& name, const std::string& keyField, const void* key,
                     tSimTable*& record);
bool GetRecByKeyE(tASubd* db, const std::string& name, const std::string& keyField, int32_t& number,
                  tSimTable*& record, const void* key);
// The record number alone (no record table is left).
int32_t FindRecByKey(tASubd* db, const std::string& name, const std::string& keyField, const void* key);
bool FindRecByKey(tASubd* db, const std::string& name, const std::string& keyField, const void* key,
                  int32_t& number);
int32_t FindRecByKeyE(tASubd* db, const std::string& name, const std::string& keyField, const void* key);
// The same forms on the main database.
int32_t GetRecByKey(const std::string& name, const std::string& keyField, const void* key, tSimTable*& record);
bool GetRecByKey(const std::string& name, const std::string& keyField, int32_t& number, tSimTable*& record,
                 const void* key);
int32_t GetRecByKeyE(const std::string& name, const std::string& keyField, const void* key,
                     tSimTable*& record);
bool GetRecByKeyE(const std::string& name, const std::string& keyField, int32_t& number, tSimTable*& record,
                  const void* key);
int32_t FindRecByKey(const std::string& name, const std::string& keyField, const void* key);
bool FindRecByKey(const std::string& name, const std::string& keyField, const void* key, int32_t& number);
int32_t FindRecByKeyE(const std::string& name, const std::string& keyField, const void* key);
void SearchRecByKey(const std::string& name, const std::string& keyField, const void* key, bool& found,
                    tSimTable*& record);

// ---- Records for a table by name ----

tIARecord* CreateRecord(tASubd* db, const std::string& name);
tIARecord* CreateRecord(const std::string& name);
// The record table of the table's description (the caller frees it); none
// raises a logged EError naming the table.
tSimTable* CreateDBRec(tASubd* db, const std::string& name);
tSimTable* CreateDBRec(const std::string& name);
void CreateDBRec(tASubd* db, const std::string& name, tSimTable*& record);
void CreateDBRec(const std::string& name, tSimTable*& record);
// highIndex -1: the record of every field of the table; otherwise a record
// of exactly the named fields, in that order.
tIARecord* CreateRecordBySubSchema(TSubSchema* table, const std::vector<std::string>& names,
                                   int highIndex);
