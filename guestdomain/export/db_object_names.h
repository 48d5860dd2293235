// The map between the names of the accounted database objects
// ("OBJECT_PERSON", ...) and the tables that hold them ("O_LICO", ...),
// filled with its thirteen pairs when the library loads. Object and table
// names compare exactly.
#pragma once

#include <string>

// False (TableName cleared) when the object has no table.
bool TryGetTableNameByDBObjectName(const std::string& ObjectName, std::string& TableName);
// Raises ESException "Не найдено имя таблицы, соответствующее объекту БД "<name>"".
std::string GetTableNameByDBObjectName(const std::string& ObjectName);
// False (ObjectName cleared) when the table holds no object.
bool TryGetDBObjectNameByTableName(const std::string& TableName, std::string& ObjectName);
// Raises ESException "Не найдено имя объекта БД, соответствующее таблице "<name>"".
std::string GetDBObjectNameByTableName(const std::string& TableName);
