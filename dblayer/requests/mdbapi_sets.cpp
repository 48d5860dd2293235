#include "dblayer/requests/mdbapi_sets.h"

#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sound_select.h"
#include "dblayer/requests/smab.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/tab_select1.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace mdbapi {

tMAB* GetRelTableFromName(tASubd* db, const std::string& name) {
  NeedObject(db);
  tAHandler* handler = db->SubSchemaOpen(name);
  if (handler == nullptr || handler->GetHandle() == nullptr) return nullptr;
  return new tMAB(nullptr, handler->GetHandle(), handler);
}

tMAB* GetRecRelTable(TObject* obj) {
  NeedObject(obj);
  return GetRelTableFromName(GetOwnDataBase(obj), GetName(obj));
}

tIARecord* CreatePartDBRec(TObject* obj, const int16_t* fields, int16_t count) {
  if (fields == nullptr) RaiseLogged("Ошибка создания инт. записи: не указан список полей");
  Owned<tIARecord> made;
  tIARecord* full = nullptr;
  if (auto* handler = dynamic_cast<tAHandler*>(obj)) {
    made.reset(handler->CreateRec());
    full = made.get();
  } else {
    full = RecordOf(obj);
  }
  if (full == nullptr) throw EDBException(kDbeBadParam, "");
  auto record = MakeOwned<tRecord>(count, full->DataName(), full->DataFName());
  for (int16_t i = 0; i < count; ++i) record->CopyFieldDef(full, fields[i]);
  return record.release();
}

trMAB* Select(tMAB* set, lOperation op, RequestType type, int16_t field, const void* value1,
              const void* value2) {
  NeedObject(set);
  if (type == slSound) {
    return SelectSound(*set, op, field, static_cast<const char*>(value1),
                       static_cast<const uint8_t*>(value2));
  }
  if (type == slOSK) return SelectOSK(*set, op, field, static_cast<const char*>(value1));
  return set->Select(op, type, field, value1, value2);
}

trMAB* gSelect(tMAB* set, lOperation op, RequestType type, int16_t count, const int16_t* fields,
               const void* value1, const void* value2) {
  NeedObject(set);
  return set->gSelect(op, type, count, fields, value1, value2);
}

trMAB* Transfer(tMAB* set, lOperation op, int16_t field, int16_t otherField, tMAB* other) {
  NeedObject(set);
  NeedObject(other);
  return set->Transfer(op, field, otherField, *other);
}

trMAB* LogicOper(lOperation op, tMAB* set, tMAB* other) {
  NeedObject(set);
  if ((op & 3) != opNot) NeedObject(other);
  return set->LogicOper(op, other);
}

DataType FieldFunType(DataType type, FunCalcType fun) {
  switch (fun) {
    case fCount:
    case fDistinct:
      return indLongInt;
    case fAverage:
      return indDouble;
    case fMaximum:
    case fMinimum:
    case fFirst:
      return type;
    case fSumma:
      switch (type) {
        case indBoolean:
        case indChar:
        case indDate:
        case indTime:
        case indShortInt:
        case indByte:
        case indInteger:
        case indWord:
        case indLongInt:
        case indPeriod:
        case indLargeInt:
          return indLongInt;
        case indSingle:
        case indDouble:
          return indDouble;
        case indReal:
        case indComp:
        case indExtended:
          return indExtended;
        default:
          return indNone;
      }
    default:
      return indNone;
  }
}

void FieldFun(tMAB* set, int16_t field, FunCalcType fun, void* buffer) {
  NeedObject(set);
  if (FieldFunType(FieldType(set->Master(), field), fun) == indNone) {
    throw Exception(Format("Неверные параметры: \"FieldFun\", таблица \"%s\", поле %d, функция %d.",
                           GetName(set->Master()).c_str(), static_cast<int>(field),
                           static_cast<int>(fun)));
  }
  set->FieldFun(field, fun, buffer);
}

int32_t ItemNum(TObject* obj) {
  if (auto* set = dynamic_cast<taMAB*>(obj)) return set->ItemNum();
  if (auto* table = dynamic_cast<tTable*>(obj)) return table->tItemNum();
  RaiseLogged("Получение количества записей в выборке: неверный параметр");
}

void MakeEmpty(TObject* obj) {
  if (auto* set = dynamic_cast<tMAB*>(obj)) {
    const int32_t zero = 0;
    set->Select(opAnd, slEqual, 0, &zero, nullptr);
    return;
  }
  if (auto* table = dynamic_cast<TTabSelect1*>(obj)) {
    const int32_t zero = 0;
    table->KeySelect(opAnd, ftEqual, "", &zero);
    return;
  }
  const std::string name = obj != nullptr ? obj->ClassName() : std::string("nil");
  RaiseLogged(Format("Получение пустой выборки. Недопустимый тип объекта - \"%s\".", name.c_str()));
}

}  // namespace mdbapi
