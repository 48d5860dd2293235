/*
 * Checks rights, login state and the login sequence with a stub authorization whose database
 * lookup and password check work on test data. A right is answered from the user level, the cache
 * and, while the cache is incomplete, the stub's database. A login fills the global level, name
 * and code first and then announces itself on the application bus, where a recorder notes the
 * order of events. The globals, the bus and the prompt hook are shared by the whole process, so
 * they are put back after use. The password rules and the count of nested long operations are
 * checked on their own.
 */
#include "uiframework/shell/authorization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/db_const.h"
#include "tests/support/array_dataset.h"
#include "tests/support/auth_test_connection.h"
#include "tests/support/shown_messages.h"
#include "uiframework/shell/login_road.h"
#include "uiframework/shell/long_running.h"
#include "uiframework/shell/password_prompt.h"

namespace {

constexpr char kInput[] = "{A3485832-370D-4CC4-BA8A-7874F31EF09F}";
constexpr char kDelete[] = "{4E63DCF7-0EC5-404B-988D-119DFAAC9E8F}";

// A user record as the users table gives it.
Owned<TArrayDataSet> UserRecord(int64_t level, const std::string& name) {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("ЛичныйКод", ftLargeint);
  ds->FieldDefs()->Add("Уровень", ftLargeint);
  ds->FieldDefs()->Add("ИмяПольз.", ftString, 60);
  // The code 77 is the same in each record, and the login state test looks for it in
  // UserPrivateCode.
  ds->AddRow({Variant(int64_t{77}), Variant(level), Variant(name)});
  ds->Open();
  return ds;
}

// An authorization whose database holds the rights of `db`; the login
// takes the user record the test gives.
class TTestAuthorization : public TAuthorization {
  KALO_CLASS(TTestAuthorization, TAuthorization)
 public:
  using TAuthorization::TAuthorization;
  // True means that a miss in the cache is a final denial; false lets a miss go on to
  // GetAlgorithmRightFromDB.
  bool complete = true;
  int dbAsked = 0;
  std::vector<std::string> allowedInDb;
  // Not owned: the test keeps the record alive for as long as LogIn may hand it to SetLoginState.
  TDataSet* user = nullptr;
  std::vector<std::string> logins;

  bool AllRightsAreInCache() override { return complete; }
  // Counts the question before looking for an answer, so denials count too. A listed code gets a
  // new right with one attribute; for other codes the out pointer is null and the result false.
  bool GetAlgorithmRightFromDB(const std::string& Code, TAlgorithmRight*& Right) override {
    ++dbAsked;
    Right = nullptr;
    for (const auto& c : allowedInDb)
      if (c == Code) Right = new TAlgorithmRight(Code, {{"{X}", "1"}}, true);
    return Right != nullptr;
  }
  // The attempt is noted before the password check, so refused logins are in the list as well. The
  // state is set before LogInNotify, so handlers of the announcement already see the new user; a
  // wrong password throws before either step.
  void LogIn(const std::string& Login, const std::string& Password) override {
    logins.push_back(Login + "/" + Password);
    if (Password != "SECRET") throw EError("Неверно имя пользователя/пароль");
    SetLoginState(true, user);
    LogInNotify();
  }
};

using Messages = ShownMessages;

class AuthorizationTest : public ::testing::Test {
 protected:
  // Level, name and code are globals and would carry over into the next test.
  void TearDown() override {
    UserAccessLevel = 0;
    CurrWorker.clear();
    UserPrivateCode = 0;
  }
  Messages messages;
};

// One table of the rights answers: a fresh object, level 0, complete and
// incomplete caches, a right present but denied.
TEST_F(AuthorizationTest, RightsCachesAnswerByLevelAndCompleteness) {
  TTestAuthorization a;
  EXPECT_EQ(UserAccessLevel, 255);
  EXPECT_FALSE(TAlgorithmRight::GetRight(&a, "A1"));
  EXPECT_FALSE(TTableRight::GetRight(&a, "GUESTS", kInput));
  EXPECT_FALSE(TDeskMenuItemRight::GetRight(&a, "\x01\x02"));
  // A missing authorization object is answered with a plain denial.
  EXPECT_FALSE(TAlgorithmRight::GetRight(nullptr, "A1"));
  // Complete cache: nothing is added for a missing right, the database is
  // never asked.
  EXPECT_FALSE(TAlgorithmRight::GetRight(&a, "A1"));
  EXPECT_TRUE(a.AlgorithmRights().empty());
  EXPECT_TRUE(a.TableRights().empty());
  EXPECT_EQ(a.dbAsked, 0);

  // A right present but not allowed: false and nil, and it stays cached.
  a.AddRightToCache(new TAlgorithmRight("DENIED", {}, false));
  // A non-null marker that is never dereferenced: it shows that a denial writes null to the out
  // parameter instead of leaving it alone.
  TAlgorithmRight* right = reinterpret_cast<TAlgorithmRight*>(1);
  EXPECT_FALSE(TAlgorithmRight::GetRight(&a, "DENIED", right));
  EXPECT_EQ(right, nullptr);
  // Being cached and being allowed are separate: the lookup finds the entry although GetRight says
  // no.
  EXPECT_TRUE(TAlgorithmRight::FindRightInCache(&a, "DENIED"));

  // Incomplete cache: asked once, the denial is remembered; a grant from
  // the database comes with its attributes.
  a.complete = false;
  a.allowedInDb = {"OK"};
  EXPECT_FALSE(a.GetAlgorithmRight("NO"));
  EXPECT_FALSE(a.GetAlgorithmRight("NO"));
  EXPECT_TRUE(a.GetAlgorithmRight("OK", right));
  EXPECT_TRUE(a.GetAlgorithmRight("OK"));
  // Four questions, two queries: the first "NO" and the first "OK" reach the database, their
  // repeats are answered from the cache.
  EXPECT_EQ(a.dbAsked, 2);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->Attributes.size(), 1u);

