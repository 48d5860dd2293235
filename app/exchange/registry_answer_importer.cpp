#include "app/exchange/registry_answer_importer.h"

#include "app/exchange/answer_common.h"
#include "app/exchange/hotel_answer_importer.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dbui/datasets/mdb_connection.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/import/answer_records.h"
#include "guestdomain/import/import_errors.h"
#include "lib/masks/regex_program.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/compound_keys.h"

namespace {

bool IsNotificationEntityType(const std::string& EntityType) {
  for (const char* known : {"MigCase", "UnregMigCase", "MigCaseEdit", "Form5", "Unknown"})
    if (SameText(EntityType, known)) return true;
  return false;
}

}  // namespace

TMeridDB_Connection* TAnswerImporter_Registry::DB() const {
  auto* connection = As<TMeridDB_Connection>(Connection);
  Contract(connection != nullptr, "TAnswerImporter_Registry: нет соединения с базой данных");
  return connection;
}

int32_t TAnswerImporter_Registry::ImportMode() const {
  return GetProgramSettings(Connection).DefaultImportMode;
}

bool TAnswerImporter_Registry::IsAnswerAccepted() {
  if (IsNotificationEntityType(CurrentFileInfo.EntityType)) return true;
  return ImportMode() == 2 &&
         (SameText(CurrentFileInfo.Prefix, "MigCs") || SameText(CurrentFileInfo.Prefix, "UnregCs"));
}

void TAnswerImporter_Registry::ParseFileName(const std::string& FileName,
                                             TCurrentXMLFileInfo& Info) {
  CheckXMLFileExt(FileName);
  static TRegexProgram pattern(
      "((MigCs|UnregCs|MigCsEdit|Form5)(\\d{14})W(\\d+)W(\\d+)W(-?\\d{1,16})W)", true);
  std::vector<std::string> groups;
  if (!pattern.Match(ExtractFileName(FileName), &groups)) {
    TCurrentXMLFileInfo hotel;
    ParseHotelAnswerFileName(FileName, hotel);
    throw EImportXMLInvalidFileNameData(AlreadyLoadedText(ExtractFileName(FileName)));
  }
  Info.FileName = FileName;
  Info.Prefix = groups[2];
  Info.FileDateTime = AnswerNameDateTime(groups[3]);
  Info.RecordCode = AnswerNameNumber(groups[4]);
  Info.SendNumber = AnswerNameNumber(groups[5]);
  Info.OwnerCode = groups[6];
}

int32_t TAnswerImporter_Registry::AnswerTypeByPrefix() const {
  int32_t id = 0;
  if (!TryGetAnswerTypeIdByPrefix(CurrentFileInfo.Prefix, id))
    throw EImportXMLInvalidFileNameStructure();
  // Registrations and departures of foreign guests are told apart by the
  // name alone in every mode; the other kinds only in the non-standard one.
  if (id == kAnswerTypeMigCase || id == kAnswerTypeUnregMigCase || ImportMode() == 2) return id;
  throw EImportXMLInvalidData(
      Format("Ответ в файле %s сформирован некорректно.", CurrentFileInfo.FileName.c_str()));
}

