/*
 * Builds and removes temporary tables and fields in an open database's schema. Free names are
 * found by counting through letter sequences and testing each against the schema and, for tables,
 * the files in the target folder. CreateTempSubSchemaEx files a table, AddTempField adds a schema
 * field and a table field that refers to it, and DropSubSchema undoes the table. Schema fields are
 * not removed along with the table; DropSchemaFieldEx takes them out by the name AddTempField
 * returned.
 */
#include "dblayer/startup/temp_tab.h"

#include "core/sys/paths.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/startup/schema_config.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/object.h"

namespace {

constexpr int kFieldNameLetters = 8;
constexpr int kTableNameLetters = 7;
constexpr uint16_t kTempModeOpen = 3;  // read and write

bool FieldTaken(const TSchemaDef* schema, const std::string& name) {
  return schema->FindFieldAddr(name) != nullptr;
}

// The folder must already end in a separator, as the name is appended directly. Files without a
// schema entry, such as those left by an earlier run, also make a name taken.
bool TableTaken(const TSchemaDef* schema, const std::string& folder, const std::string& name) {
  if (schema->FindSubSchemaAddr(name) != nullptr) return true;
  for (const char* ext : extKsAllArr) {
    if (ExistsAnyCase(folder + name + ext)) return true;
  }
  return false;
}

// The name is only tested, not reserved: a second call before the field is added to the schema
// gives the same name.
std::string FirstFreeFieldName(const TSchemaDef* schema) {
  for (std::string name(kFieldNameLetters, 'A'); !name.empty(); name = NextOdometerName(name)) {
    if (!FieldTaken(schema, name)) return name;
  }
  return {};
}

Owned<tpSchemaField> NewSchemaField(TSchemaDef* schema, DataType type) {
  // A type without a special class falls back to the plain field, which the return after the
  // switch creates.
  switch (FromTypeToSpec(type).value_or(_isNonDigit)) {
    case _isSpecial:
      return MakeOwned<TpSchemaSpecField>(schema);
    case _isDiap:
    case _isMemo:
      return MakeOwned<TpSchemaDiapField>(schema);
    case _isReal:
      return MakeOwned<TpSchemaRealField>(schema);
    case _isNonDigit:
      break;
  }
  return MakeOwned<tpSchemaField>(schema);
}

}  // namespace

// "ABZ" becomes "ACA": the Z turns into A and the B before it is raised. "ZZ" and an empty name
// both give an empty string, which ends the search loops.
std::string NextOdometerName(const std::string& name) {
  std::string next = name;
  // The index is unsigned, so it is tested before it is lowered; a test for i >= 0 would never end
  // the loop.
  for (size_t i = next.size(); i-- > 0;) {
    if (next[i] != 'Z') {
      ++next[i];
      return next;
    }
    next[i] = 'A';
  }
  return {};
}

std::string StationTempFolder() {
  std::string folder;
  ksTempPath(folder);
  if (folder.empty()) {
    RaiseAnnounced(ELog(EError("Временная папка станции не определена: ядро СУБД не запущено. "
                               "Временная таблица не создана."),
                        1));
  }
  return AddBackSlash(folder);
}

std::string NewSubNameEx(tASubd* db, const std::string& folder) {
  if (db == nullptr) return {};
  const std::string where =
      AddBackSlash(PathWithDrive(folder.empty() ? StationTempFolder() : folder));
  for (std::string letters(kTableNameLetters, 'A'); !letters.empty();
       letters = NextOdometerName(letters)) {
    // The "$" and 7 letters fill 8 characters.
    const std::string name = "$" + letters;
    if (!TableTaken(db->Schema(), where, name)) return name;
  }
  return {};
}

std::string NewSubName(const std::string& folder) { return NewSubNameEx(GetMainSUBD(), folder); }

TSubSchema* CreateTempSubSchemaEx(tASubd* db) {
  if (db == nullptr) return nullptr;
  const std::string folder = StationTempFolder();
  const std::string name = NewSubNameEx(db, folder);
  // A non-null result is therefore not yet a usable table; callers can tell by its empty name.
  if (name.empty()) return new TSubSchema(db->Schema());
  TSubSchema* table = nullptr;
  CreateSubSchema(table, db->Schema(), name, name, folder);
  table->PutSubSchemaKind(0);
  table->PutModeOpen(kTempModeOpen);
  return table;
}

TSubSchema* CreateTempSubSchema() { return CreateTempSubSchemaEx(GetMainSUBD()); }

std::string AddTempField(TSubSchema* table, const std::string& aliasName,
                         const std::string& aliasTitle, DataType type, uint16_t size,
                         uint8_t display, uint32_t flags) {
  if (table == nullptr) return {};
  tASubd* db = mdbapi::GetOwnDataBase(table);
  if (db == nullptr) return {};
  TSchemaDef* schema = db->Schema();
  const std::string name = FirstFreeFieldName(schema);
  if (name.empty()) return {};
  Owned<tpSchemaField> made = NewSchemaField(schema, type);
  made->PutFieldName(name);
  made->PutFieldType(type);
  made->PutFieldSize(size);
  // Only these text types get a character length; for other types the size alone is set.
  if (type == indASCII || type == indChar || type == indMemo || type == indStr) {
    made->PutCharLength(size);
  }
  made->PutFieldVisual(display);
  tpSchemaField* field = made.get();
  schema->AddSchemaField(field);
  // Ownership passes to the schema only once the field is filed. If AddSchemaField throws, the
  // owner still frees the field; after this line the raw pointer serves for the rest.
  made.release();
  try {
    tpSubSchemaField* added = nullptr;
    CreateSubSchemaField(added, table, field, flags, aliasName, aliasTitle);
  } catch (...) {
    // Without this, a failed table field would leave an unused schema field behind, holding its
    // generated name.
    schema->RemoveSchemaField(field);
    throw;
  }
  return name;
}

void DropSubSchema(TSubSchema*& table, bool dropFiles) {
  if (table == nullptr) return;
  if (dropFiles) {
    // The handler is closed before the files are deleted. Both steps come before the schema is
    // touched, so an exception from DeleteTable leaves the table filed and the caller's pointer
    // valid.
    if (tASubd* db = mdbapi::GetOwnDataBase(table)) db->SubSchemaClose(table->GetSubSchemaName());
    DeleteTable(true, table);
  }
  // Taken out of the schema before it is freed, so that the schema does not keep a pointer to a
  // dead object.
  if (TSchemaDef* schema = table->Schema()) schema->DeleteSubSchema(table);
  FreeObject(table);
  table = nullptr;
}

void DropSchemaFieldEx(tASubd* db, const std::string& name) {
  if (db == nullptr) return;
  if (tpSchemaField* field = db->Schema()->FindFieldAddr(name)) {
    db->Schema()->RemoveSchemaField(field);
  }
}

void DropSchemaField(const std::string& name) { DropSchemaFieldEx(GetMainSUBD(), name); }
