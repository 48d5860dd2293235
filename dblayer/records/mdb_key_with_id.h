// The next key of this installation for a table. Main keys of many tables
// are record identifiers whose leading bits carry the installation's network
// address (descriptions/keys_with_id.h): 32-bit integer keys (a 12-bit
// address above a 20-bit counter) and byte-string keys (size and address
// bits from the schema). The next key is one above the greatest of:
// - the greatest key of the table inside the installation's range, whose
//   record must carry a right control sum when the table has one;
// - the value remembered for the table in the optional key table MAINKEYS
//   ("Таблица", "Значение": 32-bit keys) or RECIDS5 ("Таблица",
//   "ЗначКлюча": byte-string keys), which must lie in the range.
// A used-up range raises EKeyWithId_Overflow and writes nothing.
//
// The key found is not reserved: two stations that ask at the same time get
// the same value, and the second write fails as a duplicate of a unique key
// (engine status -25) unless the caller asks again.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"
#include "descriptions/keys_with_id.h"

class tASubd;
class tIARecord;

inline constexpr char kMainKeysTable[] = "MAINKEYS";
inline constexpr char kRecIdsTable[] = "RECIDS5";
inline constexpr char kKeyTableNameField[] = "Таблица";
inline constexpr char kMainKeysValueField[] = "Значение";
inline constexpr char kRecIdsValueField[] = "ЗначКлюча";

// Byte-string keys (indRecordId).
class TMDB_KeyWithID : public TKeyWithID {
 public:
  // The record's field gets the next key of this installation.
  static void GetNew(tASubd* database, tIARecord* record, int16_t field);
  // key (the field's length, at least 1 byte) := the greatest key of this
  // installation in use (the lowest key of the range when none). A nil
  // database, a RECIDS5 value of another address, a greatest record of
  // another address or with a wrong control sum raise logged EErrors.
  static void CurrentMaxValue(tASubd* database, const std::string& table, uint8_t* key, int16_t field);
  // The size and address bits of the first special indRecordId field of the
  // schema; false (and zeros) without one.
  static bool ParamsInDB(tASubd* database, FieldInfoType& info);
  static void ParamsInDB(tASubd* database, uint16_t& size, uint16_t& bits);
  // The network address held in an indRecordId field; another type raises
  // a logged EError.
  static uint32_t ExtractNetAddr(tIARecord* record, int16_t field);
  // By name: indLongInt fields give their value shifted right by 20 (taken
  // unsigned), indRecordId fields as above; another type raises.
  static uint32_t ExtractNetAddr(tIARecord* record, const std::string& field);
};

// 32-bit keys (indLongInt) with `bits` counter bits (20 for main keys).
class TMDB_KeyWithID_Long : public TKeyWithID_Long {
 public:
  // The greatest key of this installation in use; low of the range when
  // none. Errors as for the byte-string keys.
  static int32_t CurrentMaxValue(tASubd* database, const std::string& table, int bits, int16_t field);
  // The field gets CurrentMaxValue + 1; above the range EKeyWithId_Overflow.
  static void GetKey(tASubd* database, tIARecord* record, int bits, int16_t field);
  // The same for the record's first main-key field.
  static void GetMainKey(tASubd* database, tIARecord* record, int bits);
};

// The record's field gets a new key of this installation by its type;
// another type raises a logged EError naming the table, the field number
// and, when it exists, the field's name.
void GetKeyWithId(tASubd* database, tIARecord* record, int16_t field);
void GetKeyWithId(tASubd* database, tIARecord* record, const std::string& field);
// The same for the first main-key field; a record without one raises a
// logged EError.
void GetMainKey(tASubd* database, tIARecord* record);
// The first main-key field (flag 0x8000) of the record; 0 when none.
int16_t MainKeyField(const tIARecord* record);

// Every special indRecordId field of the schema has the same size and bits;
// the raising form raises a logged EError when not.
bool AreParamsInDBCorrect(tASubd* database);
void CheckParamsInDBAreCorrect(tASubd* database);

// Raises the key-overflow error unless the field's key plus `offset` stays
// in this installation's range.
void CheckGreaterKeyValueInNetAddrDiap(tIARecord* record, int16_t field, int64_t offset);
// Advances the field's key in place; false (unchanged) at the range's top.
bool TryGetNextKeyWithId(tIARecord* record, int16_t field);
