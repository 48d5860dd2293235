// The program's two answer importers over the guest domain's answer import:
// the hotel's own registration and the notifications about registrations,
// with real answer files in the mail folder of a fresh start directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/common/registrations.h"
#include "app/exchange/answer_common.h"
#include "app/exchange/answer_importer_class.h"
#include "app/exchange/hotel_answer_importer.h"
#include "app/exchange/registry_answer_importer.h"
#include "guestdomain/import/import_errors.h"
#include "tests/app/exchange/answer_import_fixture.h"

namespace {

using answertest::Answer;
using answertest::Error;
using answertest::kOwner;
using answertest::kStamp;
using answertest::Success;

std::string HotelName(const std::string& owner = kOwner) {
  return std::string("hotel") + kStamp + "W" + owner + "W.xml";
}
std::string CaseName(const char* prefix, int32_t key, int32_t send,
                     const std::string& owner = kOwner) {
  return std::string(prefix) + kStamp + "W" + std::to_string(key) + "W" + std::to_string(send) +
         "W" + owner + "W.xml";
}

// ---------------------------------------------------------------- the class

TEST(AnswerImporterClass, HotelUntilTheCompanyIdIsStoredAndAnEarlierChoiceStays) {
  TempDir root;
  EngineConnection db(root.path(), answertest::DescribeTables, "ST1", kFeatureKeyWithId);
  TImportAnswersData data{db.Connection(), nullptr};
  TComEvent event{};
  event.Data = &data;
  ASSERT_NE(FindEventSlot(kAnswerImporterClassSlot), nullptr) << "installed at start";
  hnd_GetAnswerImporterClass(event);
  EXPECT_EQ(data.ImporterClass, &CreateAnswerImporter<TAnswerImporter_Hotel>);
  WriteStringSettingToDB(db.Connection(), kCompanyIdSettingKey, "4711");
  data.ImporterClass = nullptr;
  hnd_GetAnswerImporterClass(event);
  EXPECT_EQ(data.ImporterClass, &CreateAnswerImporter<TAnswerImporter_Registry>);
  data.ImporterClass = &CreateAnswerImporter<TAnswerImporter_Hotel>;
  hnd_GetAnswerImporterClass(event);
  EXPECT_EQ(data.ImporterClass, &CreateAnswerImporter<TAnswerImporter_Hotel>);
}

TEST(AnswerTypes, LookUpsIgnoreCaseAndTakeTheFirstRow) {
  int32_t id = 0;
  EXPECT_TRUE(TryGetAnswerTypeId("migcaseedit", id));
  EXPECT_EQ(id, 5);
  EXPECT_TRUE(TryGetAnswerTypeIdByPrefix("FORM5", id));
  EXPECT_EQ(id, 6);
  EXPECT_FALSE(TryGetAnswerTypeId("", id));
  EXPECT_FALSE(TryGetAnswerTypeIdByPrefix("Hotelx", id));
  EXPECT_EQ(AnswerTypeName(4), "Неизвестно");
  EXPECT_EQ(AnswerTypeName(7), "");
}

// ---------------------------------------------------------------- hotel

class HotelAnswers : public answertest::AnswerImportTest {};

// The hotel's answer stores the company id; a second answer that comes
// after that goes to the notifications' importer, which refuses it.
TEST_F(HotelAnswers, SuccessStoresTheCompanyIdAndALaterHotelAnswerIsRefused) {
  const int32_t send = AddSend(1, 1);
  Mail(HotelName(), Answer("Hotel", Success("H-1", " 4711 ")));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Saved(HotelName()));
  EXPECT_TRUE(ReadCompanyId(C()));
  EXPECT_EQ(ReadStringSettingFromDB(C(), kCompanyIdSettingKey), "4711");
  EXPECT_EQ(Column("ANS_COMP", "КодПроток"), std::vector<std::string>{std::to_string(send)});
  EXPECT_EQ(Column("ANS_COMP", "КодЗагруз"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("ANS_COMP", "ИмяФайла"), std::vector<std::string>{HotelName()});
  EXPECT_NE(Column("ANS_COMP", "ДатаПрием")[0], "");
  EXPECT_NE(Log().find("Регистрация в ППО \"Территория\" выполнена успешно!"), std::string::npos);

  const std::string again = std::string("HOTEL") + kStamp + "W" + kOwner + "W.xml";
  Mail(again, Answer("Hotel", Success("H-1", "9999")));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Refused(again));
  EXPECT_NE(Log().find("Файл " + again +
                       " не принят, так как в базе данных уже есть информация о загрузке в МВД "
                       "данных, указанных в ответе."),
            std::string::npos);
  EXPECT_EQ(ReadStringSettingFromDB(C(), kCompanyIdSettingKey), "4711");
  EXPECT_EQ(Column("ANS_COMP", "КодЗагруз").size(), 1u);
}