  // Level 0: every right is granted and cached as granted.
  auto admin = UserRecord(0, "Админ");
  a.SetLoginState(true, admin.get());
  // Drops the entries of the earlier steps, so that the answers below come from the level and not
  // from old grants or denials.
  a.ClearRights();
  EXPECT_TRUE(a.AllRights());
  EXPECT_TRUE(TAlgorithmRight::GetRight(&a, "ANY"));
  EXPECT_TRUE(TTableRight::GetRight(&a, "GUESTS", kDelete));
  TDeskMenuItemRight* item = nullptr;
  // The length is passed because the first byte is zero; without it the string would end there and
  // the code would be empty instead of {0, 5}.
  EXPECT_TRUE(TDeskMenuItemRight::GetRight(&a, std::string("\x00\x05", 2), item));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Code, (std::vector<uint8_t>{0, 5}));
  EXPECT_TRUE(TTableRight::FindRightInCache(&a, "GUESTS", kDelete));
}

TEST_F(AuthorizationTest, CacheRefusesDuplicatesAndBadRightsAndStaysAsItWas) {
  TTestAuthorization a;
  // A table right is keyed by table and action together, so the same table may hold a grant for
  // one action and a denial for another.
  a.AddRightToCache(new TTableRight("GUESTS", {}, true, kInput));
  a.AddRightToCache(new TTableRight("GUESTS", {}, false, kDelete));
  EXPECT_TRUE(TTableRight::GetRight(&a, "GUESTS", kInput));
  EXPECT_FALSE(TTableRight::GetRight(&a, "GUESTS", kDelete));
  a.AddRightToCache(new TDeskMenuItemRight(std::string("\x01\x02", 2), {}, true));

  // A repeated table and action, a null pointer, and the base class, which fits none of the three
  // caches. The message has to name the table and action, or the class, that was refused.
  const struct {
    TAbstractRight* right;
    const char* message;
  } cases[] = {
      {new TTableRight("GUESTS", {}, true, kInput),
       "AddRightToCache: право на эту таблицу уже существует. Имя таблицы: \"GUESTS\", код "
       "субъекта "
       "действия: \"{A3485832-370D-4CC4-BA8A-7874F31EF09F}\"."},
      {nullptr, "AddRightToCache: не задан объект, описывающий право."},
      {new TAbstractRight({}, true),
       "AddRightToCache: неверный тип объекта, описывающего право - \"TAbstractRight\"."},
  };
  for (const auto& c : cases) {
    try {
      a.AddRightToCache(c.right);
      ADD_FAILURE() << c.message;
    } catch (const EAuthorization& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  a.AddRightToCache(new TAlgorithmRight("A", {}, true));
  // The new right differs in being denied, yet the code alone makes it a duplicate. The first
  // entry wins, as the grant for "A" below shows.
  EXPECT_THROW(a.AddRightToCache(new TAlgorithmRight("A", {}, false)), EAuthorization);
  EXPECT_THROW(a.AddRightToCache(new TDeskMenuItemRight(std::string("\x01\x02", 2), {}, true)),
               EAuthorization);
  EXPECT_TRUE(TAlgorithmRight::GetRight(&a, "A"));
  // The two actions added at the start; the refused third right left no trace.
  EXPECT_EQ(a.TableRights().at("GUESTS").size(), 2u);
}

// The level is a byte in the user state: a stored 256 must not wrap to 0
// (all rights); anything outside 0..255 counts as nobody.
TEST_F(AuthorizationTest, LoginStateFillsTheUserAndOutOfRangeLevelsGiveNoRights) {
  TTestAuthorization a;
  const struct {
    int64_t stored;
    int32_t level;
  } cases[] = {{0, 0}, {7, 7}, {255, 255}, {256, 255}, {-1, 255}, {65536, 255}};
  for (const auto& c : cases) {
    auto user = UserRecord(c.stored, "  Иванова Мария Петровна, старший администратор смены  ");
    a.SetLoginState(true, user.get());
    EXPECT_EQ(UserAccessLevel, c.level) << c.stored;
    EXPECT_EQ(a.AllRights(), c.level == 0) << c.stored;
    // A turn at level 0 caches "X" as granted; clearing makes the answer depend on the level of
    // this turn.
    a.ClearRights();
    EXPECT_EQ(TAlgorithmRight::GetRight(&a, "X"), c.level == 0) << c.stored;
  }
  // The spaces around the name are trimmed first, then the text is cut to 35 bytes, here in the
  // middle of a word. One letter is one byte in the narrow code page, so 35 bytes are 35 letters.
  EXPECT_EQ(CurrWorker, "Иванова Мария Петровна, старший адм");
  EXPECT_EQ(CurrWorker.size(), 35u);
  EXPECT_EQ(UserPrivateCode, 77);
  a.SetLoginState(false, nullptr);
  EXPECT_EQ(UserAccessLevel, 255);
  EXPECT_EQ(CurrWorker, "");
  EXPECT_EQ(UserPrivateCode, 0);
}

// Notes bus events in the order they arrive. The list is static because the handlers are static
// functions that get nothing but their tag; a new recorder empties it, so two recorders must not
// be in use at once.
struct Recorder {
  static inline std::vector<std::string> events;
  static void Record(void* tag, TComEvent&) { events.push_back(static_cast<const char*>(tag)); }
  static void Fail(void*, TComEvent&) { throw EError("меню не построено"); }
  // Answers by writing through event.Data, which for this event points to the int32_t that the
  // asker reads afterwards.
  static void Answer(void*, TComEvent& event) { *static_cast<int32_t*>(event.Data) = 9; }
  std::vector<std::pair<std::string_view, TComEventHandler>> installed;
  // The tag travels as a void pointer and is read when the event fires, so it has to outlive the
  // recorder; string literals do.
  void On(std::string_view id, const char* tag) {
    installed.emplace_back(id, ProcToEventHandler(const_cast<char*>(tag), &Record));
    InstallAppEventHandler(id, installed.back().second);
  }
  void On(std::string_view id, TEventProc proc) {
    installed.emplace_back(id, ProcToEventHandler(proc));
    InstallAppEventHandler(id, installed.back().second);
  }
  Recorder() { events.clear(); }
  // Removal needs the same id and handler pair as the installation, which is why the pairs are
  // kept.
  ~Recorder() {
    for (auto& [id, h] : installed) RemoveAppEventHandler(id, h);
  }
};

// A connection with a test authorization whose user has level 3.
struct UserConnection {
  TAuthConnection connection;
  // Built with the address of the connection, so the connection has to be declared first; the
  // constructor then links the connection back to this object.
  TTestAuthorization a{&connection};
  Owned<TArrayDataSet> user = UserRecord(3, "Петров");
  UserConnection() {
    connection.authorization = &a;
    a.user = user.get();
  }
};

// One "2WSI3DAV2": log-out, cleared desktops, then exactly one log-in
// announcement; a login without password (or the reverse) opens the dialog.
TEST_F(AuthorizationTest, LoginRoadLogsOutClearsDesktopsAndLogsInOnce) {
  UserConnection u;
  TTestAuthorization& a = u.a;
  Recorder r;
  r.On(kEvUserLoggedOut, "out");
  r.On(kEvClearAllDesktops, "desktops");
  r.On(kEvUserLoggedIn, "in");
  // Static because the prompt below captures nothing and could not reach a local variable.
  static std::vector<std::string> prompts;
  prompts.clear();
  TAskUserPasswordExProc savedPrompt = AskUserPasswordExProc;
  AskUserPasswordExProc = [](std::string& login, std::string& password, const std::string& l1,
                             const std::string& l2, const std::string& caption, const std::string&,
                             bool showLogin) {
    prompts.push_back(l1 + "|" + l2 + "|" + caption + "|" + (showLogin ? "1" : "0"));
    // Spaces and lower case on purpose: the stub accepts exactly "SECRET", so the login succeeds
    // only if the input is trimmed and upper-cased on the way.
    login = " petrov ";
    password = "secret ";
    return true;
  };

  CheckUserPassword(&u.connection, "PETROV", "SECRET");
  EXPECT_EQ(Recorder::events, (std::vector<std::string>{"out", "desktops", "in"}));
  EXPECT_EQ(UserAccessLevel, 3);
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(Messages::texts, (std::vector<std::string>{"Добро пожаловать, admin!"}));

  // Half of the credentials counts as none: the half that was given is dropped and both come from
  // the prompt.
  for (auto [login, password] : {std::pair{"PETROV", ""}, std::pair{"", "SECRET"}}) {
    prompts.clear();
    CheckUserPassword(&u.connection, login, password);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Логин|Пароль|Ввод пароля|0"})) << login;
    EXPECT_EQ(a.logins.back(), "PETROV/SECRET") << "trimmed and upper-cased";
  }

  // A wrong password: the error and "Вход в систему не выполнен!", still
  // logged out.
  Recorder::events.clear();
  Messages::texts.clear();
  CheckUserPassword(&u.connection, "PETROV", "WRONG");
  // No "in": the stub throws before it reaches LogInNotify, while log-out and clearing have
  // already happened.
  EXPECT_EQ(Recorder::events, (std::vector<std::string>{"out", "desktops"}));
  EXPECT_EQ(Messages::texts, (std::vector<std::string>{"Неверно имя пользователя/пароль",
                                                       "Вход в систему не выполнен!"}));
  AskUserPasswordExProc = savedPrompt;

  TAuthConnection bare;
  EXPECT_THROW(CheckUserPassword(&bare, "A", "B"), ESContractViolated);
}

TEST_F(AuthorizationTest, AFailingLogInHandlerLogsTheUserOutAgain) {
  UserConnection u;
  TTestAuthorization& a = u.a;
  Recorder r;
  r.On(kEvUserLoggedOut, "out");
  r.On(kEvUserLoggedIn, &Recorder::Fail);
  a.AddRightToCache(new TAlgorithmRight("A", {}, true));
  try {
    a.LogIn("PETROV", "SECRET");
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "меню не построено");
  }
  // LogIn is called directly here, without the log-out that CheckUserPassword does first, so the
  // single "out" comes from the failed announcement. The handler's error still reaches the caller.
  EXPECT_EQ(Recorder::events, (std::vector<std::string>{"out"}));
  EXPECT_TRUE(a.AlgorithmRights().empty());
}

TEST_F(AuthorizationTest, ApplicationAnswersOfTheUnit) {
  // With no handler installed the default 2 comes back; the handler installed below replaces it
  // with 9.
  EXPECT_EQ(GetRolesDeveloper(), 2);
  EXPECT_EQ(CreateAuthorization(nullptr), nullptr);
  Recorder r;
  r.On(kEvGetRolesDeveloper, &Recorder::Answer);
  EXPECT_EQ(GetRolesDeveloper(), 9);
  TTestAuthorization a;
  EXPECT_THROW(a.GetRolesRelation(1, 2), EError);
  EXPECT_THROW(TAuthorization().LogIn("A", "B"), EError);
}

// Password rules as one table; each refusal warns once.
TEST_F(AuthorizationTest, PasswordRules) {
  // The two rules are independent: "petrov" has the required six characters and still fails,
  // because the comparison with the login ignores case, for Cyrillic letters too.
  const struct {
    const char* login;
    const char* password;
    bool strong, differs;
  } cases[] = {
      {"PETROV", "12345", false, true},
      {"PETROV", "123456", true, true},
      {"PETROV", "petrov", true, false},
      {"ИВАНОВ", "иванов", true, false},
  };
  for (const auto& c : cases) {
    Messages::texts.clear();
    EXPECT_EQ(CheckPasswordStrength(c.password), c.strong) << c.password;
    EXPECT_EQ(CheckPasswordEqualLogin(c.login, c.password), c.differs) << c.password;
    std::vector<std::string> expected;
    if (!c.strong) expected.push_back("Пароль должен содержать не менее 6 символов");
    if (!c.differs) expected.push_back("Пароль не должен совпадать с логином пользователя.");
    EXPECT_EQ(Messages::texts, expected) << c.password;
  }
}

TEST(LongRunning, CountsNestedOperations) {
  SetActiveLongRunningProccess(true);
  SetActiveLongRunningProccess(true);
  SetActiveLongRunningProccess(false);
  // Two starts and one end leave one operation running; only the end that matches the first start
  // makes the state inactive.
  EXPECT_TRUE(IsLongRunningProccessActive());
  SetActiveLongRunningProccess(false);
  EXPECT_FALSE(IsLongRunningProccessActive());
  EXPECT_FALSE(WasLongRunningProccessEndedBefore(60000));
}

}  // namespace
