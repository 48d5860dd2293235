#include "dblayer/records/usr_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/sys/resources.h"
#include "core/text/hex.h"
#include "dblayer/records/operation_password.h"
#include "descriptions/common_db_utils.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/error_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/project_id_answer.h"
#include "tests/support/temp_dir.h"

namespace {

using dbtest::AddSchemaField;
using dbtest::AddTable;
using dbtest::EngineDb;
using dbtest::Use;

// What the users schema lacks or breaks.
enum class Flaw {
  Whole,
  UsersKeyNotLong,
  NoDirectory,
  LoginNotPlainKey,
  NoStations,
  KeyNamedResponsible
};

// DEPTS: КодОтдел (code of 4 levels, main), СетевАдрес (word, unique),
//   НАЗВАНИЕ (sense). USERS: "Ответств." as "ЛичныйКод" (main), КодОтдел,
//   Логин (plain key), КОДПОЛЬЗ (the user's code). STATIONS: КодСтанции
//   (main), КодОтдел, ИмяСтанции (plain key). SEANS: КодСеанса, КодОтдел.
TSchemaDef* MakeUsersSchema(const std::string& folder, Flaw variant) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  auto* dept = static_cast<TpSchemaSpecField*>(
      AddSchemaField(d, new TpSchemaSpecField(d), "КодОтдел", "", indCode, 4));
  dept->PutCharacteristic(1);
  tpSchemaField* addr = AddSchemaField(d, new tpSchemaField(d), kNetAddrName, "", indWord, 5);
  tpSchemaField* title = AddSchemaField(d, new tpSchemaField(d), "НАЗВАНИЕ", "", indASCII, 20);
  tpSchemaField* resp =
      AddSchemaField(d, new tpSchemaField(d), "Ответств.", "",
                     variant == Flaw::UsersKeyNotLong ? indInteger : indLongInt, 11);
  tpSchemaField* login = AddSchemaField(d, new tpSchemaField(d), "Логин", "", indASCII, 20);
  auto* userCode = static_cast<TpSchemaSpecField*>(
      AddSchemaField(d, new TpSchemaSpecField(d), "КОДПОЛЬЗ", "", indCode, 4));
  userCode->PutCharacteristic(1);
  tpSchemaField* station =
      AddSchemaField(d, new tpSchemaField(d), "КодСтанции", "", indLongInt, 11);
  tpSchemaField* stationName =
      AddSchemaField(d, new tpSchemaField(d), "ИмяСтанции", "", indASCII, 12);
  tpSchemaField* session = AddSchemaField(d, new tpSchemaField(d), "КодСеанса", "", indLongInt, 11);

  std::vector<TSubSchema*> tables;
  if (variant != Flaw::NoDirectory) {
    TSubSchema* depts = AddTable(d, "DEPTS", "", kSubKindEngine);
    Use(depts, dept, kSfMain | kSfUnique);
    Use(depts, addr, kSfKey | kSfUnique);
    Use(depts, title, kSfData | kSfIsMean);
    tables.push_back(depts);
  }
  TSubSchema* users = AddTable(d, kUsersTable, "", kSubKindEngine);
  Use(users, resp, kSfMain | kSfUnique, variant == Flaw::KeyNamedResponsible ? "" : "ЛичныйКод");
  Use(users, dept, kSfKey);
  Use(users, login, variant == Flaw::LoginNotPlainKey ? kSfKey | kSfUnique : kSfKey);
  Use(users, userCode, kSfData);
  tables.push_back(users);
  if (variant != Flaw::NoStations) {
    TSubSchema* stations = AddTable(d, kStationsTable, "", kSubKindEngine);
    Use(stations, station, kSfMain | kSfUnique);
    Use(stations, dept, kSfKey);
    Use(stations, stationName, kSfKey);
    tables.push_back(stations);
  }
  TSubSchema* sessions = AddTable(d, kSessionsTable, "", kSubKindEngine);
  Use(sessions, session, kSfMain | kSfUnique);
  Use(sessions, dept, kSfKey);
  tables.push_back(sessions);
  for (TSubSchema* t : tables) t->PutModeOpen(7);
  return d;
}