// An error answer is recorded as rejected and its texts go to the
// protocol; a 7-character owner code matches the owner id's end.
TEST_F(HotelAnswers, ErrorIsRecordedRejectedWithoutACompanyId) {
  const int32_t send = AddSend(1, 1);
  Mail(HotelName("7701234"), Answer("Unknown", Error("", {"Нет ИНН", "Нет ОГРН"})));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Saved(HotelName("7701234")));
  EXPECT_FALSE(ReadCompanyId(C()));
  EXPECT_EQ(Column("ANS_COMP", "КодПроток"), std::vector<std::string>{std::to_string(send)});
  EXPECT_EQ(Column("ANS_COMP", "КодЗагруз"), std::vector<std::string>{"2"});
  EXPECT_NE(Log().find("Ошибка регистрации гостиницы в ППО \"Территория\"!\r\nНет ИНН;\r\nНет "
                       "ОГРН\r\n"),
            std::string::npos);
}

// Each refused file lands in the error folder with its message; nothing is
// written.
TEST_F(HotelAnswers, RefusalsAndTheirMessages) {
  AddSend(1, 1);
  Mail(HotelName("7701235"), Answer("Hotel", Success("H-1", "1")));
  Mail(std::string("hotel20260315093001W") + kOwner + "W.xml",
       Answer("Hotel", Success("H-1", "1")));
  Mail(std::string("hotel20261315093000W") + kOwner + "W.xml",
       Answer("Hotel", Success("H-1", "1")));
  Mail("hotel.xml", Answer("Hotel", Success("H-1", "1")));
  Mail(std::string("hotel") + kStamp + "W" + kOwner + "W1.xml",
       std::string("<?xml version=\"1.0\"?><response><entityType>Hotel</entityType><succ"));
  RunImportAnswers(C(), nullptr);
  const std::string log = Log();
  for (const std::string& line : {
           "Файл " + HotelName("7701235") +
               " не принят, так как он предназначен для другой организации.",
           "Файл hotel20260315093001W" + std::string(kOwner) +
               "W.xml не принят, так как в базе данных отсутствует информация о выгрузке "
               "запроса на регистрацию, указанного в ответе.",
           "Неправильный формат имени принимаемого файла \"hotel20261315093000W" +
               std::string(kOwner) + "W.xml\".",
           std::string("Неправильный формат имени принимаемого файла \"hotel.xml\"."),
           "Ошибка чтения принимаемого файла \"hotel" + std::string(kStamp) + "W" + kOwner +
               "W1.xml\".",
       })
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_TRUE(Column("ANS_COMP", "КодПроток").empty());
  EXPECT_FALSE(ReadCompanyId(C()));
  EXPECT_TRUE(Refused("hotel.xml"));
}

// Answers whose names the program cannot reach (another code page, a
// character that 1251 lacks) are reported by their safe form and refused.
TEST_F(HotelAnswers, FilesWithForeignNamesAreReportedAndRefused) {
  Mail("hotel\xC5\x91.xml", Answer("Hotel", Success("H-1", "1")));
  Mail("\x88\xA2.xml", Answer("Hotel", Success("H-1", "1")));
  RunImportAnswers(C(), nullptr);
  const std::string log = Log();
  EXPECT_EQ(log.find("Нет данных для импорта."), std::string::npos) << log;
  for (const char* safe : {"hotel%C5%91.xml", "%88%A2.xml"}) {
    EXPECT_NE(
        log.find(std::string("Файл \"") + safe + "\" не принят: его имя не в кодировке UTF-8"),
        std::string::npos)
        << log;
    EXPECT_TRUE(Refused(safe)) << safe;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "MAIL/\x88\xA2.xml"));
}

