/*
 * Stores and reads settings as text rows, one row per key, through short-lived datasets that
 * SelectKey opens and Owned frees. The typed writers turn their value into text and hand it to
 * WriteStringSettingToDB, which adds, edits or deletes the row. The typed readers fetch the
 * trimmed text through ReadStringSettingFromDB and parse it strictly, so a malformed value reads
 * the same as an absent one.
 */
#include "dbui/settings/ks_settings.h"

#include <charconv>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/text/strings.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/object.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

// The key's rows with only `fields` (all fields when empty).
Owned<TDataSet> SelectKey(TCustomConnection* connection, const std::string& key,
                          const std::vector<std::string>& fields) {
  return Owned<TDataSet>(SelectByReqStr(connection, kSettingsTable,
                                        GetSelectStr(kSettingsKeyField, slEqual, key), fields));
}

// Checks for digits first because from_chars would also take a minus sign: "-1" in a two-character
// place must fail.
bool TryReadNumber(const std::string& text, size_t pos, size_t len, int& out) {
  if (pos + len > text.size()) return false;
  for (size_t i = pos; i < pos + len; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return std::from_chars(text.data() + pos, text.data() + pos + len, out).ec == std::errc();
}

}  // namespace

std::string ReadStringSettingFromDB(TCustomConnection* Connection, const std::string& Key) {
  Owned<TDataSet> row = SelectKey(Connection, Key, {kSettingsValueField});
  if (row->IsEmpty()) return "";
  return TrimSp(row->FieldByName(kSettingsValueField)->AsString());
}

bool IsBooleanValueTrue(const std::string& Text) { return SameText(Text, "True"); }

// An absent key reads as "" and so gives false, the same as a stored "False".
bool IsBooleanSettingTrue(TCustomConnection* Connection, const std::string& Key) {
  return IsBooleanValueTrue(ReadStringSettingFromDB(Connection, Key));
}

bool TryReadIntegerSettingFromDB(TCustomConnection* Connection, const std::string& Key,
                                 int32_t& Value) {
  const std::string text = ReadStringSettingFromDB(Connection, Key);
  int32_t parsed = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  // The ptr check refuses trailing text such as "12a", and ec catches values beyond 32 bits. Value
  // is assigned only after this line, so a failure leaves the caller's default in place.
  if (text.empty() || ec != std::errc() || ptr != end) return false;
  Value = parsed;
  return true;
}

bool TryReadDateTimeSettingFromDB(TCustomConnection* Connection, const std::string& Key,
                                  TDateTime& Value) {
  return TrySettingTextToDateTime(ReadStringSettingFromDB(Connection, Key), Value);
}

void WriteStringSettingToDB(TCustomConnection* Connection, const std::string& Key,
                            const std::string& Value) {
  // Trimming serves only this test. A value such as " a " is stored with its blanks, which the
  // reader later drops.
  if (TrimSp(Value).empty()) {
    DeleteSettingFromDB(Connection, Key);
    return;
  }
  Owned<TDataSet> row = SelectKey(Connection, Key, {kSettingsKeyField, kSettingsValueField});
  if (row->IsEmpty()) {
    row->Append();
    // The key is written only into a new row; an existing row was found by that key.
    row->FieldByName(kSettingsKeyField)->SetAsString(Key);
  } else {
    row->Edit();
  }
  row->FieldByName(kSettingsValueField)->SetAsString(Value);
  row->Post();
}

void WriteBooleanSettingToDB(TCustomConnection* Connection, const std::string& Key, bool Value) {
  WriteStringSettingToDB(Connection, Key, Value ? "True" : "False");
}

// Zero is stored as "0", which is not blank, so writing it never deletes the row.
void WriteIntegerSettingToDB(TCustomConnection* Connection, const std::string& Key, int32_t Value) {
  WriteStringSettingToDB(Connection, Key, std::to_string(Value));
}

// The text holds whole seconds; milliseconds do not survive a write and a read.
void WriteDateTimeSettingToDB(TCustomConnection* Connection, const std::string& Key,
                              TDateTime Value) {
  WriteStringSettingToDB(Connection, Key, SettingDateTimeText(Value));
}

void DeleteSettingFromDB(TCustomConnection* Connection, const std::string& Key) {
  Owned<TDataSet> row = SelectKey(Connection, Key, {});
  if (row->IsEmpty()) return;
  // Checked before the deletion, since Delete removes just the current row.
  Contract(row->RecordCount() <= 1, "DeleteSettingFromDB: несколько строк настройки " + Key);
  row->Delete();
}

std::string SettingDateTimeText(TDateTime Value) {
  // FormatDateTime copies "/" and ":" as they are, never a regional separator.
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", Value);
}

bool TrySettingTextToDateTime(const std::string& Text, TDateTime& Value) {
  // "dd/mm/yyyy hh:nn:ss", read by position.
  int day, month, year, hour, minute, second;
  // The length test must come first: it keeps the fixed positions below inside the text.
  if (Text.size() != 19 || Text[2] != '/' || Text[5] != '/' || Text[10] != ' ' || Text[13] != ':' ||
      Text[16] != ':' || !TryReadNumber(Text, 0, 2, day) || !TryReadNumber(Text, 3, 2, month) ||
      !TryReadNumber(Text, 6, 4, year) || !TryReadNumber(Text, 11, 2, hour) ||
      !TryReadNumber(Text, 14, 2, minute) || !TryReadNumber(Text, 17, 2, second)) {
    return false;
  }
  TDateTime date = 0, time = 0;
  // Digits alone are not enough: 31/02/2024 passes the positions but is refused here.
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) {
    return false;
  }
  // In a TDateTime the fraction counts away from zero. For 29/12/1899 06:00 the date is -1 and the
  // time 0.25, so the result is -1.25, not -0.75.
  Value = date >= 0 ? date + time : date - time;
  return true;
}