TSchemaDef* MakeWholeUsersSchema(const std::string& folder) {
  return MakeUsersSchema(folder, Flaw::Whole);
}

TEST(UsersTechnology, NeededOnlyWhenEveryTableAndKeyIsThere) {
  struct Case {
    Flaw variant;
    bool needed;
  } cases[] = {{Flaw::Whole, true},        {Flaw::UsersKeyNotLong, false},
               {Flaw::NoDirectory, false}, {Flaw::LoginNotPlainKey, false},
               {Flaw::NoStations, false},  {Flaw::KeyNamedResponsible, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    Owned<TSchemaDef> schema(MakeUsersSchema("/nowhere", c.variant));
    EXPECT_EQ(NeedUsersTechnology(schema.get()), c.needed);
  }
  EXPECT_FALSE(NeedUsersTechnology(nullptr));
  EXPECT_EQ(DupObjInfo(), (std::array<uint8_t, kDupObjInfoSize>{}));
}

std::vector<uint8_t> Code(const std::string& hex) {
  std::vector<uint8_t> code(hex.size() / 2);
  EXPECT_TRUE(StrToBinary(hex, code.data()));
  return code;
}

// Adds a row to `t`: long fields, code fields (hex) and texts.
void AddRow(tTabSelect* t, std::initializer_list<std::pair<const char*, int64_t>> numbers,
            std::initializer_list<std::pair<const char*, const char*>> codes,
            std::initializer_list<std::pair<const char*, const char*>> texts = {}) {
  tIARecord* r = t->Record();
  t->ClearDomain();
  for (auto [f, v] : numbers) r->SetAsInteger(f, v);
  for (auto [f, v] : codes) r->SetField(r->FieldFromName(f), Code(v).data());
  for (auto [f, v] : texts) r->SetAsString(f, v);
  t->AddDomain();
}

class DepartmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Texts lie in the tables in the OEM code page.
    AddRow(e_.Table("DEPTS"), {{kNetAddrName, 7}}, {{"КодОтдел", "01020000"}},
           {{"НАЗВАНИЕ", os::AnsiToOem("Север").c_str()}});
  }
  std::string DepartCode() {
    std::string code;
    GetDepartCodeInProject(e_.db, code);
    return BinaryToStr(reinterpret_cast<const uint8_t*>(code.data()),
                       static_cast<int>(code.size()));
  }
  EngineDb e_{&MakeWholeUsersSchema};
};

TEST_F(DepartmentTest, ProjectZeroOwnsEveryCode) {
  ProjectIdAnswer project(0);
  EXPECT_EQ(DepartCode(), "00000000");
  for (const char* code : {"00000000", "05000000", "01020304"})
    EXPECT_TRUE(IsSubDepartCode(e_.db, Code(code).data()));
}

