// The record control sum: a table may carry in the one-byte field
// "КонтрСумма" a sum over every other field of the record, so that records
// changed outside the program or damaged can be recognised. The sum is the
// record control-sum calculator's value (crc_maker.h) over the other fields
// in field order, reduced to 0 .. 254 as |v rem 255| with the remainder
// taking the sign of v. Writers set it last, after every other field is
// final.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dblayer/startup/crc_maker.h"

class TObject;
class tIARecord;

inline constexpr char kRCVFieldName[] = "КонтрСумма";

// The object is not nil and has the field.
bool IsRCVSupport(TObject* object);

class tRCVMaker : public objlib::tSObject {
  KALO_CLASS(tRCVMaker, objlib::tSObject)
 public:
  // A record without the field raises a logged EError "Ошибка инициализации
  // вычислителя поля КонтрСумма: поле не найдено". The record must outlive
  // the maker. A record whose only field is the control sum sums no field:
  // its sum is that of the calculator's start value, 1.
  explicit tRCVMaker(tIARecord* record);

  // The control sum of the record's current contents.
  void Evaluate(uint8_t& sum) const;
  uint8_t Evaluate() const;
  // Writes it into the field (a maker may serve many writes of its record).
  void Set() const;

 private:
  std::unique_ptr<tCrcMaker> crc_;
  tIARecord* record_;
  int16_t field_;
};

// The reduction of a calculator value to the stored byte.
uint8_t RCVFromCrc(int32_t crc);

// Writes the control sum into the field. A nil record raises "Ошибка
// установки поля КонтрСумма: некорректная инт. запись", a record without the
// field "Ошибка установки поля КонтрСумма: поле не найдено" (logged EErrors).
void SetRCV(tIARecord* record);
// correct := the stored byte equals the sum computed now. A nil record or
// one without the field raises "Контроль поля КонтрСумма: поле КонтрСумма
// не найдено" (logged).
void CheckRCV(tIARecord* record, bool& correct);
