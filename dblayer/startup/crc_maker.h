// The record control-sum calculator: a 32-bit sum over chosen fields of one
// or several in-memory records. A compound definition names the fields by
// table name and field name; a `tCrcMaker` binds it to records once and then
// evaluates the sum for their current contents as often as needed.
//
// The sums are stored in the database (the control-sum field, rcv.h), so the
// bytes that enter them are fixed: texts (ASCII, Memo) without trailing
// blanks, an empty text adding nothing; date fields with their 2-byte
// little-endian year alone; every other field its stored bytes. Bytes are
// added by the running CRC of lib/checksum (crcOfArray), from the start
// value 0xFFFFFFFF, never inverted.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/objects/sobject.h"

class tIARecord;

// Item flag: the field is a date; only its year is summed.
inline constexpr uint8_t kCrcDateField = 0x01;

// One named field of a compound definition.
struct tCompaundItem {
  std::string SubName;    // table name, up to 8 characters
  std::string FieldName;  // up to 10 characters
  uint8_t Flags = 0;
};

// One bound field of a calculator.
struct tCrcWorkItem {
  tIARecord* Record = nullptr;
  int16_t Field = 0;
  uint8_t Flags = 0;
};

// Computes the sum over the bound items into `sum`.
using TCrcSumProc = void (*)(const std::vector<tCrcWorkItem>& items, uint32_t& sum);

struct tCompaundDef {
  TCrcSumProc SumProc = nullptr;
  std::vector<tCompaundItem> Items;  // item i (1-based) is Items[i - 1]
};

// A new definition with `count` (at most 255) empty items, owned by the
// caller until cdtFree; false and nothing made when memory cannot be had.
bool cdtNew(tCompaundDef*& def, TCrcSumProc sumProc, uint8_t count);
// Frees the definition and clears the variable; nothing for nil.
void cdtFree(tCompaundDef*& def);
// Sets item `index` (1 .. count) to the names, cut to 8 and 10 characters,
// and the flags. An index outside the line raises a logged EError
// "CRCMAKER.cdtSetUpItem: Выход за пределы линейки! ..." with the count, the
// index and both names. Nothing for nil.
void cdtSetUpItem(tCompaundDef* def, int index, const std::string& subName,
                  const std::string& fieldName, uint8_t flags);
// The distinct table names of the items, trimmed and upper-cased, in item
// order: "\0" NAME1 "\0" NAME2 "\0" ... (at most 255 characters); empty for
// nil.
std::string cdtSubNames(const tCompaundDef* def);

// sum := 0xFFFFFFFF, then FieldCRC for every item in order.
void DefaultCrcHandler(const std::vector<tCrcWorkItem>& items, uint32_t& sum);
// Adds one field to the sum (the byte rules above).
void FieldCRC(uint32_t& sum, const tCrcWorkItem& item);

class tCrcMaker : public objlib::tSObject {
  KALO_CLASS(tCrcMaker, objlib::tSObject)
 public:
  // Binds every item to the first record whose upper-cased table name
  // (DataFName) equals the item's trimmed, upper-cased table name. Raises a
  // logged EError for a nil definition or one without a sum routine
  // ("Ошибка инициализации вычислителя CRC"), for an item without a record
  // ("...: не найдена инт. запись") and for a field the record lacks. The
  // definition may be freed afterwards; the records must outlive the
  // calculator.
  tCrcMaker(const tCompaundDef* def, std::span<tIARecord* const> records);

  // The sum over the records' current contents; 0x80000000 is answered as
  // 0x80000001 so that its absolute value exists.
  void Evaluate(int32_t& sum) const;

 private:
  TCrcSumProc sumProc_;
  std::vector<tCrcWorkItem> items_;
};