// A second answer to the same hotel send is refused with the full path in
// its message, and the first one's row stays.
TEST_F(HotelAnswers, SecondAnswerToTheSameSendIsRefused) {
  const int32_t send = AddSend(1, 1);
  Add("ANS_COMP", "КодОтвКомп", {{"КодПроток", send}, {"КодЗагруз", 2}});
  Mail(HotelName(), Answer("Hotel", Success("H-1", "1")));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Refused(HotelName()));
  EXPECT_NE(Log().find("Файл " + (dir_ / ("TEMP/IMP_TEMP/" + HotelName())) +
                       " не принят, так как в базе"),
            std::string::npos);
  EXPECT_EQ(Column("ANS_COMP", "КодЗагруз"), std::vector<std::string>{"2"});
  EXPECT_FALSE(ReadCompanyId(C()));
}

// ---------------------------------------------------------------- notifications

// A registration of each kind with its send: the foreign guest's (key
// `foreign`) with three sends of its own protocol rows (registration 1,
// departure 2, correction 3), the Russian citizen's (`russian`) with send 4.
class NotificationAnswers : public answertest::AnswerImportTest {
 protected:
  void SetUp() override {
    AnswerImportTest::SetUp();
    WriteStringSettingToDB(C(), kCompanyIdSettingKey, "4711");
    foreign = Add("REGISTRY", "КодРегистр",
                  {{"ТеррИд", "CASE-1"}, {"N уведомл", "N-1"}, {"ПричинаИзм", "Опечатка"}});
    russian = Add("REG_RF", "КодРегРФ", {{"ТеррИд", "CASE-2"}});
    for (int32_t type : {2, 3, 5}) {
      const int32_t number = type == 2 ? 1 : type == 3 ? 2 : 3;
      row[number] = Add("REG_PROT", "КодЗаписи",
                        {{"КодПроток", AddSend(type, number)}, {"КодРегистр", foreign}});
    }
    row[4] = Add("REGPR_RF", "КодЗаписРФ", {{"КодПроток", AddSend(6, 4)}, {"КодРегРФ", russian}});
  }
  std::string Reg(const char* field) { return Field("REGISTRY", "КодРегистр", foreign, field); }

  int32_t foreign = 0;
  int32_t russian = 0;
  int32_t row[5] = {};
};

