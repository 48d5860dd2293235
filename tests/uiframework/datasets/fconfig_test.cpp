// The project configuration record and its protocol, the framework's own
// configuration fields, and configuration and session values as global
// parameters of requests.
#include "uiframework/datasets/fconfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "core/text/short_str.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/startup/net_cnf.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/ks_descr.h"
#include "lib/progress/progress_events.h"
#include "platform/os/codepage.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/date_time.h"
#include "tests/support/auth_test_connection.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/global_params.h"
#include "uiframework/shell/authorization.h"

namespace {

// Counts the events of the protocol and adds two fields of its own.
struct Package {
  int updated = 0;
  int defaults = 0;
  // The order of the AddField calls gives the field numbers: "Порог" becomes 1 and "Имя" 2. Later
  // checks use these numbers directly.
  static void Define(void*, TComEvent& event) {
    auto* data = static_cast<TEvent_ConfigDefine*>(event.Data);
    data->Record->AddField(indLongInt, 5, "Порог", "Порог", "");
    data->Record->AddField(indASCII, 10, "Имя", "Имя", "");
    data->GlobalFieldNames->Add("порог");
    // The same name in another letter case. The protocol test expects a Count() of 1 afterwards,
    // so the list must take the two for duplicates.
    data->GlobalFieldNames->Add("ПОРОГ");
  }
  static void Defaults(void* self, TComEvent&) {
    ++static_cast<Package*>(self)->defaults;
    // Both values are locals passed by address. The test reads 7 and "Гость" back after they are
    // gone, so the record has to keep copies. The name buffer has room for the field's 10
    // characters and a closing zero.
    int32_t value = 7;
    SetDefaults("Порог", &value);
    char name[11] = "Гость";
    SetDefaults("Имя", name);
  }
  static void Updated(void* self, TComEvent&) { ++static_cast<Package*>(self)->updated; }

  // Two of the handlers carry `this`, and the event list is the application's, so a Package must
  // be switched off before it goes out of scope. Removal passes the same procedure and instance as
  // installation did, which is how the entry is found again.
  void Install(bool on) {
    SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&Define), on);
    SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(this, &Defaults), on);
    SetupAppEventHandler(kEvPrjConfigUpdated, ProcToEventHandler(this, &Updated), on);
  }
};

// Message boxes answered OK, their texts kept (in 1251).
std::vector<std::string> gBoxes;
int CaptureBox(const std::string& text, int) {
  // The box procedure gets its text in the OEM code page; converting it back lets the tests
  // compare it with their own literals.
  gBoxes.push_back(os::OemToAnsi(text));
  return kMbResultOk;
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and would otherwise still hold the boxes of the test before.
    gBoxes.clear();
    previousBox_ = fMessageBoxSt;
    fMessageBoxSt = &CaptureBox;
  }
  void TearDown() override {
    // This also runs after tests that never called InitConfigure, and after DialogPermission,
    // which has already called DoneConfigure itself, so the call has to bear being made without a
    // configuration.
    DoneConfigure();
    fMessageBoxSt = previousBox_;
    UserAccessLevel = 0;
  }
  TMessageBoxProc previousBox_ = nullptr;
};

