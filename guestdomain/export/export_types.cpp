#include "guestdomain/export/export_types.h"

#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

TExportTerritoryDBConst::TExportTerritoryDBConst(
    std::string Caption, std::string FilePrefix, std::string AnswerTable,
    std::string AnswerErrorTable, std::string ProtocolTable, std::string ObjectTable,
    std::string PreparedTable, std::string ExportErrorTable, std::string ProtocolKeyField,
    std::string AnswerKeyField, std::string PreparedKeyField, std::string ObjectKeyField)
    : Caption(std::move(Caption)),
      FilePrefix(std::move(FilePrefix)),
      AnswerTable(std::move(AnswerTable)),
      AnswerErrorTable(std::move(AnswerErrorTable)),
      ProtocolTable(std::move(ProtocolTable)),
      ObjectTable(std::move(ObjectTable)),
      PreparedTable(std::move(PreparedTable)),
      ExportErrorTable(std::move(ExportErrorTable)),
      ProtocolKeyField(std::move(ProtocolKeyField)),
      AnswerKeyField(std::move(AnswerKeyField)),
      PreparedKeyField(std::move(PreparedKeyField)),
      ObjectKeyField(std::move(ObjectKeyField)) {}

std::vector<TExportTerriroryType> ExportTerritoryTypes;

void RegisterExportTerritoryType(const TExportTerriroryType& Type) {
  ExportTerritoryTypes.push_back(Type);
}

TExportTerritoryDBConst GetDBConstantsByExportTerritoryType(int32_t Id) {
  for (const TExportTerriroryType& type : ExportTerritoryTypes) {
    if (type.Id == Id) return type.DBConst;
  }
  throw EError(Format("GetDBConstantsByExportTerritoryType(%d): Неизвестный тип выгрузки.", Id));
}

const std::vector<std::string> ImportableFileExtensions = {".xml", ".zip", ".7z", ".rar", ".b64"};

const std::vector<std::string> OBJECT_AccObjects = {
    "OBJECT_PERSON",    "OBJECT_EVENT",  "OBJECT_ORGANIZATION", "OBJECT_ADDRESS", "OBJECT_PHONE",
    "OBJECT_TRANSPORT", "OBJECT_WEAPON", "OBJECT_DOCUMENT",     "OBJECT_THING",   "OBJECT_HANDSET"};

const std::vector<std::string> RegistryDocResidenceFieldNames = {
    "НомерДокум", "Серия",     "ДатаВыдачи", "Срок",      "СрокДейств",
    "Категория",  "Кратность", "КодЦелиВиз", "ИдентВизы", "КодОргФМС",
    "КемВыдан",   "ДатаРеш",   "НомерРеш",   "ДействС",   "ВидДокум"};
