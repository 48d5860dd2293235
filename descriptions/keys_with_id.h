// Record identifiers: keys that several stations write without a server and
// that never collide. A key is a byte string of Size bytes read as one
// big-endian bit string (bit 0 is the top bit of byte 0). Its leading B bits
// hold the network address of the installation, the remaining 8*Size - B
// bits a counter that only that address advances.
//
// The last byte of a stored key never holds 0xFF: counting runs 00 .. FE in
// the last byte and then carries into the byte before it. Between the
// logical counter N and the stored counter S:
//   S = N + N div 255,   N = S - S div 256.
//
// Example (Size 4, B 8, address 3): N = 254 is 03 00 00 FE, N = 255 is
// 03 00 01 00, the highest key of the address is 03 FF FF FE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/exceptions/exceptions.h"
#include "descriptions/db_const.h"

struct tRecordIdRec {
  uint16_t NetAddr = 0;
  uint64_t Counter = 0;  // the logical counter N
};

// The highest logical counter a key may hold.
inline constexpr uint64_t kMaxRecordIdCounter = 0xFEFFFFFFFFFFFFFFull;

class TKeyWithID {
 public:
  TKeyWithID() = delete;

  static bool GetBit(const uint8_t* key, int bit);
  // Raises a logged EError for a value other than 0 or 1.
  static void SetBit(uint8_t* key, int bit, int value);
  // Writes `value` into the `count` bits ending at `lastBit` (its least
  // significant bit there); false, writing nothing, when it does not fit.
  static bool InsertOrder(uint8_t* key, int lastBit, int count, uint64_t value);

  // Raise a logged EError for bad parameters (Size 0, B >= 8*Size) and for
  // an address or counter wider than the unpacked fields can hold.
  static tRecordIdRec Unpack(const uint8_t* key, int size, int bits);
  // False when N is above kMaxRecordIdCounter or the address or the stored
  // counter does not fit; parameters are checked as by Unpack.
  static bool TryPack(const tRecordIdRec& rec, uint8_t* key, int size, int bits);
  static void Pack(const tRecordIdRec& rec, uint8_t* key, int size, int bits);

  // Advances the counter by one in place; false, with the key unchanged, at
  // the highest counter. Address bits are never touched.
  static bool NextValue(uint8_t* key, int size, int bits);

  // The address; an address wider than 32 bits must have its extra leading
  // bits zero (else a logged EError).
  static uint32_t ExtractNetAddr(const uint8_t* key, int bits);
  // The key's address is this installation's project identifier.
  static bool IsValidForProjectID(const uint8_t* key, int bits);

  // lowest := the first key of the address, highest := its last key. Raises
  // a logged EError when the address does not fit into B bits.
  static void AssignRange(uint32_t netAddr, int size, int bits, uint8_t* lowest, uint8_t* highest);
  static void AssignRange(int size, int bits, uint8_t* lowest, uint8_t* highest);
  static void AssignRange(FieldInfoType info, uint8_t* lowest, uint8_t* highest);

  // "address:counter" with the logical counter.
  static std::string ToStr(const uint8_t* key, int size, int bits);
  // Reads "address:counter" (decimal digits only; every counter that ToStr
  // writes reads back). False, with the key zeroed, for any other text, an
  // address above 65535 (it would name another installation's record) or a
  // value that does not pack.
  static bool FromStr(const std::string& text, uint8_t* key, int size, int bits);
  // The widest text ToStr can give.
  static int MaxStrWidth(int size, int bits);
  // The key belongs to this installation and at least `offset` counter
  // values remain above it.
  static bool IsOffsetValid(const uint8_t* key, int size, int bits, int64_t offset);
};

// Asks the connection whether the table's main key is a record identifier.
inline constexpr std::string_view kEvIsMainKeyWithID = "CGTM9BI82";
struct tEvent_IsMainKeyWithID {
  std::string TableName;
  bool Result = false;
};
// Asks the connection for the key field of the table that holds record
// identifiers; empty when there is none.
inline constexpr std::string_view kEvIsKeyWithID = "I6EFXSQDI";
struct tEvent_IsKeyWithID {
  TObject* Connection = nullptr;
  std::string TableName;
  std::string KeyFieldName;
};

// The answer of the object's connection; raises ECantExtract when the object
// has none.
bool IsMainKeyWithID(TObject* obj, const std::string& tableName);
// False when the object has no connection. The connection's handlers may
// answer; by default, when the main key is a record identifier, the key is
// the table's primary key field from the object's schema (its alternate
// name, else its field name).
bool IsKeyWithID(TObject* obj, const std::string& tableName, std::string& keyFieldName);
bool IsKeyWithID(TObject* obj, const std::string& tableName);

// 32-bit integer keys: the address in the high bits, the counter in the low
// `shift` bits; no byte is skipped. Integer main keys use shift 20.
class TKeyWithID_Long {
 public:
  TKeyWithID_Long() = delete;
  static constexpr int kMainKeyShift = 20;

  static void AssignRange(uint32_t netAddr, int shift, uint32_t& low, uint32_t& high);
  // For this installation's project identifier.
  static void AssignRange(int shift, uint32_t& low, uint32_t& high);
  static tRecordIdRec Unpack(uint32_t value, int shift);
};

// A used-up main-key range, shown to the user.
class EKeyWithId_Overflow : public Exception {
  KALO_EXCEPTION(EKeyWithId_Overflow, Exception)
 public:
  EKeyWithId_Overflow(const std::string& message, const std::string& tableName)
      : Exception(message), tableName_(tableName) {}
  const std::string& TableName() const { return tableName_; }

 private:
  std::string tableName_;
};

[[noreturn]] void RaiseEMainKeyOverflow(const std::string& tableName);

class TField;
// The network address in a dataset field's value, by the data type of the
// field's spec: an integer main key (indLongInt) gives its top 12 bits, a
// record identifier the address of its key (a NULL value is address 0).
// Raises ECantExtract when the field has no spec, an ESException for any
// other type, and as TKeyWithID::ExtractNetAddr for a too wide address.
uint32_t ExtractNetAddr(TField* Field);
