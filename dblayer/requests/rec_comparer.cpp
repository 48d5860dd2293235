#include "dblayer/requests/rec_comparer.h"

#include <algorithm>

#include "dblayer/records/db_utils.h"
#include "dblayer/requests/mdbapi.h"
#include "platform/rtl/format.h"

namespace {

constexpr const char* kSetUp = "Установка полей сравнения в сравнителе инт. записей: ";
constexpr const char* kPrepare = "Подготовка сравнителя инт. записей: ";

bool IsText(DataType t) { return t == indASCII || t == indMemo; }

// After MinLen equal bytes: the longer value is greater when its next byte
// is not NUL.
int16_t CompareTail(const char* p1, const char* p2, uint16_t len1, uint16_t len2, uint16_t minLen) {
  if (len1 > len2) return p1[minLen] != '\0' ? 1 : 0;
  if (len2 > len1) return p2[minLen] != '\0' ? -1 : 0;
  return 0;
}

int16_t CompareBytes(const char* p1, const char* p2, uint16_t minLen, bool stopAtNul) {
  for (uint16_t i = 0; i < minLen; ++i) {
    auto a = static_cast<unsigned char>(p1[i]);
    auto b = static_cast<unsigned char>(p2[i]);
    if (a != b) return a < b ? -1 : 1;
    if (stopAtNul && a == 0) return 0;
  }
  return 2;  // equal over minLen bytes: the tails decide
}

void ClearTrailingBlanks(char* p, uint16_t len) {
  for (uint16_t i = len; i > 1; --i) {
    char& c = p[i - 1];
    if (c != ' ' && c != '\0') break;
    c = '\0';
  }
}

}  // namespace

tSizedFieldsComparer::tSizedFieldsComparer(uint16_t len1, uint16_t len2)
    : Len1(len1), Len2(len2), MinLen(std::min(len1, len2)) {}

int16_t tAsciiFieldsComparer::Compare(char* p1, char* p2) const {
  ClearTrailingBlanks(p1, Len1);
  ClearTrailingBlanks(p2, Len2);
  int16_t r = CompareBytes(p1, p2, MinLen, true);
  return r != 2 ? r : CompareTail(p1, p2, Len1, Len2, MinLen);
}

int16_t tBinFieldsComparer::Compare(char* p1, char* p2) const {
  int16_t r = CompareBytes(p1, p2, MinLen, false);
  return r != 2 ? r : CompareTail(p1, p2, Len1, Len2, MinLen);
}

tFixedFieldsComparer::tFixedFieldsComparer(DataType type, uint16_t size) : size_(size) {
  ArifmOp::LessKestarFunc(type, less_);
}

int16_t tFixedFieldsComparer::Compare(char* p1, char* p2) const {
  if (less_(p1, p2, size_)) return -1;
  return less_(p2, p1, size_) ? 1 : 0;
}

tIntRecComparer::tIntRecComparer(tIARecord* first, tIARecord* second)
    : FirstRecord(first), SecondRecord(second) {}

void tIntRecComparer::CheckNumbers(const Entry& e) const {
  for (auto [n, record] : {std::pair{e.field1, FirstRecord}, std::pair{e.field2, SecondRecord}}) {
    if (n < 1) mdbapi::RaiseLogged(Format("%sуказан неверный номер поля - %d", kSetUp, n));
    if (n > record->FieldNum())
      mdbapi::RaiseLogged(Format("%sуказан номер поля, превышающий максимальный - %d", kSetUp, n));
  }
}

void tIntRecComparer::DefineCmpFunc(Entry& e) {
  DataType t1 = FirstRecord->FieldType(e.field1);
  DataType t2 = SecondRecord->FieldType(e.field2);
  uint16_t len1 = FirstRecord->FieldLen(e.field1);
  uint16_t len2 = SecondRecord->FieldLen(e.field2);
  if (IsText(t1) && IsText(t2)) {
    e.comparer = std::make_unique<tAsciiFieldsComparer>(len1, len2);
  } else if (t1 != t2) {
    e.comparer.reset();
  } else if (t1 == indCode || t1 == indBinary || t1 == indRecordId) {
    e.comparer = std::make_unique<tBinFieldsComparer>(len1, len2);
  } else {
    e.comparer = std::make_unique<tFixedFieldsComparer>(t1, len1);
  }
  MaxLen1 = std::max(MaxLen1, len1);
  MaxLen2 = std::max(MaxLen2, len2);
}

void tIntRecComparer::AddCompareFields(const std::vector<int16_t>& fields1,
                                       const std::vector<int16_t>& fields2) {
  if (fields1.size() != fields2.size())
    mdbapi::RaiseLogged(std::string(kSetUp) +
                        "указано разное количество полей для 1-й и 2-й инт. записи");
  Prepared = false;  // the buffers must grow to the new pairs
  size_t first = Entries.size();
  Entries.resize(first + fields1.size());
  for (size_t i = 0; i < fields1.size(); ++i) {
    Entry& e = Entries[first + i];
    e.field1 = fields1[i];
    e.field2 = fields2[i];
    CheckNumbers(e);
    DefineCmpFunc(e);
  }
}

void tIntRecComparer::AddCompareFieldsNames(const std::string& names1, const std::string& names2) {
  auto numbers = [](tIARecord* record, const std::string& names) {
    std::vector<int16_t> result;
    size_t start = 0;
    while (start < names.size()) {
      size_t end = names.find('\0', start);
      if (end == std::string::npos) end = names.size();
      result.push_back(FieldNumber(record, names.substr(start, end - start)));
      start = end + 1;
    }
    return result;
  };
  AddCompareFields(numbers(FirstRecord, names1), numbers(SecondRecord, names2));
}

void tIntRecComparer::Prepare() {
  if (Entries.empty()) mdbapi::RaiseLogged(std::string(kPrepare) + "не указаны поля инт. записей");
  for (const Entry& e : Entries) {
    CheckNumbers(e);
    if (e.comparer == nullptr)
      mdbapi::RaiseLogged(Format("%sне указана функция сравнения полей %s и %s", kPrepare,
                                 FirstRecord->FieldName(e.field1).c_str(),
                                 SecondRecord->FieldName(e.field2).c_str()));
  }
  Buffer1.assign(MaxLen1, '\0');
  Buffer2.assign(MaxLen2, '\0');
  Prepared = true;
}

int16_t tIntRecComparer::Compare() {
  if (!Prepared) Prepare();
  for (const Entry& e : Entries) {
    FirstRecord->GetField(e.field1, Buffer1.data());
    SecondRecord->GetField(e.field2, Buffer2.data());
    if (int16_t r = e.comparer->Compare(Buffer1.data(), Buffer2.data())) return r;
  }
  return 0;
}