TEST_F(ConfigTest, ProtocolDefinesDefaultsReadsAndSets) {
  // Without a configuration the answer is -2 and reading fails quietly. Once there is one, a known
  // name gives its field number, counted from 1, and an unknown one a number not above 0.
  EXPECT_EQ(IsDefault("Порог"), -2);
  int32_t value = 0;
  EXPECT_FALSE(TryGetDefaults("Порог", &value));

  Package package;
  package.Install(true);
  // The handlers are needed only during this call. The fields must be defined before the defaults
  // are asked for, because SetDefaults finds its field by name.
  InitConfigure();
  package.Install(false);
  ASSERT_NE(FConfigure, nullptr);
  EXPECT_EQ(package.defaults, 1);
  // Each SetDefaults sends the update: two fields set, two events.
  EXPECT_EQ(package.updated, 2);
  EXPECT_EQ(IsDefault("Порог"), 1);
  EXPECT_LE(IsDefault("Нет такого"), 0);
  EXPECT_EQ(GlobalFieldNames->Count(), 1);
  GetDefaults("Порог", &value);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(GetStrDefault("Имя"), "Гость");

  try {
    GetDefaults("Нет такого", &value);
    FAIL();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Не найдено поле конфигурации Нет такого");
  }
  EXPECT_THROW(GetStrDefault("Нет такого"), EError);
  package.Install(true);
  int32_t other = 9;
  // Setting an unknown name is passed over without an exception or an update event, unlike
  // GetDefaults above. The counter therefore stays at 2 and reaches 3 only with the known field.
  SetDefaults("Нет такого", &other);
  EXPECT_EQ(package.updated, 2);
  SetDefaults("Порог", &other);
  EXPECT_EQ(package.updated, 3);
  package.Install(false);
  EXPECT_TRUE(TryGetDefaults("Порог", &value));
  EXPECT_EQ(value, 9);
}

TEST_F(ConfigTest, FieldAddressHandlerDecidesWhereAValueLives) {
  Package package;
  package.Install(true);
  InitConfigure();
  package.Install(false);
  // Only the address of this buffer is compared; nothing is read or written through it.
  char elsewhere[4] = {};
  struct Redirect {
    char* to;
    static void Run(void* self, TComEvent& event) {
      auto* data = static_cast<TEvent_ConfigFieldAddr*>(event.Data);
      // Only field 1 is answered. For other fields Handled stays unset, and the record works out
      // the address itself.
      if (data->FieldNumber == 1) {
        data->Result = static_cast<Redirect*>(self)->to;
        event.Handled = true;
      }
    }
  } redirect{elsewhere};
  char* inImage = FConfigure->GetFieldAddr(1);
  InstallEventHandler(FConfigure, kEvConfigFieldAddr, ProcToEventHandler(&redirect, &Redirect::Run));
  EXPECT_EQ(FConfigure->GetFieldAddr(1), elsewhere);
  // The qualified call goes straight to the base class, past any override, and so gives the place
  // in the record's own image to compare with.
  EXPECT_EQ(FConfigure->GetFieldAddr(2), FConfigure->tMemRecord::IntGetFieldAddr(2));
  // `redirect` is a local while the record lives on until TearDown, so the handler has to be
  // removed here.
  RemoveEventHandler(FConfigure, kEvConfigFieldAddr, ProcToEventHandler(&redirect, &Redirect::Run));
  EXPECT_EQ(FConfigure->GetFieldAddr(1), inImage);
}

// Answers alike for whatever right is asked, by `grants`, and keeps the codes asked for, so that
// the test can see which right the dialog depends on.
class TFakeAuthorization : public TAuthorization {
  KALO_CLASS(TFakeAuthorization, TAuthorization)
 public:
  bool grants = false;
  std::vector<std::string> asked;
  bool GetAlgorithmRight(const std::string& Code) override {
    asked.push_back(Code);
    return grants;
  }
};