void TAnswerImporter_Registry::CheckAnswer() {
  TCurrentXMLFileInfo& info = CurrentFileInfo;
  int32_t named = 0;
  if (TryGetAnswerTypeId(info.EntityType, named)) {
    info.AnswerType = named == kAnswerTypeUnknown ? AnswerTypeByPrefix() : named;
    storedAnswerType_ = named;
  } else {
    if (ImportMode() != 2) {
      throw EImportXMLInvalidData(
          Format("Файл %s содержит ответ неизвестного типа.", info.FileName.c_str()));
    }
    info.AnswerType = AnswerTypeByPrefix();
    storedAnswerType_ = info.AnswerType;
  }
  info.DBConst = GetDBConstantsByExportTerritoryType(info.AnswerType);
  CheckAnswerOwner(info, OwnerId);

  const TExportTerritoryDBConst& c = info.DBConst;
  const std::string name = ExtractFileName(info.FileName);
  Owned<TDataSet> registration(
      SelectByFieldValue(DB(), c.ObjectTable, c.ObjectKeyField, tReqValue::Int(info.RecordCode)));
  if (registration->IsEmpty()) {
    throw EImportXMLInvalidFileNameData(
        Format("Файл %s не принят, так как в базе данных отсутствует регистрация с %s = %d.",
               name.c_str(), c.ObjectKeyField.c_str(), info.RecordCode));
  }
  if (info.Result == xmlarSuccess || info.Result == xmlarError) {
    const std::string caseId = TrimSp(registration->FieldByName("ТеррИд")->AsString());
    if (caseId != info.ExternalCaseId) {
      throw EImportXMLInvalidData(
          Format("В файле %s уникальный идентификатор (%s) не соответствует исходному уникальному "
                 "идентификатору (%s).",
                 name.c_str(), caseId.c_str(), info.ExternalCaseId.c_str()));
    }
  }

  bool sent = false;
  Owned<TDataSet> rows(
      SelectByFieldValue(DB(), c.ProtocolTable, c.ObjectKeyField, tReqValue::Int(info.RecordCode)));
  for (rows->First(); !sent && !rows->Eof(); rows->Next()) {
    const int32_t send = rows->FieldByName("КодПроток")->AsInteger();
    sent = CheckByReqStr(DB(), "PROTOCOL",
                         GetSelectStr("КодПроток", slEqual, send) +
                             GetSelectStr("N посылки", slEqual, info.SendNumber) +
                             ExportTimeSelectText(info.FileDateTime));
    if (sent) info.ProtocolCode = rows->FieldByName(c.ProtocolKeyField)->AsInteger();
  }
  if (!sent) {
    throw EImportXMLInvalidFileNameData(
        Format("Файл %s не принят, так как в базе данных отсутствует информация о выгрузке "
               "регистрации с %s = %d и номером посылки = %d.",
               name.c_str(), c.ObjectKeyField.c_str(), info.RecordCode, info.SendNumber));
  }
  if (CheckByReqStr(DB(), c.AnswerTable,
                    GetSelectStr(c.ProtocolKeyField, slEqual, info.ProtocolCode)))
    throw EImportXMLInvalidFileNameData(AlreadyLoadedText(name));
}

Owned<TDataSet> TAnswerImporter_Registry::SelectRegistration(const std::string& RecordCode) const {
  const TExportTerritoryDBConst& c = CurrentFileInfo.DBConst;
  Owned<TDataSet> registration(SelectByFieldValue(DB(), c.ObjectTable, c.ObjectKeyField,
                                                  tReqValue::Int(CurrentFileInfo.RecordCode)));
  if (registration->IsEmpty()) {
    throw EImportXMLInvalidData(
        Format("Получен ответ со значением %s = %s, которое отсутствует в т. \"%s\".",
               c.ObjectKeyField.c_str(), RecordCode.c_str(), c.Caption.c_str()));
  }
  return registration;
}

void TAnswerImporter_Registry::PostAnswered(TDataSet* Registration) {
  Registration->AddAttr(kNoDuplicateControlAttr);
  Registration->Post();
  Registration->Close();
}

void TAnswerImporter_Registry::WriteAnswer(int32_t LoadCode,
                                           const std::vector<std::string>& ErrorMessages) {
  const TCurrentXMLFileInfo& info = CurrentFileInfo;
  const int32_t answer = AddTerAnswRecord(DB(), info.ProtocolCode, LoadCode, storedAnswerType_,
                                          StartTime, info.FileName, info.DBConst);
  for (const std::string& text : ErrorMessages) AddTerrErrRecord(DB(), answer, text, info.DBConst);
  SetRegProtProcessDateTime(DB(), info.ProtocolCode, info.AnswerType, StartTime, LoadCode == 1,
                            info.DBConst);
}

