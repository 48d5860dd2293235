// The database's own key-value settings in the table SETTINGS ("КлючНастр",
// "ЗначТекст"; one row a key). Values are text: Booleans "True"/"False",
// integers in decimal, date-times "dd/mm/yyyy hh:nn:ss" whatever the
// regional separators. An absent row and an empty value both mean "not set".
//
// Every operation works on any framework connection through a dataset that
// it frees before returning. Reads give "" or false for absent and malformed
// values and never raise for them; database errors (no connection, the
// engine, the post road) pass on.
#pragma once

#include <string>

#include "platform/rtl/date_time.h"

class TCustomConnection;

inline constexpr char kSettingsTable[] = "SETTINGS";
inline constexpr char kSettingsKeyField[] = "КлючНастр";
inline constexpr char kSettingsValueField[] = "ЗначТекст";

// The key's value without leading and trailing blanks; "" when not set.
std::string ReadStringSettingFromDB(TCustomConnection* Connection, const std::string& Key);
// "True" in any letter case.
bool IsBooleanValueTrue(const std::string& Text);
bool IsBooleanSettingTrue(TCustomConnection* Connection, const std::string& Key);
// False (Value unchanged) when not set or not a decimal 32-bit integer.
bool TryReadIntegerSettingFromDB(TCustomConnection* Connection, const std::string& Key,
                                 int32_t& Value);
// False (Value unchanged) when not set or not of the stored form.
bool TryReadDateTimeSettingFromDB(TCustomConnection* Connection, const std::string& Key,
                                  TDateTime& Value);

// Stores Value as given; a value empty after trimming deletes the setting.
void WriteStringSettingToDB(TCustomConnection* Connection, const std::string& Key,
                            const std::string& Value);
void WriteBooleanSettingToDB(TCustomConnection* Connection, const std::string& Key, bool Value);
void WriteIntegerSettingToDB(TCustomConnection* Connection, const std::string& Key, int32_t Value);
void WriteDateTimeSettingToDB(TCustomConnection* Connection, const std::string& Key,
                              TDateTime Value);
// Removes the key's row; nothing happens without one.
void DeleteSettingFromDB(TCustomConnection* Connection, const std::string& Key);

// The stored date-time form and its reading (exactly "dd/mm/yyyy hh:nn:ss").
std::string SettingDateTimeText(TDateTime Value);
bool TrySettingTextToDateTime(const std::string& Text, TDateTime& Value);
