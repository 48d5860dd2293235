#include "app/exchange/hotel_answer_importer.h"

#include "app/exchange/answer_common.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/export/export_territory.h"
#include "guestdomain/import/import_errors.h"
#include "lib/masks/regex_program.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

constexpr char kAnswersTable[] = "ANS_COMP";
constexpr char kProtocolKey[] = "КодПроток";

}  // namespace

void ParseHotelAnswerFileName(const std::string& FileName, TCurrentXMLFileInfo& Info) {
  CheckXMLFileExt(FileName);
  static TRegexProgram pattern("((hotel)(\\d{14})W(-?\\d{1,16})W)", true);
  std::vector<std::string> groups;
  if (!pattern.Match(ExtractFileName(FileName), &groups))
    throw EImportXMLInvalidFileNameStructure();
  Info.FileName = FileName;
  Info.Prefix = groups[2];
  Info.FileDateTime = AnswerNameDateTime(groups[3]);
  Info.OwnerCode = groups[4];
}

void AddAnsCompRecord(TCustomConnection* Connection, int32_t ProtocolKey, int32_t LoadCode,
                      const std::string& FileName, TDateTime Received) {
  Owned<TDataSet> row(OpenTable(Connection, kAnswersTable));
  row->Append();
  row->FieldByName(kProtocolKey)->SetAsInteger(ProtocolKey);
  row->FieldByName("КодЗагруз")->SetAsInteger(LoadCode);
  row->FieldByName("ДатаПрием")->SetAsDateTime(DatePartOf(Received));
  row->FieldByName("ВремПрием")->SetAsDateTime(TimePartOf(Received));
  row->FieldByName("ИмяФайла")->SetAsString(ExtractFileName(FileName));
  row->Post();
}

TCustomConnection* TAnswerImporter_Hotel::DB() const {
  auto* connection = As<TCustomConnection>(Connection);
  Contract(connection != nullptr, "TAnswerImporter_Hotel: нет соединения с базой данных");
  return connection;
}

bool TAnswerImporter_Hotel::IsAnswerAccepted() {
  return SameText(CurrentFileInfo.EntityType, "Hotel") ||
         SameText(CurrentFileInfo.EntityType, "Unknown");
}

void TAnswerImporter_Hotel::ParseFileName(const std::string& FileName, TCurrentXMLFileInfo& Info) {
  ParseHotelAnswerFileName(FileName, Info);
}

void TAnswerImporter_Hotel::CheckAnswer() {
  TCurrentXMLFileInfo& info = CurrentFileInfo;
  CheckAnswerOwner(info, OwnerId);
  const std::string name = ExtractFileName(info.FileName);
  Owned<TDataSet> send(SelectByReqStr(DB(), "PROTOCOL", ExportTimeSelectText(info.FileDateTime)));
  if (send->IsEmpty()) {
    throw EImportXMLInvalidFileNameData(
        Format("Файл %s не принят, так как в базе данных отсутствует информация о выгрузке "
               "запроса на регистрацию, указанного в ответе.",
               name.c_str()));
  }
  info.ProtocolCode = send->FieldByName(kProtocolKey)->AsInteger();
  info.AnswerType = kAnswerTypeHotel;
  if (CheckByReqStr(DB(), kAnswersTable, GetSelectStr(kProtocolKey, slEqual, info.ProtocolCode)))
    throw EImportXMLInvalidFileNameData(AlreadyLoadedText(info.FileName));
}

void TAnswerImporter_Hotel::ProcessSuccessAnswer(const std::string&, const std::string&,
                                                 const std::string&, const std::string& UmmsId) {
  InTransaction(DB(), {kAnswersTable, "SETTINGS"}, [&] {
    AddAnsCompRecord(DB(), CurrentFileInfo.ProtocolCode, 1, CurrentFileInfo.FileName, StartTime);
    WriteStringSettingToDB(DB(), kCompanyIdSettingKey, TrimSp(UmmsId));
  });
}

void TAnswerImporter_Hotel::ProcessErrorAnswer(const std::string&, const std::string&,
                                               const std::vector<std::string>& ErrorMessages) {
  ProcessErrorFileAnswer(ErrorMessages);
}

void TAnswerImporter_Hotel::ProcessErrorFileAnswer(const std::vector<std::string>&) {
  AddAnsCompRecord(DB(), CurrentFileInfo.ProtocolCode, 2, CurrentFileInfo.FileName, StartTime);
}

void TAnswerImporter_Hotel::WriteResultsToLog() {
  if (!SuccessList.empty()) Log->Write("Регистрация в ППО \"Территория\" выполнена успешно!");
  if (ErrorList.empty()) return;
  Log->Write("Ошибка регистрации гостиницы в ППО \"Территория\"!");
  for (const TImportInfo& failed : ErrorList) Log->Write(failed.ErrorText);
}