TEST_F(ConfigTest, DialogPermission) {
  InitConfigure();
  auto connection = MakeOwned<TAuthConnection>();
  auto authorization = MakeOwned<TFakeAuthorization>();
  struct Dialog {
    int shown = 0;
    // Stands in for the dialog: it counts how often it was reached and reports success, so the
    // return value of ConfigureDialog shows whether permission was given.
    static void Run(void* self, TComEvent& event) {
      ++static_cast<Dialog*>(self)->shown;
      static_cast<TEvent_ConfigureDialog*>(event.Data)->Result = true;
    }
  } dialog;
  SetupAppEventHandler(kEvConfigureDialog, ProcToEventHandler(&dialog, &Dialog::Run), true);
  // At level 0 the dialog is allowed unless an authorization is present and refuses. At level 3 it
  // is refused even when the authorization grants the right, as the fourth row shows.
  struct Case {
    int level;
    bool hasAuthorization;
    bool grants;
    bool allowed;
  } cases[] = {
      {0, false, false, true},
      {0, true, true, true},
      {0, true, false, false},
      {3, true, true, false},
      {3, false, false, false},
  };
  for (const Case& c : cases) {
    gBoxes.clear();
    UserAccessLevel = c.level;
    authorization->grants = c.grants;
    connection->authorization = c.hasAuthorization ? authorization.get() : nullptr;
    // `shown` grows over the whole table, so each case looks at the difference: 1 when allowed, 0
    // when refused.
    int shown = dialog.shown;
    EXPECT_EQ(ConfigureDialog(connection.get()), c.allowed) << c.level << c.hasAuthorization;
    EXPECT_EQ(dialog.shown - shown, c.allowed ? 1 : 0);
    if (!c.allowed) {
      // Comparing the whole list also checks that a refusal shows exactly one box, which is why
      // the list is emptied for each case.
      EXPECT_EQ(gBoxes, std::vector<std::string>{_SNoRightsForOperation});
    }
  }
  EXPECT_EQ(authorization->asked.front(), kConfigureRight);

  // A handler of the permission overrules the default.
  struct Overrule {
    static void Run(void*, TComEvent& event) {
      static_cast<TEvent_ConfigureDialogAllowed*>(event.Data)->Allow = true;
      event.Handled = true;
    }
  };
  SetupAppEventHandler(kEvConfigureDialogAllowed, ProcToEventHandler(&Overrule::Run), true);
  // Level 3 without an authorization is the last row of the table, which was refused. Now only the
  // handler's answer can let it through.
  UserAccessLevel = 3;
  EXPECT_TRUE(ConfigureDialog(connection.get()));
  // The overruling handler is still installed, so the refusal that follows can come only from the
  // missing configuration, and the box says so.
  DoneConfigure();
  gBoxes.clear();
  EXPECT_FALSE(ConfigureDialog(connection.get()));
  EXPECT_EQ(gBoxes, std::vector<std::string>{_SConfigNotInitialized});
  SetupAppEventHandler(kEvConfigureDialogAllowed, ProcToEventHandler(&Overrule::Run), false);
  // `dialog` is a local, so its handler must leave the application's list before the test returns.
  SetupAppEventHandler(kEvConfigureDialog, ProcToEventHandler(&dialog, &Dialog::Run), false);
}

// --- the framework's fields ---

class FrameworkFieldsTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    // InstallCnfDef must come before InitConfigure, since the fields are defined while that call
    // runs. InstallCnfDef(false) in TearDown keeps these fields out of the tests that follow.
    InstallCnfDef(true);
    InitConfigure();
  }
  void TearDown() override {
    InstallCnfDef(false);
    // Setting the configuration fields also writes to these global variables, so they are put back
    // for the tests that follow. 65 is the default of "КачествJPG", as the table of defaults below
    // shows.
    Threshold2000 = savedThreshold_;
    TwoDigitYearCenturyWindow = savedWindow_;
    cnf_var_ScanJPEGQuality = 65;
    ConfigTest::TearDown();
  }
  // These initializers run when the fixture is constructed, before SetUp, so they hold the values
  // from before InitConfigure could change them.
  int savedThreshold_ = Threshold2000;
  int savedWindow_ = TwoDigitYearCenturyWindow;
};

