// `tIntRecComparer`: compares two in-memory records on an ordered list of
// field pairs, the way a sort or a merge of records needs it, and the three
// field comparers it chooses by data type: texts byte by byte with trailing
// blanks ignored (ASCII, Memo), raw bytes (Code, Binary, RecordId), and
// fixed-size values by the engine's key order of their type.
//
// The records are not owned and must outlive the comparer. Pairs may be
// added at any time; the comparer prepares itself again (buffers sized to
// every pair) on the next `Compare` after pairs were added. Errors are
// logged `EError`s.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/requests/arifm_op.h"
#include "lib/objects/sobject.h"

// A field comparer: -1, 0 or 1 for two stored values.
class tFieldsComparer : public objlib::tSObject {
  KALO_CLASS(tFieldsComparer, objlib::tSObject)
 public:
  // p1 and p2 hold at least the lengths the comparer was made for. Texts
  // may be changed in place (their trailing blanks become NULs).
  virtual int16_t Compare(char* p1, char* p2) const = 0;
};

// Comparers of two values of their own lengths.
class tSizedFieldsComparer : public tFieldsComparer {
  KALO_CLASS(tSizedFieldsComparer, tFieldsComparer)
 public:
  tSizedFieldsComparer(uint16_t len1, uint16_t len2);

 protected:
  uint16_t Len1, Len2, MinLen;
};

// Texts: trailing blanks and NULs do not count; bytes compare as unsigned
// codes up to the first NUL common to both.
class tAsciiFieldsComparer : public tSizedFieldsComparer {
  KALO_CLASS(tAsciiFieldsComparer, tSizedFieldsComparer)
 public:
  using tSizedFieldsComparer::tSizedFieldsComparer;
  int16_t Compare(char* p1, char* p2) const override;
};

// Raw bytes as unsigned codes; the longer value is greater when its extra
// first byte is not NUL.
class tBinFieldsComparer : public tSizedFieldsComparer {
  KALO_CLASS(tBinFieldsComparer, tSizedFieldsComparer)
 public:
  using tSizedFieldsComparer::tSizedFieldsComparer;
  int16_t Compare(char* p1, char* p2) const override;
};

// Values of one fixed-size type by the engine's less-than function.
class tFixedFieldsComparer : public tFieldsComparer {
  KALO_CLASS(tFixedFieldsComparer, tFieldsComparer)
 public:
  tFixedFieldsComparer(DataType type, uint16_t size);
  int16_t Compare(char* p1, char* p2) const override;

 private:
  ArifmOp::TLessFunc less_ = nullptr;
  uint16_t size_;
};

class tIntRecComparer : public objlib::tSObject {
  KALO_CLASS(tIntRecComparer, objlib::tSObject)
 public:
  tIntRecComparer(tIARecord* first, tIARecord* second);

  // Appends one pair per index; arrays of different length and numbers
  // outside 1 .. FieldNum of their record raise. A failed call may leave
  // entries without comparer, which Prepare reports.
  void AddCompareFields(const std::vector<int16_t>& fields1, const std::vector<int16_t>& fields2);
  // Two texts of field names separated by NUL characters, looked up in
  // their records (a missing name raises).
  void AddCompareFieldsNames(const std::string& names1, const std::string& names2);
  // Checks the entries and sizes the buffers; raises on no entries, a bad
  // number or a pair of types that cannot be compared.
  void Prepare();
  // -1 when the first record sorts before the second, 1 after, 0 equal on
  // every pair.
  int16_t Compare();

 private:
  struct Entry {
    int16_t field1 = 0;
    int16_t field2 = 0;
    std::unique_ptr<tFieldsComparer> comparer;
  };
  void CheckNumbers(const Entry& e) const;
  void DefineCmpFunc(Entry& e);

  uint16_t MaxLen1 = 0, MaxLen2 = 0;
  bool Prepared = false;
  tIARecord* FirstRecord;
  tIARecord* SecondRecord;
  std::vector<Entry> Entries;
  std::vector<char> Buffer1, Buffer2;
};
