#include "guestdomain/export/db_object_names.h"

#include <map>
#include <utility>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

namespace {

// Both directions of the pairs (object name, table name).
struct TDBObjectsInfo {
  TDBObjectsInfo() {
    for (const auto& [object, table] : std::initializer_list<std::pair<const char*, const char*>>{
             {"OBJECT_PERSON", "O_LICO"},
             {"OBJECT_EVENT", "O_SOBIT"},
             {"OBJECT_ORGANIZATION", "O_ORGANZ"},
             {"OBJECT_ADDRESS", "O_ADRESS"},
             {"OBJECT_PHONE", "O_TEL"},
             {"OBJECT_TRANSPORT", "O_AVTO"},
             {"OBJECT_WEAPON", "O_ORUJ"},
             {"OBJECT_DOCUMENT", "O_DOC"},
             {"OBJECT_THING", "O_VESCH"},
             {"OBJECT_HANDSET", "O_TRUBKA"},
             {"OBJECT_SEARCH_PERSON", "LC_P_ROZ"},
             {"OBJECT_SEARCH_TRANSPORT", "TR_P_ROZ"},
             {"OBJECT_SEARCH_WEAPON", "OR_P_ROZ"}}) {
      tableOf[object] = table;
      objectOf[table] = object;
    }
  }
  std::map<std::string, std::string> tableOf;
  std::map<std::string, std::string> objectOf;
};

const TDBObjectsInfo& Info() {
  static const TDBObjectsInfo info;
  return info;
}

bool Find(const std::map<std::string, std::string>& map, const std::string& key,
          std::string& value) {
  const auto it = map.find(key);
  value = it != map.end() ? it->second : std::string();
  return it != map.end();
}

}  // namespace

bool TryGetTableNameByDBObjectName(const std::string& ObjectName, std::string& TableName) {
  return Find(Info().tableOf, ObjectName, TableName);
}

std::string GetTableNameByDBObjectName(const std::string& ObjectName) {
  std::string table;
  if (!TryGetTableNameByDBObjectName(ObjectName, table)) {
    throw ESException(
        Format("Не найдено имя таблицы, соответствующее объекту БД \"%s\"", ObjectName.c_str()));
  }
  return table;
}

bool TryGetDBObjectNameByTableName(const std::string& TableName, std::string& ObjectName) {
  return Find(Info().objectOf, TableName, ObjectName);
}

std::string GetDBObjectNameByTableName(const std::string& TableName) {
  std::string object;
  if (!TryGetDBObjectNameByTableName(TableName, object)) {
    throw ESException(
        Format("Не найдено имя объекта БД, соответствующее таблице \"%s\"", TableName.c_str()));
  }
  return object;
}