TEST_F(FrameworkFieldsTest, FieldsAttributesAndDefaults) {
  std::vector<std::string> names;
  // Field numbers run from 1 to FieldNum() inclusive.
  for (int16_t n = 1; n <= FConfigure->FieldNum(); ++n) names.push_back(FConfigure->FieldName(n));
  // Without the older authorization there are no session and station levels.
  std::vector<std::string> expected = {
      "СтрочБуквы", "КонтрВвод",  "КонтрВремя", "РазрывДней", "ИспФильтр",  "ПорогГод2",
      "ВрАктивИнкМс", "РазмерЛогФ", "ЧастотаОбн", "ИмяСтанции", "ИмяСканера", "КачествJPG",
      "ОриентСтр",  "ОриентCПП",  "Версия(Н)",  "Версия(В)",  "Редакц.(Н)", "Редакц.(В)",
      "ДатаПостр.", "УрПользов",  "КодСтанции", "MultiMeaningStr"};
  EXPECT_EQ(names, expected);
  // Each name stands between semicolons of its own, so a search for ";name;" cannot match a part
  // of a longer name.
  EXPECT_EQ(VarToStr(FConfigure->get_Attr(kNotStoredFieldsAttr)), ";СтрочБуквы;;КонтрВвод;");
  int16_t multi = IsDefault("MultiMeaningStr");
  // Only the low three bits are compared. Of these, 0x4 is the one DefineParams below sets on the
  // fields that are to be counted among the global parameters.
  EXPECT_EQ(FConfigure->FieldSpecific(multi) & 0x7, 0x3);
  EXPECT_EQ(FConfigure->FieldSpecific(IsDefault("ОриентСтр")) & 0x7, 0x6);
  EXPECT_EQ(FConfigure->FieldSpecific(IsDefault("УрПользов")) & 0x7, 0x4);
  EXPECT_NE(FConfigure->FieldVis(IsDefault("ПорогГод2")) & 0x8, 0);
  EXPECT_EQ(GlobalFieldNames->IndexOf("ПорогГод2"), 0);

  struct Default {
    const char* name;
    int64_t value;
  } defaults[] = {{"СтрочБуквы", 0}, {"КонтрВвод", 1},     {"РазрывДней", 15},
                  {"ПорогГод2", 30}, {"ВрАктивИнкМс", 300}, {"РазмерЛогФ", 2048},
                  {"КачествJPG", 65}, {"ОриентCПП", 1},     {"MultiMeaningStr", 1}};
  for (const Default& d : defaults) {
    int64_t value = 0;
    ASSERT_TRUE(TryGetDefaults(d.name, &value)) << d.name;
    int16_t n = IsDefault(d.name);
    int64_t stored = 0;
    // Fields differ in width, so only FieldLen(n) bytes of the answer are taken. They go to the
    // start of a zeroed 64-bit number, which gives the plain value on a little-endian machine: a
    // one-byte field holding 65 compares as 65.
    std::memcpy(&stored, &value, FConfigure->FieldLen(n));
    EXPECT_EQ(stored, d.value) << d.name;
  }
}

TEST_F(FrameworkFieldsTest, YearWindowFollowsTheThreshold) {
  // 2026-06-15 12:00 UTC.
  os::ManualWallClock clock(int64_t{1781524800} * 1000000000);
  // The clock is held still because the RTL's two-digit year window counts back from the current
  // year; the expected years would otherwise shift with the day of the run.
  os::ScopedWallClock scoped(&clock);
  // Years below the threshold belong to the 2000s, the others to the 1900s. With 30, "29" is 2029
  // and "30" is already 1930. With 0 nothing lies below, so "00" is 1900; with 99 only "99" stays
  // in the 1900s.
  struct Case {
    uint8_t threshold;
    const char* text;
    int year;
  } cases[] = {
      {30, "01.02.29", 2029}, {30, "01.02.30", 1930}, {30, "01.02.99", 1999},
      {0, "01.02.00", 1900},  {0, "01.02.99", 1999},  {99, "01.02.98", 2098},
      {99, "01.02.99", 1999}, {99, "01.02.00", 2000},
  };
  for (const Case& c : cases) {
    // The new threshold must take effect at once, without another InitConfigure; the parse that
    // follows depends on it.
    SetDefaults("ПорогГод2", &c.threshold);
    TDateTime date = 0;
    ASSERT_TRUE(TryStrToDate(c.text, date)) << c.text;
    int y, m, d;
    DecodeDate(date, y, m, d);
    EXPECT_EQ(y, c.year) << int(c.threshold) << " " << c.text;
    // The core reads two-digit years the same way.
    EXPECT_EQ(WidenYear(y % 100), c.year) << int(c.threshold) << " " << c.text;
  }
  uint8_t quality = 80;
  SetDefaults("КачествJPG", &quality);
  EXPECT_EQ(cnf_var_ScanJPEGQuality, 80);
}