TEST_F(DepartmentTest, CodesBelowTheDepartmentOfTheAddress) {
  ProjectIdAnswer project(7);
  EXPECT_EQ(DepartCode(), "01020000");
  EXPECT_EQ(
      BinaryToStr(
          reinterpret_cast<const uint8_t*>(e_.db->get_Attr(kDepartCodeAttr).ToString().data()), 4),
      "01020000");
  struct Case {
    const char* code;
    bool inside;
  } cases[] = {{"01020000", true},
               {"01020300", true},
               {"01020304", true},
               {"01000000", false},
               {"01030000", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsSubDepartCode(e_.db, Code(c.code).data()), c.inside) << c.code;
  std::string name;
  GetCurrentDepartName(e_.db, name);
  EXPECT_EQ(name, "") << "a program without its project marker names no department";
}

TEST_F(DepartmentTest, TheNameOfTheDepartmentOfTheProgramsMarker) {
  std::string marker(kProjectMarkerSize, '\0');
  marker[kProjectIdOffset] = 7;
  RegisterModuleResource(kMainModule, RT_RCDATA, kProjectMarkerResource, marker);
  std::string name;
  GetCurrentDepartName(e_.db, name);
  RemoveModuleResource(kMainModule, RT_RCDATA, kProjectMarkerResource);
  EXPECT_EQ(name, "Север");
}

TEST_F(DepartmentTest, SubDepartmentsAreTheCodeAndEveryCodeBelowIt) {
  tTabSelect* depts = e_.Table("DEPTS");
  uint16_t address = 7;
  for (const char* code : {"01000000", "01020300", "01020301", "01030000", "02000000"}) {
    AddRow(depts, {{kNetAddrName, ++address}}, {{"КодОтдел", code}});
  }
  tTabSelect* selection = e_.Table("DEPTS");
  SelectSubDeparts(e_.db, selection, Code("01020000").data());
  std::vector<std::string> codes;
  for (int32_t i = 1; i <= selection->tItemNum(); ++i) {
    selection->ItemGet(i);
    uint8_t code[4] = {};
    selection->Record()->GetField(selection->Record()->FieldFromName("КодОтдел"), code);
    codes.push_back(BinaryToStr(code, 4));
  }
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"01020000", "01020300", "01020301"}));

  EXPECT_EQ(ErrorText([&] { CreateSubDepartsReq(nullptr, Code("01000000").data()); }),
            "Не найден справочник сетевой привязки.");
}

TEST_F(DepartmentTest, AnAddressWithoutDirectoryRecordIsRefused) {
  ProjectIdAnswer project(9);
  EXPECT_EQ(ErrorText([&] { DepartCode(); }),
            "В таблице DEPTS не найдена запись со значением поля СетевАдрес = 9");
}

TEST_F(DepartmentTest, OwnerUsersAreTheAncestorsAndTheUserItself) {
  tTabSelect* users = e_.Table(kUsersTable);
  int64_t key = 0;
  for (const char* code : {"00000000", "01000000", "01020000", "01030000", "01020300"}) {
    AddRow(users, {{"ЛичныйКод", ++key}}, {{"КОДПОЛЬЗ", code}});
  }
  fpUsCodeU = users->Record()->FieldFromName("КОДПОЛЬЗ");
  const auto owners = [&](const char* code) {
    tTabSelect* t = e_.Table(kUsersTable);
    SelectOwnerUsers(t, Code(code).data(), 4);
    std::vector<int64_t> keys;
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->ItemGet(i);
      keys.push_back(t->Record()->GetAsInteger("ЛичныйКод"));
    }
    return keys;
  };
  EXPECT_EQ(owners("01020000"), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(owners("00000000"), (std::vector<int64_t>{1}));
  fpUsCodeU = 0;
}

TEST_F(DepartmentTest, UserAndStationKeysAgainstTheAddress) {
  ProjectIdAnswer project(7);
  const int64_t low = 7 << 20;
  tTabSelect* users = e_.Table(kUsersTable);
  tTabSelect* stations = e_.Table(kStationsTable);
  AddRow(users, {{"ЛичныйКод", 5}}, {});
  EXPECT_EQ(ErrorText([&] { CheckUsersKeysForProjectID(e_.db); }),
            "Подсхема \"Пользователи системы\" содержит некорректные записи. Необходимо выполнить "
            "пункт меню "
            "утилиты администратора \"Администратор|Работа с сетевым адресом|Перенумерация "
            "пользователей\".");
  AddRow(users, {{"ЛичныйКод", 6}}, {{"КодОтдел", "01020000"}});
  EXPECT_EQ(ErrorText([&] { CheckUsersKeysForProjectID(e_.db); }),
            "В списке пользователей системы отсутствуют записи с значением в поле \"КодОтдел\", "
            "соответствующим сетевой привязке программы.");
  AddRow(users, {{"ЛичныйКод", low + 1}}, {{"КодОтдел", "01020000"}});
  AddRow(stations, {{"КодСтанции", low + 1}}, {{"КодОтдел", "01030000"}});
  EXPECT_EQ(ErrorText([&] { CheckUsersKeysForProjectID(e_.db); }),
            "В списке рабочих станций отсутствуют записи с значением в поле \"КодОтдел\", "
            "соответствующим "
            "сетевой привязке программы.");
  AddRow(stations, {{"КодСтанции", low + 2}}, {{"КодОтдел", "01020000"}});
  EXPECT_TRUE(CheckUsersKeysForProjectID(e_.db));
}

