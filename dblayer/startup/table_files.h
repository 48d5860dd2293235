// A table's description (a sub-schema) joined to the engine's files of that
// table: its full file name, existence, creation and dropping (with the
// table's binary-data store), the engine element descriptors built from the
// description or read back from the table and compared, open-mode
// adjustments of a whole description, and a key-free copy of a description.
//
// Routines that take a sub-schema act on tables of kind 0 and 4 only (kind 1
// where said); for other kinds they do nothing and answer 0 or false. The
// own-folder flag says whether a table's own folder counts.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"
#include "engine/ks.h"

class TSchemaDef;
class TSubSchema;

// The longest full name of a table.
inline constexpr size_t kMaxTableFullName = 255;

// The file exists, spelled as given or with other case in its file part.
bool ExistsAnyCase(const std::string& name);

// The database folder, or (with the flag and an own folder) that folder:
// an absolute own folder as it is, a relative one inside the database
// folder; then "/" and the table name; no extension. An own folder outside
// the database folder is refused as the description reader refuses it
// (EDBException 20, unless the setting allows it or the folder is the
// station's temp folder, where temporary tables live); a name longer than 255
// characters raises EError rather than being cut to another file's.
std::string SubSchFullName(bool ownFolder, const TSubSchema* table);

// A table kept in engine files: an engine table or a codifier (kinds 0 and 4).
bool IsEngineKind(const TSubSchema* table);

// Kinds 0 and 4: the head file (".KSB") exists; kind 1: the ".TVS" file.
// A file spelled with other case counts (the engine names files without
// regard to case).
bool ExistTable(bool ownFolder, const TSubSchema* table);

// Creates the engine table (folder made when missing, field names cleaned,
// closed again at once) enciphered with the table's key and with the table
// and database keys as its read and write passwords; then, for a table with
// binary data, its lock file when there is none. The engine status.
int16_t CreateTable(bool ownFolder, const TSubSchema* table);
// With the own folder; a failure raises EKSException with the table name.
void CreateTableE(const TSubSchema* table);
// Drops the engine table (its passwords as CreateTable gives them), then
// removes the binary-data store when its lock file exists. The engine
// status.
int16_t DeleteTable(bool ownFolder, const TSubSchema* table);
void DeleteTableE(const TSubSchema* table);

// One element per field, in field order: stored length, kind 0, the engine
// type, key flag (1 key, 2 unique or main), the OEM name of at most 10
// characters. True.
bool PSubToElements(const TSubSchema* table, tElementArray& elements);
uint8_t FieldTypeConv(DataType type);
// Every byte of the OEM name that is not a digit, a Latin letter, "_" or an
// OEM Cyrillic letter (128..175, 224..239) becomes "_"; the name ends at its
// first zero byte (or after `size` bytes), which stays.
void FormKestarFieldName(char* name, size_t size);
// The table's elements: from its handle when it is open in this context,
// else from its head file. Engine failures raise EKSException with the full
// name.
bool ReadTableDef(bool ownFolder, const TSubSchema* table, tElementArray& elements);
// Same length and EqualFields pairwise.
bool EqualDefs(const tElementArray& a, const tElementArray& b);
// Cleaned names, type, flags and length equal (kind and offset are not
// compared).
bool EqualFields(const ELEMENT& a, const ELEMENT& b);

// Every table's open mode := 3. Nothing for nullptr.
void SetRWModeOpen(TSchemaDef* def);
// Every table whose open mode has bit 0 or 1 gets 3. Nothing for nullptr.
void SetNotShareModeOpen(TSchemaDef* def);
// Writes a copy of `def` without keys to `fileName`: kind 4 becomes 0;
// kind-0 tables lose their own folder, table-flag bit 3 and their own key,
// gain open-mode bits 0 and 1, and their fields lose flags 0x3E020. False
// when the description cannot be copied.
bool StoreSchemaWithOutKeys(TSchemaDef* def, const std::string& fileName);