TEST_F(FrameworkFieldsTest, UpperCaseQuestionAndStationNameBox) {
  tEvent_UppercaseFlag flag;
  // "СтрочБуквы" is still at its default 0 here, which leaves upper case on.
  SendEvent(GetAppEventList(), kEvUppercaseFlag, &flag);
  EXPECT_TRUE(flag.UpperCase);
  uint8_t lower = 1;
  SetDefaults("СтрочБуквы", &lower);
  // Set again by hand, so that the false below can come only from the handler's answer.
  flag.UpperCase = true;
  SendEvent(GetAppEventList(), kEvUppercaseFlag, &flag);
  EXPECT_FALSE(flag.UpperCase);

  std::string savedStation = DBStationName;
  // The lambda below has no captures, so it can reach these variables only because they are
  // static.
  static std::string answer;
  static bool press = false;
  static std::string caption;
  TInputQueryProc savedProc = InputQueryProc;
  InputQueryProc = [](const std::string& Caption, const std::string&, std::string& Text) {
    caption = Caption;
    // The text is written only when the box is accepted; a cancelled box must leave the station
    // name as it was.
    if (press) Text = answer;
    return press;
  };
  InstallSimpleCnfErrorHandlers(true);
  DBStationName = "ST1";
  answer = "ST2";
  press = false;
  // 7 is neither of the two answers, so the 0 expected after a cancelled box proves that the
  // handler wrote a result.
  uint8_t result = 7;
  SendEvent(GetAppEventList(), kEvNetConfigureDialog, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(DBStationName, "ST1");
  EXPECT_EQ(caption, "Имя станциии в сети");
  press = true;
  SendEvent(GetAppEventList(), kEvNetConfigureDialog, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(DBStationName, "ST2");
  InstallSimpleCnfErrorHandlers(false);
  InputQueryProc = savedProc;
  DBStationName = savedStation;
}

// --- global parameters ---

class GlobalParamsTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    saved_ = AppFieldInfoProc;
    // Clearing the procedure first makes the counts below depend on the two providers installed
    // here alone. The session values go in first and the configuration after them, and the tests
    // expect the configuration to be asked first for a name.
    AppFieldInfoProc = nullptr;
    InstallSnsParam();
    InstallCnfParam();
  }
  void TearDown() override {
    AppFieldInfoProc = saved_;
    ConfigTest::TearDown();
  }
  // The result is a number, a type code or a pointer, depending on `kind`. As used below, 1 gives
  // the count, 2 the number of a name, 3 the name of a number, 5 the address of a value and 6 its
  // type.
  static intptr_t Ask(int16_t kind, const std::string& name, int32_t index = 0) {
    return AppFieldInfoProc(nullptr, kind, name, index);
  }
  static std::string NameOf(int32_t index) {
    auto p = reinterpret_cast<PShortString>(Ask(3, "", index));
    std::string name = ShortStrToString(p);
    // The string answered for kind 3 belongs to the caller. Its text is copied out on the line
    // before, so it can be released here.
    DisposeShortStr(p);
    return name;
  }
  TFieldInfoProc saved_ = nullptr;
};

