// The description text of a DB object, asked of the application, and the
// warning text for a selection larger than can be shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/classes/custom_connection.h"

// Application list; data: TEvent_GetObjectDescription; no default.
inline constexpr std::string_view kEvGetObjectDescription = "8Y3NRH0Z0";
struct TEvent_GetObjectDescription {
  TCustomConnection* Connection = nullptr;
  std::string TableName;
  std::string KeyFieldName;
  Variant KeyValue;
  bool Result = false;
  std::string Description;
};

// Description := what the handlers left (empty at the start); their Result.
bool TryGetObjectDescription(TCustomConnection* Connection, const std::string& TableName,
                             const std::string& KeyFieldName, std::string& Description,
                             const Variant& KeyValue);

extern const char* const _SWarningTooManyRecords;
// The warning formatted with (MaxCount, MaxCount, Action, MaxCount,
// Operation, Operation).
std::string GetWarningMessageTooManyRecords(int32_t MaxCount, const std::string& Action,
                                            const std::string& Operation);