// Every kind of success in one run: the registration gets its id (or its
// correction reason cleared), the protocol row its processing time, the
// answer table its row with the entity type's id; the log lists them.
TEST_F(NotificationAnswers, SuccessesWriteTheRegistrationTheProtocolRowAndTheAnswer) {
  Mail(CaseName("MigCs", foreign, 1), Answer("MigCase", Success("CASE-1", "R-1", "N-1")));
  Mail(CaseName("UnregCs", foreign, 2), Answer("UnregMigCase", Success("CASE-1", "U-1")));
  Mail(CaseName("MigCsEdit", foreign, 3), Answer("MigCaseEdit", Success("CASE-1", "E-1")));
  Mail(CaseName("form5", russian, 4), Answer("Form5", Success("CASE-2", "F-1")));
  RunImportAnswers(C(), nullptr);
  for (const std::string& name : {CaseName("MigCs", foreign, 1), CaseName("UnregCs", foreign, 2),
                                  CaseName("MigCsEdit", foreign, 3), CaseName("form5", russian, 4)})
    EXPECT_TRUE(Saved(name)) << name << "\n" << Log();
  EXPECT_EQ(Reg("КодРегТер"), "R-1");
  EXPECT_EQ(Reg("КодУбытТер"), "U-1");
  EXPECT_EQ(Reg("ПричинаИзм"), "");
  EXPECT_EQ(Field("REG_RF", "КодРегРФ", russian, "КодРегТер"), "F-1");
  for (int number = 1; number <= 3; ++number) {
    EXPECT_NE(Field("REG_PROT", "КодЗаписи", row[number], "ДатаОбраб"), "") << number;
    EXPECT_EQ(Field("TER_ANSW", "КодЗаписи", row[number], "КодЗагруз"), "1") << number;
  }
  EXPECT_EQ(Field("TER_ANSW", "КодЗаписи", row[1], "ТипОтвета"), "2");
  EXPECT_EQ(Field("TER_ANSW", "КодЗаписи", row[2], "ТипОтвета"), "3");
  EXPECT_EQ(Field("TER_ANSW", "КодЗаписи", row[3], "ТипОтвета"), "5");
  EXPECT_EQ(Field("TER_ANSW", "КодЗаписи", row[1], "ИмяФайла"), CaseName("MigCs", foreign, 1));
  EXPECT_NE(Field("REGPR_RF", "КодЗаписРФ", row[4], "ДатаОбраб"), "");
  EXPECT_EQ(Field("ANSW_RF", "КодЗаписРФ", row[4], "ТипОтвета"), "6");
  const std::string log = Log();
  EXPECT_NE(log.find("Успешная загрузка:"), std::string::npos);
  EXPECT_NE(log.find("| Регистрация гр. РФ по м/п     | " + std::to_string(russian)),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Ошибка загрузки:"), std::string::npos);
}

// An error answer of a correction still clears the reason; its texts are
// kept in order under its answer row. An error that returns the file
// leaves the registration alone.
TEST_F(NotificationAnswers, ErrorsWriteTheirTextsAndACorrectionIsNoLongerPending) {
  Mail(CaseName("MigCsEdit", foreign, 3),
       Answer("MigCaseEdit", Error("CASE-1", {"Нет визы", "Нет адреса"})));
  Mail(CaseName("Form5", russian, 4), Answer("Form5", Error("", {"Файл не читается"}, true)));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Saved(CaseName("MigCsEdit", foreign, 3))) << Log();
  EXPECT_TRUE(Saved(CaseName("Form5", russian, 4))) << Log();
  EXPECT_EQ(Reg("ПричинаИзм"), "");
  EXPECT_EQ(Reg("КодРегТер"), "");
  EXPECT_EQ(Field("TER_ANSW", "КодЗаписи", row[3], "КодЗагруз"), "2");
  const std::string answer = Field("TER_ANSW", "КодЗаписи", row[3], "КодОтвИГ");
  EXPECT_EQ(Column("T_ERR_IG", "Text"), (std::vector<std::string>{"Нет визы", "Нет адреса"}));
  EXPECT_EQ(Column("T_ERR_IG", "КодОтвИГ"), (std::vector<std::string>{answer, answer}));
  EXPECT_EQ(Field("REG_PROT", "КодЗаписи", row[3], "ДатаОбраб").empty(), false);
  EXPECT_EQ(Field("ANSW_RF", "КодЗаписРФ", row[4], "КодЗагруз"), "2");
  EXPECT_EQ(Column("T_ERR_RF", "Text"), std::vector<std::string>{"Файл не читается"});
  EXPECT_EQ(Field("REG_RF", "КодРегРФ", russian, "КодРегТер"), "");
  const std::string log = Log();
  EXPECT_NE(log.find("Ошибка загрузки:"), std::string::npos);
  EXPECT_NE(log.find("Нет визы;"), std::string::npos) << log;
}

