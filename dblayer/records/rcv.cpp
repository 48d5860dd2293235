#include "dblayer/records/rcv.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "platform/rtl/exception.h"

namespace {

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

// The field's number, or -1 for a nil record or one without it.
int16_t RCVField(const tIARecord* record) {
  return record == nullptr ? -1 : record->FieldFromName(kRCVFieldName);
}

}  // namespace

bool IsRCVSupport(TObject* object) {
  return object != nullptr && FieldExist(object, kRCVFieldName);
}

tRCVMaker::tRCVMaker(tIARecord* record) : record_(record), field_(RCVField(record)) {
  const int16_t own = field_;
  if (own < 0) {
    RaiseLogged("Ошибка инициализации вычислителя поля КонтрСумма: поле не найдено");
  }
  tCompaundDef* def = nullptr;
  if (!cdtNew(def, DefaultCrcHandler, static_cast<uint8_t>(0))) throw std::bad_alloc();
  try {
    const std::string table = record->DataFName();
    for (int16_t n = 1; n <= record->FieldNum(); ++n) {
      if (n == own) continue;
      def->Items.push_back({table, record->FieldName(n), 0});
    }
    tIARecord* const records[] = {record};
    crc_ = std::make_unique<tCrcMaker>(def, records);
  } catch (...) {
    cdtFree(def);
    throw;
  }
  cdtFree(def);
}

uint8_t RCVFromCrc(int32_t crc) { return static_cast<uint8_t>(std::abs(crc % 255)); }

void tRCVMaker::Evaluate(uint8_t& sum) const {
  int32_t crc = 0;
  crc_->Evaluate(crc);
  sum = RCVFromCrc(crc);
}

uint8_t tRCVMaker::Evaluate() const {
  uint8_t sum = 0;
  Evaluate(sum);
  return sum;
}

void tRCVMaker::Set() const {
  // The stored byte, the rest of a wider field zeroed (short texts stay in
  // place: no allocation on each write).
  std::string value(std::max<size_t>(1, record_->FieldLen(field_)), '\0');
  value[0] = static_cast<char>(Evaluate());
  record_->SetField(field_, value.data());
}

void SetRCV(tIARecord* record) {
  if (record == nullptr) RaiseLogged("Ошибка установки поля КонтрСумма: некорректная инт. запись");
  if (RCVField(record) < 0) RaiseLogged("Ошибка установки поля КонтрСумма: поле не найдено");
  tRCVMaker(record).Set();
}

void CheckRCV(tIARecord* record, bool& correct) {
  const int16_t n = RCVField(record);
  if (n < 0) RaiseLogged("Контроль поля КонтрСумма: поле КонтрСумма не найдено");
  const uint8_t stored = static_cast<uint8_t>(*record->GetFieldAddr(n));
  correct = stored == tRCVMaker(record).Evaluate();
}
