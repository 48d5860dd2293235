/*
 * Asks the application's handlers for an object's description through one event record, and
 * formats the warning about too many records.
 */
#include "uiframework/datasets/object_descriptions.h"

#include "core/bus/bus.h"
#include "platform/rtl/format.h"

bool TryGetObjectDescription(TCustomConnection* Connection, const std::string& TableName,
                             const std::string& KeyFieldName, std::string& Description,
                             const Variant& KeyValue) {
  // Result starts false and the text empty, so when no handler answers the caller gets false and
  // its Description is cleared.
  TEvent_GetObjectDescription data{Connection, TableName, KeyFieldName, KeyValue, false, ""};
  SendEvent(GetAppEventList(), kEvGetObjectDescription, &data);
  Description = data.Description;
  return data.Result;
}

// The arguments are matched by position, so a reworded text must keep the order number, number,
// text, number, text, text; a swapped %d and %s would read the wrong argument.
const char* const _SWarningTooManyRecords =
    "Количество записей в выборке превосходит количество, доступное для просмотра (%d "
    "записей). Поэтому программа произвольно выберет %d записей и %s. Рекомендуем уменьшить "
    "количество записей в выборке до %d записей или меньше. Это можно сделать, например, при "
    "помощи инкрементного поиска или дополнительных запросов. После чего повторите выполнение "
    "%s.\r\n\r\nПродолжить выполнение %s?";

std::string GetWarningMessageTooManyRecords(int32_t MaxCount, const std::string& Action,
                                            const std::string& Operation) {
  return Format(_SWarningTooManyRecords, static_cast<int>(MaxCount), static_cast<int>(MaxCount),
                Action.c_str(), static_cast<int>(MaxCount), Operation.c_str(), Operation.c_str());
}