TEST(OperationPassword, KeyedByTheSecretAndChangingWithTheDate) {
  std::string password;
  PasswordForOperationEx("GUESTS", 7, 45000, password);
  EXPECT_EQ(password, "350179");  // HMAC-MD5 under the default secret
  std::string again, nextDay, otherTable, otherSecret;
  PasswordForOperationEx("GUESTS", 7, 45000, again);
  PasswordForOperationEx("GUESTS", 7, 45001, nextDay);
  PasswordForOperationEx("ROOMS", 7, 45000, otherTable);
  SetOperationPasswordSecret("another installation");
  PasswordForOperationEx("GUESTS", 7, 45000, otherSecret);
  SetOperationPasswordSecret(kDefaultOperationSecret);
  EXPECT_EQ(again, password);
  EXPECT_NE(nextDay, password);
  EXPECT_NE(otherTable, password);
  EXPECT_NE(otherSecret, password);

  ProjectIdAnswer project(7);
  std::string today;
  PasswordForOperation("GUESTS", today);
  EXPECT_TRUE(CheckOperationPassword("GUESTS", today));
  EXPECT_FALSE(CheckOperationPassword("GUESTS", today + "0"));
  EXPECT_FALSE(CheckOperationPassword("GUESTS", ""));
  EXPECT_FALSE(CheckOperationPassword("ROOMS", today));
}

// The installation's secret is taken only from a file that nobody but an
// administrator can have written.
TEST(OperationPassword, TheSecretComesFromATrustedFileOnly) {
  TempDir dir;
  const std::string file = dir.path() + "/" + kOperationSecretFileName;
  struct Restore {
    ~Restore() { SetOperationPasswordSecret(kDefaultOperationSecret); }
  } restore;
  EXPECT_FALSE(LoadOperationPasswordSecret(file)) << "no file";
  EXPECT_TRUE(IsDefaultOperationSecretInUse());

  MakeOperationPasswordSecretFile(file);
  std::string made;
  ASSERT_EQ(os::ReadWholeFile(*os::CurrentFileSystem(), file, &made), 0);
  ASSERT_EQ(made.size(), 49u);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  {
    LogCapture log;
    ::chmod(file.c_str(), 0664);
    EXPECT_FALSE(LoadOperationPasswordSecret(file)) << "writable by the group";
    ::chmod(file.c_str(), 0644);
    const std::string link = dir.path() + "/link.secret";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    EXPECT_FALSE(LoadOperationPasswordSecret(link)) << "a link";
    const std::string shortOne = dir.path() + "/short.secret";
    ASSERT_EQ(os::ReplaceFile(*os::CurrentFileSystem(), shortOne, "abc\n", 4), 0);
    EXPECT_FALSE(LoadOperationPasswordSecret(shortOne)) << "too short";
    if (::getuid() == 0) {
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
      EXPECT_FALSE(LoadOperationPasswordSecret(file)) << "another user's file";
      ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    }
    EXPECT_EQ(log.lines().size(), ::getuid() == 0 ? 4u : 3u);
  }
  EXPECT_TRUE(IsDefaultOperationSecretInUse());
  EXPECT_TRUE(LoadOperationPasswordSecret(file));
  EXPECT_FALSE(IsDefaultOperationSecretInUse());
  EXPECT_EQ(OperationPasswordSecret(), made.substr(0, 48));
  std::string password;
  PasswordForOperationEx("GUESTS", 7, 45000, password);
  EXPECT_NE(password, "350179");
}

}  // namespace
