/*
 * Computes a checksum over chosen fields of several tables' records. A definition made by cdtNew
 * and filled by cdtSetUpItem names tables and fields as text; the tCrcMaker constructor resolves
 * those names once to records and field numbers, and Evaluate hands the resolved list to the
 * definition's sum procedure. A name that cannot be resolved raises in the constructor, so
 * Evaluate works on a complete list.
 */
#include "dblayer/startup/crc_maker.h"

#include <new>

#include "core/dates/sdate.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "lib/checksum/crc.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace {

constexpr size_t kSubNameLength = 8;
constexpr size_t kFieldNameLength = 10;
constexpr size_t kShortStringLength = 255;
constexpr const char* kInitError = "Ошибка инициализации вычислителя CRC";

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

// The form in which table names are compared.
std::string SubNameKey(const std::string& name) {
  // Upper case and eight characters at most: orders2024 becomes ORDERS20.
  return os::UpperCase1251(TrimSp(name)).substr(0, kSubNameLength);
}

void AddBytes(uint32_t& sum, const char* bytes, int length) {
  if (length < 1) return;
  sum = crcOfArray(bytes, static_cast<uint16_t>(length), sum);
}

}  // namespace

bool cdtNew(tCompaundDef*& def, TCrcSumProc sumProc, uint8_t count) {
  def = new (std::nothrow) tCompaundDef;
  if (def == nullptr) return false;
  try {
    def->Items.resize(count);
  } catch (const std::bad_alloc&) {
    // Deleted and cleared together, so a false answer leaves the caller no dangling pointer.
    delete def;
    def = nullptr;
    return false;
  }
  def->SumProc = sumProc;
  return true;
}

void cdtFree(tCompaundDef*& def) {
  delete def;
  def = nullptr;
}

void cdtSetUpItem(tCompaundDef* def, int index, const std::string& subName,
                  const std::string& fieldName, uint8_t flags) {
  if (def == nullptr) return;
  const int count = static_cast<int>(def->Items.size());
  // Items are numbered from 1: with three items 1 to 3 are valid, and 0 or 4 raises.
  if (index < 1 || index > count) {
    RaiseLogged(::Format(
        "CRCMAKER.cdtSetUpItem: Выход за пределы линейки! M: %d; I: %d; SN: \"%s\"; FN: \"%s\")",
        count, index, subName.c_str(), fieldName.c_str()));
  }
  tCompaundItem& item = def->Items[index - 1];
  item.SubName = subName.substr(0, kSubNameLength);
  item.FieldName = fieldName.substr(0, kFieldNameLength);
  item.Flags = flags;
}

std::string cdtSubNames(const tCompaundDef* def) {
  if (def == nullptr) return {};
  std::string names(1, '\0');
  for (const tCompaundItem& item : def->Items) {
    const std::string entry = SubNameKey(item.SubName) + '\0';
    // Names stand between NULs, so items AB, CD and ab give NUL AB NUL CD NUL. Searching with both
    // NULs keeps B from being taken for the tail of AB.
    if (names.find('\0' + entry) != std::string::npos) continue;
    // A name that would take the list past 255 characters is left out whole, and the list ends
    // there.
    if (names.size() + entry.size() > kShortStringLength) break;
    names += entry;
  }
  return names;
}

void FieldCRC(uint32_t& sum, const tCrcWorkItem& item) {
  const tIARecord& record = *item.Record;
  if (item.Flags & kCrcDateField) {
    std::string value(record.IntFieldLen(item.Field), '\0');
    record.IntGetField(item.Field, value.data());
    uint16_t day = 0, month = 0, year = 0;
    DateToDMY(static_cast<SDate>(DecodeFixed16(value.data())), day, month, year);
    // Only the year enters the sum, so two dates in the same year contribute the same two bytes.
    char bytes[2];
    EncodeFixed16(bytes, year);
    AddBytes(sum, bytes, 2);
    return;
  }
  const char* address = record.IntGetFieldAddr(item.Field);
  int length = record.IntFieldLen(item.Field);
  const uint8_t type = record.IntFieldType(item.Field);
  // Text counts up to the length TrimLen gives; when that is 0, AddBytes leaves the sum unchanged.
  if (type == indASCII || type == indMemo) length = TrimLen(address, length);
  AddBytes(sum, address, length);
}

void DefaultCrcHandler(const std::vector<tCrcWorkItem>& items, uint32_t& sum) {
  crcAssign(sum);
  for (const tCrcWorkItem& item : items) FieldCRC(sum, item);
}

tCrcMaker::tCrcMaker(const tCompaundDef* def, std::span<tIARecord* const> records) {
  if (def == nullptr || def->SumProc == nullptr) RaiseLogged(kInitError);
  sumProc_ = def->SumProc;
  items_.reserve(def->Items.size());
  for (const tCompaundItem& item : def->Items) {
    const std::string key = SubNameKey(item.SubName);
    tIARecord* bound = nullptr;
    for (tIARecord* record : records) {
      if (record != nullptr && os::UpperCase1251(record->DataFName()) == key) {
        bound = record;
        break;
      }
    }
    if (bound == nullptr) RaiseLogged(std::string(kInitError) + ": не найдена инт. запись");
    const int16_t field = bound->FieldFromName(item.FieldName);
    if (field < 0) {
      RaiseLogged(::Format("Поле \"%s\" подсхемы \"%s\" не найдено.", item.FieldName.c_str(),
                           bound->DataFName().c_str()));
    }
    // Keeps the plain record pointer, so the records must outlive this object.
    items_.push_back({bound, field, item.Flags});
  }
}

void tCrcMaker::Evaluate(int32_t& sum) const {
  uint32_t value = 0;
  sumProc_(items_, value);
  // The one sum that would become the smallest int32_t, -2147483648, is moved up by one, so
  // callers never receive that value.
  if (value == 0x80000000u) value = 0x80000001u;
  sum = static_cast<int32_t>(value);
}
