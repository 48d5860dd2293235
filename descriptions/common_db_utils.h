// Small shared services of the database side: the database connection that
// serves an object and the project identifier of the installation (the
// network address written into record identifiers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/interface.h"

class TObject;
class ITableSpec;
class IFieldSpec;

// Asks the application's handlers for the connection that serves `Object`;
// the connection components answer for the objects they serve.
inline constexpr std::string_view kEvExtractConnection = "9YQKITJI1";
struct tEvent_ExtractConnection {
  TObject* Object = nullptr;
  TObject* Connection = nullptr;
};

// True when a connection came back; false for a nil object.
bool TryExtractConnection(TObject* obj, TObject*& connection);
// The connection; raises ECantExtract "Не удалось извлечь соединение с БД."
// naming the object when there is none.
TObject* ExtractConnection(TObject* obj);

// Asks for the project identifier; a handler may answer in place of the
// program's project marker.
inline constexpr std::string_view kEvGetProjectId = "KQS3C4NHK";
struct tEvent_GetProjectId {
  uint32_t Id = 0;  // an unsigned 16-bit identifier
};

// The marker resource of the main program: 40 bytes of raw data whose bytes
// 38 and 39 hold the project identifier (little-endian 16 bits).
inline constexpr const char* kProjectMarkerResource = "UID469FAD03CB774658A695CD40E215913E";
inline constexpr size_t kProjectMarkerSize = 40;
inline constexpr size_t kProjectIdOffset = 38;

// The identifier from a handler, else from the marker; 0 when neither has
// one. A marker shorter than 40 bytes is damaged and raises a logged EError.
uint16_t GetProjectId();
// Whether the program carries the marker (the answer of a handler does not
// count).
bool HasProjectId();

// The directory of the stations' network addresses: the first table, in
// schema order, that has a primary key and a uniquely indexed field
// "СетевАдрес", in a schema whose domain "СетевАдрес" is a Word. False, with
// both outputs cleared, when the object's schema has none.
inline constexpr const char* kNetAddrName = "СетевАдрес";
bool GetNetAddrDir(TObject* obj, ComPtr<ITableSpec>& table, ComPtr<IFieldSpec>& keyField);
// The table's name and its key field's name; empty texts when false.
bool GetNetAddrDir(TObject* obj, std::string& tableName, std::string& keyFieldName);