// Refusals, each with its protocol text; nothing of theirs is written, and
// a refusal found inside the transaction rolls the registration back.
TEST_F(NotificationAnswers, RefusalsLeaveTheDatabaseAsItWas) {
  const std::string path = dir_ / "TEMP/IMP_TEMP/";
  // A registration whose protocol row names a send that is gone.
  const int32_t orphan = Add("REGISTRY", "КодРегистр", {{"ТеррИд", "CASE-3"}});
  Add("REG_PROT", "КодЗаписи", {{"КодПроток", 999}, {"КодРегистр", orphan}});
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {CaseName("MigCs", foreign, 1, "1234567"), Answer("MigCase", Success("CASE-1", "R")),
       "Файл " + CaseName("MigCs", foreign, 1, "1234567") +
           " не принят, так как он предназначен для другой организации."},
      {CaseName("MigCs", 999, 1), Answer("MigCase", Success("CASE-1", "R")),
       "Файл " + CaseName("MigCs", 999, 1) +
           " не принят, так как в базе данных отсутствует регистрация с КодРегистр = 999."},
      {CaseName("UnregCs", foreign, 2), Answer("UnregMigCase", Success("CASE-9", "R")),
       "В файле " + CaseName("UnregCs", foreign, 2) +
           " уникальный идентификатор (CASE-1) не соответствует исходному уникальному "
           "идентификатору (CASE-9)."},
      {CaseName("MigCs", foreign, 7), Answer("MigCase", Success("CASE-1", "R")),
       "Файл " + CaseName("MigCs", foreign, 7) +
           " не принят, так как в базе данных отсутствует информация о выгрузке регистрации с "
           "КодРегистр = " +
           std::to_string(foreign) + " и номером посылки = 7."},
      {CaseName("MigCs", orphan, 8), Answer("MigCase", Success("CASE-3", "R")),
       "Файл " + CaseName("MigCs", orphan, 8) +
           " не принят, так как в базе данных отсутствует информация о выгрузке регистрации с "
           "КодРегистр = " +
           std::to_string(orphan) + " и номером посылки = 8."},
      {CaseName("MigCs", foreign, 1), Answer("MigCase", Success("CASE-1", "R", "N-2")),
       "Файл " + CaseName("MigCs", foreign, 1) +
           " не принят. Номер уведомления в ответе не соответствует номеру уведомления в базе "
           "данных для соответствующей регистрации."},
      {CaseName("Form5", russian, 4), Answer("Form5", Success("CASE-2", std::string(37, '7'))),
       "Файл " + CaseName("Form5", russian, 4) +
           " не принят. Длина уникального идентификатора дела в ответе превышает допустимую."},
      {CaseName("Form5", russian, 5), Answer("Unknown", Success("CASE-2", "R")),
       "Ответ в файле " + path + CaseName("Form5", russian, 5) + " сформирован некорректно."},
      {std::string("MigCs") + kStamp + "W1W1W.xml", Answer("MigCase", Success("CASE-1", "R")),
       std::string("Неправильный формат имени принимаемого файла \"MigCs") + kStamp +
           "W1W1W.xml\"."},
      {std::string("MigCs") + kStamp + "W99999999999W1W" + kOwner + "W.xml",
       Answer("MigCase", Success("CASE-1", "R")),
       std::string("Неправильный формат имени принимаемого файла \"MigCs") + kStamp +
           "W99999999999W1W" + kOwner + "W.xml\"."},
      {CaseName("MigCs", foreign, 1).substr(0, 25) + ".xml", "<response/>",
       "Неправильный формат имени принимаемого файла \"" +
           CaseName("MigCs", foreign, 1).substr(0, 25) + ".xml\"."},
  };
  for (const Case& c : cases) Mail(c.name, c.text);
  const std::string unknown = CaseName("MigCsEdit", foreign, 3);
  Mail(unknown, Answer("Registry", Success("CASE-1", "R")));
  RunImportAnswers(C(), nullptr);
  const std::string log = Log();
  for (const Case& c : cases) {
    EXPECT_TRUE(Refused(c.name)) << c.name;
    EXPECT_NE(log.find(c.message), std::string::npos) << c.message << "\n" << log;
  }
  // An entity type nobody knows is not this importer's answer: refused
  // without a message.
  EXPECT_TRUE(Refused(unknown));
  EXPECT_EQ(log.find(unknown), std::string::npos);
  EXPECT_EQ(Reg("КодРегТер"), "");
  EXPECT_EQ(Reg("КодУбытТер"), "");
  EXPECT_EQ(Reg("ПричинаИзм"), "Опечатка");
  EXPECT_EQ(Field("REG_RF", "КодРегРФ", russian, "КодРегТер"), "");
  EXPECT_TRUE(Column("TER_ANSW", "КодЗаписи").empty());
  EXPECT_TRUE(Column("ANSW_RF", "КодЗаписРФ").empty());
  EXPECT_EQ(Column("REG_PROT", "ДатаОбраб"), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(Field("REGISTRY", "КодРегистр", orphan, "КодРегТер"), "");
}