// Two browsable fields, one of them named like a session value, and one
// field that is not shown in a browser.
void DefineParams(void*, TComEvent& event) {
  auto* record = static_cast<TEvent_ConfigDefine*>(event.Data)->Record;
  record->AddField(indLongInt, 5, "Скрытое", "Скрытое", "");
  record->AddField(indLongInt, 5, "Порог", "Порог", "");
  // The numbers 2 and 3 follow from the order of the AddField calls. The bit is added with OR so
  // that the other bits of the field stay; field 1 goes without it and is left out of the count.
  record->SetSpecific(2, record->FieldSpecific(2) | 0x4);
  record->AddField(indLongInt, 5, "Текущая Дата", "Текущая Дата", "");
  record->SetSpecific(3, record->FieldSpecific(3) | 0x4);
}

TEST_F(GlobalParamsTest, CountsNamesAndTheConfigurationFirst) {
  // Before there is a configuration, only the three session values answer.
  EXPECT_EQ(Ask(1, ""), 3);
  EXPECT_EQ(NameOf(2), "Текущее Время");
  // The lookup ignores letter case, and numbers start at 1.
  EXPECT_EQ(Ask(2, "текущая дата"), 3);
  EXPECT_EQ(Ask(6, "Текущая Дата"), indDate);
  EXPECT_EQ(Ask(2, "Нет"), -1);

  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineParams), true);
  InitConfigure();
  SetupAppEventHandler(kEvConfigDefine, ProcToEventHandler(&DefineParams), false);
  // The record has three fields, but "Скрытое" is not counted: 3 session values and 2 shown fields
  // make 5.
  EXPECT_EQ(Ask(1, ""), 3 + 2);
  std::vector<std::string> names;
  // The loop goes one past the end on purpose: number 6 gives an empty name. Session values keep 1
  // to 3 and the shown fields follow as 4 and 5.
  for (int32_t i = 1; i <= 6; ++i) names.push_back(NameOf(i));
  EXPECT_EQ(names, (std::vector<std::string>{"КодПользов", "Текущее Время", "Текущая Дата", "Порог",
                                             "Текущая Дата", ""}));
  // The configuration field hides the session value of the same name.
  EXPECT_EQ(Ask(2, "Текущая Дата"), 3);
  // The session list and the record both number this name 3, so it is the type here and the
  // address below that show the configuration answered.
  EXPECT_EQ(Ask(6, "Текущая Дата"), indLongInt);
  EXPECT_EQ(Ask(5, "Текущая Дата"), reinterpret_cast<intptr_t>(FConfigure->GetFieldAddr(3)));
  EXPECT_EQ(Ask(2, "Текущее Время"), 2);
  EXPECT_EQ(Ask(8, "КодПользов"), 0x2000);
  // The address is that of the variable itself, so a reader sees later changes to it.
  EXPECT_EQ(Ask(5, "КодПользов"), reinterpret_cast<intptr_t>(&UserPrivateCode));
}

TEST_F(GlobalParamsTest, SessionDateIsTakenWhenAnApplicationBegins) {
  os::ManualWallClock clock(int64_t{1781524800} * 1000000000);
  os::ScopedWallClock scoped(&clock);
  EXPECT_EQ(Ask(9, ""), 0);
  auto* date = reinterpret_cast<const SDate*>(Ask(5, "Текущая Дата"));
  // A copy is needed, because the value behind `date` changes further down.
  SDate first = *date;
  EXPECT_EQ(first, Today());
  os::ManualWallClock nextDay(int64_t{1781524800 + 86400} * 1000000000);
  os::ScopedWallClock later(&nextDay);
  // The clock has moved on by 86400 seconds, one day, yet the session date stays until an
  // application begins.
  EXPECT_EQ(*reinterpret_cast<const SDate*>(Ask(5, "Текущая Дата")), first);
  Ask(9, "");
  // The pointer taken earlier is read again: the date is renewed in place, so addresses handed out
  // before stay valid and show the next day.
  EXPECT_EQ(*date, first + 1);
}

}  // namespace
