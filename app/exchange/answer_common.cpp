#include "app/exchange/answer_common.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "guestdomain/import/import_errors.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/request_text.h"

namespace {

int32_t LastIndex() { return static_cast<int32_t>(AnswerTypes().size()) - 1; }

}  // namespace

const std::vector<TAnswerTypeRec>& AnswerTypes() {
  // A fixed order ("Unknown" before "Form5"): look-ups take the first match.
  static const std::vector<TAnswerTypeRec> types = {
      {kAnswerTypeHotel, "Hotel", "<<hotel>>", "hotel"},
      {kAnswerTypeMigCase, "MigCase", "Регистрация ИГ", "MigCs"},
      {kAnswerTypeUnregMigCase, "UnregMigCase", "Убытие ИГ", "UnregCs"},
      {kAnswerTypeMigCaseEdit, "MigCaseEdit", "Редактирование регистрации ИГ", "MigCsEdit"},
      {kAnswerTypeUnknown, "Unknown", "Неизвестно", "<<unknown>>"},
      {kAnswerTypeForm5, "Form5", "Регистрация гр. РФ по м/п", "Form5"},
  };
  return types;
}

namespace {

// Lookup raises EError when nothing matches.
template <class Lookup>
bool TryLookUp(Lookup lookup, const std::string& Key, int32_t& Id) {
  try {
    Id = lookup(AnswerTypes(), LastIndex(), Key);
    return true;
  } catch (const EError&) {
    return false;
  }
}

}  // namespace

bool TryGetAnswerTypeId(const std::string& EntityType, int32_t& Id) {
  return TryLookUp(&Answer_GetId, EntityType, Id);
}

bool TryGetAnswerTypeIdByPrefix(const std::string& Prefix, int32_t& Id) {
  return TryLookUp(&Answer_GetIdByXMLPrefix, Prefix, Id);
}

std::string AnswerTypeName(int32_t Id) {
  return Answer_GetRussianName(AnswerTypes(), LastIndex(), Id);
}

tSDateTime AnswerNameDateTime(const std::string& Text) {
  try {
    return ParseDateTimeStringE(Text);
  } catch (const EInvalidDate&) {
    throw EImportXMLInvalidFileNameStructure();
  }
}

int32_t AnswerNameNumber(const std::string& Text) {
  int64_t value = 0;
  if (!TryStrToInt64(Text, value) || value > INT32_MAX) throw EImportXMLInvalidFileNameStructure();
  return static_cast<int32_t>(value);
}

void CheckAnswerOwner(const TCurrentXMLFileInfo& Info, const std::string& OwnerId) {
  if (!AreOwnerCodesDifferent(Info.OwnerCode, OwnerId)) return;
  throw EImportXMLInvalidFileNameData(
      Format("Файл %s не принят, так как он предназначен для другой организации.",
             ExtractFileName(Info.FileName).c_str()));
}

std::string AlreadyLoadedText(const std::string& FileName) {
  return Format(
      "Файл %s не принят, так как в базе данных уже есть информация о загрузке в МВД данных, "
      "указанных в ответе.",
      FileName.c_str());
}

std::string ExportTimeSelectText(const tSDateTime& ExportTime) {
  return GetSelectStrByDate("ДатаВыгруз", slEqual, ExportTime.Date) +
         GetSelectStrByTimeOfDay("ВремяВыгр", slEqual, STimeToDateTime(ExportTime.Time));
}