void TAnswerImporter_Registry::ProcessSuccessAnswer(const std::string& NotificationNumber,
                                                    const std::string&,
                                                    const std::string& RecordCode,
                                                    const std::string& UmmsId) {
  const TExportTerritoryDBConst& c = CurrentFileInfo.DBConst;
  const std::string name = ExtractFileName(CurrentFileInfo.FileName);
  const int32_t type = CurrentFileInfo.AnswerType;
  InTransaction(DB(), {c.ProtocolTable, c.ObjectTable, c.AnswerTable}, [&] {
    Owned<TDataSet> registration = SelectRegistration(RecordCode);
    if ((type == kAnswerTypeMigCase || type == kAnswerTypeUnregMigCase) &&
        !NotificationNumber.empty() &&
        NotificationNumber != TrimSp(registration->FieldByName("N уведомл")->AsString())) {
      throw EImportXMLInvalidData(Format(
          "Файл %s не принят. Номер уведомления в ответе не соответствует номеру уведомления в "
          "базе данных для соответствующей регистрации. Это возможно в случае неверной "
          "инсталляции программы. Обратитесь к разработчику!",
          name.c_str()));
    }
    const char* idField = type == kAnswerTypeMigCase || type == kAnswerTypeForm5 ? "КодРегТер"
                          : type == kAnswerTypeUnregMigCase ? "КодУбытТер"
                                                            : nullptr;
    if (idField == nullptr && type != kAnswerTypeMigCaseEdit) {
      throw EImportXMLInvalidData(
          Format("Получен ответ неизвестного типа для записи со значением %s = %s т. \"%s\".",
                 c.ObjectKeyField.c_str(), RecordCode.c_str(), c.Caption.c_str()));
    }
    registration->Edit();
    if (idField == nullptr) {
      registration->FieldByName("ПричинаИзм")->Clear();
    } else {
      TField* field = registration->FieldByName(idField);
      if (static_cast<int64_t>(UmmsId.size()) > field->Size()) {
        throw EImportXMLInvalidData(
            Format("Файл %s не принят. Длина уникального идентификатора дела в ответе превышает "
                   "допустимую.",
                   name.c_str()));
      }
      field->SetAsString(UmmsId);
    }
    PostAnswered(registration.get());
    WriteAnswer(1, {});
  });
}

void TAnswerImporter_Registry::ProcessErrorAnswer(const std::string&, const std::string& RecordCode,
                                                  const std::vector<std::string>& ErrorMessages) {
  const TExportTerritoryDBConst& c = CurrentFileInfo.DBConst;
  InTransaction(DB(), {c.ProtocolTable, c.ObjectTable, c.AnswerTable, c.AnswerErrorTable}, [&] {
    Owned<TDataSet> registration = SelectRegistration(RecordCode);
    // A refused correction is not pending any more either.
    if (CurrentFileInfo.AnswerType == kAnswerTypeMigCaseEdit) {
      registration->Edit();
      registration->FieldByName("ПричинаИзм")->Clear();
      PostAnswered(registration.get());
    }
    WriteAnswer(2, ErrorMessages);
  });
}

void TAnswerImporter_Registry::ProcessErrorFileAnswer(
    const std::vector<std::string>& ErrorMessages) {
  const TExportTerritoryDBConst& c = CurrentFileInfo.DBConst;
  InTransaction(DB(), {c.ProtocolTable, c.AnswerTable, c.AnswerErrorTable},
                [&] { WriteAnswer(2, ErrorMessages); });
}

void TAnswerImporter_Registry::WriteResultsToLog() {
  if (!SuccessList.empty()) {
    Log->Write("Успешная загрузка:");
    Log->TableStart({31, 17, 28}, {"Тип дела", "Код регистрации", "Принимаемый файл"},
                    {" ", " ", "Ww"}, false);
    for (const TImportInfo& done : SuccessList) {
      Log->TableRow(
          {AnswerTypeName(done.AnswerType), done.RecordCode, ExtractFileName(done.FileName)}, true);
    }
    Log->TableEnd();
  }
  if (ErrorList.empty()) return;
  Log->Write("Ошибка загрузки:");
  Log->TableStart({20, 13, 26, 10},
                  {"Тип дела", "Код регистрации", "Принимаемый файл", "Описание\r\nошибки"},
                  {" ", " ", "Ww", " "}, true);
  for (const TImportInfo& failed : ErrorList) {
    Log->TableRow({AnswerTypeName(failed.AnswerType), failed.RecordCode,
                   ExtractFileName(failed.FileName), failed.ErrorText},
                  true);
  }
  Log->TableEnd();
}