// A second answer to a protocol row that has one is refused; the first
// one's rows stay.
TEST_F(NotificationAnswers, SecondAnswerToTheSameRowIsRefused) {
  Mail(CaseName("MigCs", foreign, 1), Answer("MigCase", Success("CASE-1", "R-1")));
  RunImportAnswers(C(), nullptr);
  const std::string again = CaseName("MIGCS", foreign, 1);
  Mail(again, Answer("MigCase", Error("CASE-1", {"Повтор"})));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Refused(again));
  EXPECT_NE(Log().find("Файл " + again + " не принят, так как в базе данных уже есть"),
            std::string::npos);
  EXPECT_EQ(Column("TER_ANSW", "КодЗагруз"), std::vector<std::string>{"1"});
  EXPECT_TRUE(Column("T_ERR_IG", "Text").empty());
  EXPECT_EQ(Reg("КодРегТер"), "R-1");
}

// In import mode 2 the file's prefix names the kind where the answer does
// not: "Unknown" with "Form5", and an answer without an entity type for a
// departure. The answer row keeps the entity type's id where there is one.
TEST_F(NotificationAnswers, ModeTwoTakesTheKindFromTheName) {
  WriteStringSettingToDB(C(), kDefaultImportModeKey, "2");
  Mail(CaseName("Form5", russian, 4), Answer("Unknown", Success("CASE-2", "F-1")));
  Mail(CaseName("UnregCs", foreign, 2), Answer("", Success("CASE-1", "U-1")));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Saved(CaseName("Form5", russian, 4))) << Log();
  EXPECT_TRUE(Saved(CaseName("UnregCs", foreign, 2))) << Log();
  EXPECT_EQ(Field("REG_RF", "КодРегРФ", russian, "КодРегТер"), "F-1");
  EXPECT_EQ(Field("ANSW_RF", "КодЗаписРФ", row[4], "ТипОтвета"), "4");
  EXPECT_EQ(Reg("КодУбытТер"), "U-1");
  EXPECT_EQ(Field("TER_ANSW", "КодЗаписи", row[2], "ТипОтвета"), "3");
}

// Answer files are outside bytes: every cut of a good answer or of its
// name, and every fifth byte of it overwritten, ends in one of the folders
// without a crash, and no damaged file writes anything.
TEST_F(NotificationAnswers, TruncatedAndCorruptedAnswersAreRefused) {
  const std::string good = Answer("MigCase", Success("CASE-1", "R-1", "N-1"));
  int n = 0;
  std::vector<std::string> names;
  const auto mail = [&](const std::string& text) {
    // A send number of its own, so a damaged answer that still parses is
    // refused before it writes.
    names.push_back(CaseName("MigCs", foreign, 100 + n++));
    Mail(names.back(), text);
  };
  for (size_t cut = 0; cut < good.size(); cut += 3) mail(good.substr(0, cut));
  for (size_t at = 0; at < good.size(); at += 5) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x5A);
    mail(bad);
  }
  mail(std::string(5000, '<'));
  // Every cut of a good name (before its ".xml") is a name of the wrong form.
  const std::string stem = CaseName("MigCs", foreign, 1);
  for (size_t cut = 1; cut + 4 < stem.size(); cut += 2) {
    names.push_back(stem.substr(0, cut) + ".xml");
    Mail(names.back(), good);
  }
  RunImportAnswers(C(), nullptr);
  for (const std::string& name : names) EXPECT_TRUE(Refused(name) || Saved(name)) << name;
  EXPECT_TRUE(Column("TER_ANSW", "КодЗаписи").empty());
  EXPECT_EQ(Reg("КодРегТер"), "");
}

}  // namespace

namespace {

// A failure after the first rows of an answer are written (a text the
// error table already holds) rolls them all back, the registration too.
TEST_F(NotificationAnswers, AFailureHalfwayRollsTheAnswerBack) {
  Mail(CaseName("MigCsEdit", foreign, 3),
       Answer("MigCaseEdit", Error("CASE-1", {"Нет визы", "Нет визы"})));
  RunImportAnswers(C(), nullptr);
  EXPECT_TRUE(Refused(CaseName("MigCsEdit", foreign, 3))) << Log();
  EXPECT_EQ(Reg("ПричинаИзм"), "Опечатка");
  EXPECT_TRUE(Column("TER_ANSW", "КодЗаписи").empty());
  EXPECT_TRUE(Column("T_ERR_IG", "Text").empty());
  EXPECT_EQ(Field("REG_PROT", "КодЗаписи", row[3], "ДатаОбраб"), "");
}

}  // namespace
