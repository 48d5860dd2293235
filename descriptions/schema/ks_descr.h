// The schema description or the table behind any object (a dataset, a
// table, a field, a connection), found through events on the bus, and the
// question whether a field is closed to the current user.
#pragma once

#include <string>
#include <string_view>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

// The schema of an object, on the application list (data:
// TEvent_ExtractSchemaDef).
inline constexpr std::string_view kEvExtractSchemaDef = "4ZK36BHHL";
// The table of an object, on the application list (data:
// TEvent_ExtractSubSchema; default: the object itself when it is a table).
inline constexpr std::string_view kEvExtractSubSchema = "D73P31UH4";
// A table by name for an object (data: TEvent_FindSubSchema; default: the
// table of that name in the schema of the object).
inline constexpr std::string_view kEvFindSubSchema = "BWIY72CJT";
// Sent to the schema itself (data: TEvent_SchemaDef_IsSecretField).
inline constexpr std::string_view kEvIsSecretField = "CKN927BY2";

struct TEvent_ExtractSchemaDef {
  TObject* Obj = nullptr;
  TSchemaDef* Schema = nullptr;
};
struct TEvent_ExtractSubSchema {
  TObject* Obj = nullptr;
  TSubSchema* Table = nullptr;
};
struct TEvent_FindSubSchema {
  TObject* Obj = nullptr;
  std::string Name;
  TSubSchema* Table = nullptr;
};
struct TEvent_SchemaDef_IsSecretField {
  std::string TableName;
  std::string FieldName;
  bool Answer = false;
};

bool TryExtractSchemaDef(TObject* obj, TSchemaDef*& schema);
// ECantExtract "Не удалось извлечь схему данных.".
TSchemaDef* ExtractSchemaDef(TObject* obj);
// False for no object, without an event.
bool TryExtractSubSchema(TObject* obj, TSubSchema*& table);
TSubSchema* ExtractSubSchema(TObject* obj);
bool TryFindSubSchema(TObject* obj, const std::string& name, TSubSchema*& table);
TSubSchema* FindSubSchema(TObject* obj, const std::string& name);

// The answer of the schema's own handlers of kEvIsSecretField. A schema
// without such a handler answers SecretFieldDefault(): false unless the
// program closed fields by default (see docs/ARCHITECTURE.md: the access
// layer installs the handler before any data is shown).
bool IsSecretField(TSchemaDef* schema, const std::string& tableName, const std::string& fieldName);
bool SecretFieldDefault();
void SetSecretFieldDefault(bool secret);
// Logs and raises EError "Запрещен доступ к полю <table>.<field>." for a
// secret field.
void CheckSecretField(TSchemaDef* schema, const std::string& tableName,
                      const std::string& fieldName);

// The connection of an object, which knows its schema. The connection layer
// sets these; until then no object has a connection.
struct TConnectionLookup {
  bool (*IsConnection)(TObject* obj) = nullptr;
  bool (*TryExtractConnection)(TObject* obj, TObject*& connection) = nullptr;
};
void SetConnectionLookup(const TConnectionLookup& lookup);

// The application handler of kEvExtractSchemaDef: a table answers its
// schema, any other object the schema of its connection (counted).
void StartSchemaLookups();
void StopSchemaLookups();

// The station name under which this workstation works with the database.
extern std::string DBStationName;
