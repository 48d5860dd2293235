// The Russian citizen's registration card assembled by its routine through
// the program's slot, over engine tables of the demo's description: a new
// registration with its presets, focus and checks typed into the card's
// controls; the correction and the prolongation as new records with their
// notes; the commands refused on a user-locked registration; the warning of
// an exported one; Form 5 printed from the card through the report files an
// administrator puts in the report folder. The new card is drawn for a look.
#include "app/cards/kalo_reg_rf.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <filesystem>

#include "app/cards/reg_edit_warning.h"
#include "app/cards/reg_rf_choices.h"
#include "app/cards/reg_rf_commands.h"
#include "app/cards/reg_rf_date_validator.h"
#include "app/workspace/workspace_slots.h"
#include "core/idle/idle.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/rwfexec/rwf_ks_exec.h"
#include "kalo_test_paths.h"
#include "platform/classes/component_text.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/card_slot.h"
#include "tests/app/cards/new_record_validation.h"
#include "tests/app/records/lock_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/office_files.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/enter_record.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/reports/rwf_executor.h"
#include "uiframework/requests/request_list.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

using testsupport::AddRow;
using testsupport::Day;

constexpr char kRegRFLayout[] = "{8BD90743-35A1-4142-B754-86CF0C972C16}";

// The lock tables with the registration's notes, which the demo lacks.

TEST(RegRFDates, RegistrationAndDepartureKeepTheirOrderOnBothFields) {
  EngineConnection db(DescribeLockTables);
  Owned<TDataSet> data(db.Connection()->OpenDataSet("REG_RF", true));
  new TRegistryRFDateValidator(GetRecordController(data.get()));
  const TDateTime today = std::floor(Now());
  const TDateTime r = Day(2025, 3, 10);
  struct Case {
    const char* field;
    std::initializer_list<std::pair<const char*, Variant>> values;
    std::string message;
  };
  const Case cases[] = {
      {"ДатаРегист", {{"ДатаРегист", today}}, ""},
      {"ДатаРегист",
       {{"ДатаРегист", today + 1}},
       "Дата регистрации не должна быть больше текущей даты."},
      {"ДатаРегист", {{"ДатаРегист", r}, {"ДатаВыбыт", r}}, ""},
      {"ДатаРегист",
       {{"ДатаРегист", r}, {"ДатаВыбыт", r - 1}},
       "Дата регистрации не должна быть больше даты выбытия."},
      {"ДатаВыбыт",
       {{"ДатаРегист", r}, {"ДатаВыбыт", r - 1}},
       "Дата выбытия не должна быть меньше даты регистрации."},
      {"ДатаВыбыт", {{"ДатаВыбыт", r - 1}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewRecordFieldMessage(data.get(), c.field, c.values), c.message) << c.field;
  }
}

class KaloRegRFCard : public GuestCardTest {
 protected:
  KaloRegRFCard() : GuestCardTest(DescribeLockTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    const TDateTime today = std::floor(Now());
    AddRow(Connection(), "ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 72}, {"КодАктуал", 1}});
    AddRow(Connection(), "ADDRESS", {{"КодАдреса", 72}, {"ТипАдреса", 1}});
    AddRow(Connection(), "PERS_RF", {{"КодЛицаРФ", 4}});
    AddRow(Connection(), "COMPANY", {{"КодОрганиз", 41}, {"КодАктЗап", 2}});
    AddRow(Connection(), "DOCUMENT",
           {{"КодДокум", 10}, {"КодВидДок", 3}, {"СрокДейств", today - 1}});
    // Accepted by the state system, departed today.
    AddRow(Connection(), "REG_RF",
           {{"КодРегРФ", 1},
            {"N регистр", 5},
            {"ДатаРегист", testsupport::DaysAgoThisYear(20)},
            {"ДатаВыбыт", today},
            {"КодЛицаРФ", 3},
            {"СвязьРФ", 1},
            {"ДокумРФ", 10},
            {"КодАдреса", 80},
            {"АдрРегистр", 72},
            {"КодОрганиз", 41},
            {"Комната", "12"},
            {"КодРегТер", "T-7"}});
    AddRow(Connection(), "REGPR_RF", {{"КодЗаписРФ", 1}, {"КодПроток", 1}, {"КодРегРФ", 1}});
    AddRow(Connection(), "RNOTE_RF", {{"КодОтмРФ", 1}, {"КодРегРФ", 1}, {"Отметка", "первая"}});
    AddRow(Connection(), "RNOTE_RF", {{"КодОтмРФ", 2}, {"КодРегРФ", 1}, {"Отметка", "вторая"}});
    // From here new rows get their keys as the program's database gives them.
    SetupKeyWithIdHandlers(true);
    Connection()->Close();
    Connection()->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    Connection()->Open();
  }
  void TearDown() override {
    card_ = {};
    SetupKeyWithIdHandlers(false);
    GuestCardTest::TearDown();
  }
  void Open(TRowCommand Command, int RecNo = 1) {
    card_ = OpenCard("REG_RF", kRegRFLayout, Command, RecNo);
    ASSERT_TRUE(AttachCardBySlot("CardHandlers_REG_RF", card_, Command));
    // The date validator as the wiring gives it to every controller of the table.
    TEvent_RecordController controller;
    controller.Controller = GetRecordController(card_.record.get());
    TComEvent event;
    event.Data = &controller;
    ASSERT_TRUE(CallEventSlot("TRegistryRFDateValidator", event));
  }
  TField* F(const char* Name) { return card_.Field(Name); }
  TDBEditFrame* Frame(const char* Field) {
    return FindEditFrameByFieldName(card_.form.get(), Field, card_.record.get());
  }
  // Clicks the card's save button; the refusal's text, empty when saved.
  std::string SaveMessage() {
    ShownMessages shown;
    try {
      card_.form->Button->Click();
    } catch (const Exception& e) {
      return e.Message();
    }
    return shown.texts.empty() ? std::string() : shown.texts.front();
  }
  // The card's active control is the field's input or lies inside it.
  bool HasFocusIn(const char* Field) {
    TWinControl* input = Frame(Field)->GetControl();
    for (TControl* c = card_.form->ActiveControl(); c != nullptr; c = c->Parent()) {
      if (c == input) return true;
    }
    return false;
  }
  TButton* Button(const char* Name) {
    return As<TButton>(FindComponentByName(card_.form.get(), Name, true));
  }
  std::string Warning() {
    return As<TPanel>(FindComponentByName(card_.form.get(), "Panel_Warning", true))->Caption();
  }
  int Count(const char* Table, const char* Field, int Value) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    int n = 0;
    for (t->First(); !t->Eof(); t->Next()) n += t->FieldByName(Field)->AsInteger() == Value;
    return n;
  }
  void LockByUser() {
    Owned<TDataSet> t(Connection()->OpenDataSet("REG_RF", true));
    t->Edit();
    t->FieldByName("КодБлок")->SetAsInteger(1);
    t->Post();
  }

  GuestCard card_;
};

TEST_F(KaloRegRFCard, ANewRegistrationIsTypedInWithTheHotelsAddressAndFocusOnTheRoom) {
  Open(ROW_INSERT);
  EXPECT_EQ(F("АдрРегистр")->AsInteger(), 72);
  EXPECT_EQ(F("N регистр")->AsInteger(), 6);
  EXPECT_EQ(F("ДатаРегист")->AsDateTime(), std::floor(Now()));
  QImage image = Draw(card_.form.get(), "reg_rf_card_new.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
  EXPECT_TRUE(HasFocusIn("Комната"));
  // The residence address is chosen among addresses of residence.
  auto* choice = As<TDBObjectChoice>(Frame("КодАдреса")->GetControl());
  ASSERT_NE(choice, nullptr);
  EXPECT_GE(choice->RequestList()->IndexOf(kResidenceAddressRequest), 0);
}

TEST_F(KaloRegRFCard, ACitizenIsRegisteredThroughTheCardsControls) {
  Open(ROW_INSERT);
  card_.form->Show();
  QCoreApplication::processEvents();
  auto* room = As<TDBEdit>(Frame("Комната")->GetControl());
  ASSERT_NE(room, nullptr);
  room->SetText("7");
  room->DataLink()->Modified();
  room->DataLink()->UpdateRecord();
  EXPECT_EQ(F("Комната")->AsString(), "7");
  F("КодЛицаРФ")->SetAsInteger(4);
  // A departure before the registration is refused on saving and nothing is stored.
  F("ДатаВыбыт")->SetAsDateTime(std::floor(Now()) - 1);
  EXPECT_EQ(SaveMessage(), "Дата выбытия не должна быть меньше даты регистрации.");
  EXPECT_EQ(Count("REG_RF", "КодЛицаРФ", 4), 0);
  F("ДатаВыбыт")->Clear();
  EXPECT_EQ(SaveMessage(), "");
  ASSERT_EQ(Count("REG_RF", "КодЛицаРФ", 4), 1);
  EXPECT_EQ(Stored("REG_RF", 2, "Комната").ToString(), "7");
  EXPECT_EQ(Stored("REG_RF", 2, "N регистр").ToInt64(), 6);
  EXPECT_EQ(Stored("REG_RF", 2, "АдрРегистр").ToInt64(), 72);
}

TEST_F(KaloRegRFCard, TwoActualHotelAddressesLeaveTheAddressEmptyAndFocused) {
  AddRow(Connection(), "ADDR_REG", {{"КодАдрРег", 2}, {"КодАдреса", 73}, {"КодАктуал", 1}});
  Open(ROW_INSERT);
  EXPECT_TRUE(F("АдрРегистр")->IsNull());
  card_.form->Show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(HasFocusIn("АдрРегистр"));
}

TEST_F(KaloRegRFCard, ACopyIsRegisteredTodayAndTheCardSaysSo) {
  ShownMessages shown;
  Open(ROW_DOUBLE);
  EXPECT_EQ(F("ДатаРегист")->AsDateTime(), std::floor(Now()));
  card_.form->Show();
  QCoreApplication::processEvents();
  for (int i = 0; i < 100 && shown.texts.empty(); ++i) GetIdleManager(card_.form.get())->Perform();
  EXPECT_EQ(shown.texts, std::vector<std::string>{_SRegRFDatePreset});
}

TEST_F(KaloRegRFCard, AnAddressBroughtAlongStaysChoosableUntilTheNextPreparation) {
  Open(ROW_MODIFY);
  auto* choice = As<TDBObjectChoice>(Frame("КодАдреса")->GetControl());
  card_->AddAttr(kKeptAddressAttr, Variant(int32_t{80}));
  auto* check = new TFHRegFRAddressTypeCheck(card_.form.get());
  check->ApplyRequest();
  EXPECT_GE(choice->RequestList()->IndexOf(kResidenceAddressRequest), 0);
  GetRecordController(card_.record.get())->SendPrepareRecord();
  EXPECT_TRUE(card_->get_Attr(kKeptAddressAttr).IsClear());
}

TEST_F(KaloRegRFCard, ACorrectionIsANewRecordWithAllButTheNumberAndWithItsNotes) {
  Open(ROW_MODIFY);
  EXPECT_EQ(Warning(), _SRegPassedToMinistry);
  ASSERT_TRUE(Button("Button_Correction")->Enabled());
  ShownMessages shown;
  Button("Button_Correction")->Click();
  ASSERT_EQ(shown.texts.size(), 1u);  // the confirmation
  EXPECT_EQ(Count("REG_RF", "КодЛицаРФ", 3), 2);
  EXPECT_EQ(card_->FieldByName("КодРегРФ")->AsInteger(), 2);
  EXPECT_TRUE(Stored("REG_RF", 2, "N регистр").IsNull());
  EXPECT_TRUE(Stored("REG_RF", 2, "КодРегТер").IsNull());
  EXPECT_EQ(Stored("REG_RF", 2, "Комната").ToString(), "12");
  EXPECT_EQ(Warning(), _SRegEditableUntilSent);
  EXPECT_EQ(Stored("REG_RF", 2, "ДокумРФ").ToInt64(), 10);
  EXPECT_EQ(Stored("REG_RF", 2, "ДатаВыбыт").ToDouble(), std::floor(Now()));
  EXPECT_EQ(Count("RNOTE_RF", "КодРегРФ", 2), 2);
  EXPECT_EQ(Count("RNOTE_RF", "КодРегРФ", 1), 2);
}

// A correction the clerk cancels leaves nothing behind: the new
// registration goes with the notes copied to it, the old one keeps its own.
TEST_F(KaloRegRFCard, ACancelledCorrectionTakesItsCopiedNotesAlong) {
  Open(ROW_MODIFY);
  // As the program's wiring has it for registrations.
  GetRecordController(card_.record.get())->DeletePrepostedOnCancel = true;
  ShownMessages shown;
  Button("Button_Correction")->Click();
  ASSERT_EQ(card_->FieldByName("КодРегРФ")->AsInteger(), 2);
  ASSERT_EQ(Count("RNOTE_RF", "КодРегРФ", 2), 2);
  EXPECT_NO_THROW(card_->Cancel());
  EXPECT_EQ(Count("REG_RF", "КодЛицаРФ", 3), 1);
  EXPECT_EQ(Count("RNOTE_RF", "КодРегРФ", 2), 0);
  EXPECT_EQ(Count("RNOTE_RF", "КодРегРФ", 1), 2);
  EXPECT_EQ(shown.texts.size(), 1u) << "the confirmation alone";
}

TEST_F(KaloRegRFCard, AProlongationStartsTodayWithoutWhatIsObsolete) {
  Open(ROW_MODIFY);
  ShownMessages shown;
  Button("Button_Prolong")->Click();
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0],
            "В регистрации используются неактуальные данные:\r\n - документа, удостоверяющего "
            "личность (истёк срок действия),\r\n - организации.\r\nЭти сведения не будут "
            "перенесены в новую регистрацию.");
  ASSERT_EQ(Count("REG_RF", "КодЛицаРФ", 3), 2);
  EXPECT_EQ(Stored("REG_RF", 2, "ДатаРегист").ToDouble(), std::floor(Now()));
  for (const char* left : {"N регистр", "ДатаВыбыт", "КодРегТер", "ДокумРФ", "КодОрганиз"}) {
    EXPECT_TRUE(Stored("REG_RF", 2, left).IsNull()) << left;
  }
  EXPECT_EQ(Stored("REG_RF", 2, "АдрРегистр").ToInt64(), 72);
  EXPECT_EQ(Stored("REG_RF", 2, "Комната").ToString(), "12");
  EXPECT_EQ(Count("RNOTE_RF", "КодРегРФ", 2), 2);
}

// The report folder of the test and the file its preview was asked to show.
std::string gReports, gShown;
void AnswerStorageDir(void*, TComEvent& Event) {
  static_cast<TEvent_GetStorageDir*>(Event.Data)->Dir = gReports;
  Event.Handled = true;
}

TEST_F(KaloRegRFCard, FormFivePrintsTheRegisteredCitizenOfTheCardsRecordOnly) {
  // Form 5 as an administrator puts it in the report folder: the report
  // (stored as its text form, UTF-8) and its RTF template.
  TempDir reports;
  gReports = reports.path();
  const std::string fixtures = KALO_FIXTURES_DIR;
  const std::string form =
      os::Utf8ToCp1251(testsupport::ReadFile(fixtures + "/FORMA5.RWF.component"));
  TMemoryStream text;
  text.Write(form.data(), static_cast<int32_t>(form.size()));
  text.Seek(0, soBeginning);
  TFileStream report(reports / kForm5Report, fmCreate);
  ObjectTextToBinary(text, report);
  report.Close();
  std::filesystem::copy_file(fixtures + "/FORMA5.rtf", reports / kForm5Template);
  // The card's registration comes second; the first one's citizen must not
  // print (new rows take the keys the database gives).
  const auto citizen = [&](int RecNo, const char* Surname, const char* Name) {
    Owned<TDataSet> t(Connection()->OpenDataSet("PERS_RF", true));
    if (RecNo == 0) {
      t->Append();
    } else {
      t->SetRecNo(RecNo);
      t->Edit();
    }
    t->FieldByName("Фамилия")->SetAsString(Surname);
    t->FieldByName("Имя")->SetAsString(Name);
    t->Post();
    return t->FieldByName("КодЛицаРФ")->AsInteger();
  };
  const int32_t other = citizen(1, "Сидоров", "Олег");
  const int32_t own = citizen(0, "Петров", "Иван");
  {
    Owned<TDataSet> t(Connection()->OpenDataSet("REG_RF", true));
    t->Edit();
    t->FieldByName("КодЛицаРФ")->SetAsInteger(other);
    t->Post();
    t->Append();
    t->FieldByName("КодЛицаРФ")->SetAsInteger(own);
    t->FieldByName("Комната")->SetAsString("30");
    t->Post();
  }
  InstallAppEventHandler(kEvGetStorageDir, ProcToEventHandler(&AnswerStorageDir));
  // The engine's report executors, as the program's database library
  // installs them at its start.
  InstallRWFHandlers(true);
  const TShowReportResultProc preview = ShowReportResultProc;
  const TEnterUserParamProc entry = EnterUserParamProc;
  ShowReportResultProc = [](const std::string& FileName, bool, TObject*) { gShown = FileName; };
  EnterUserParamProc = &EnterUserParamDialog;
  gShown.clear();
  Open(ROW_MODIFY, 2);
  card_.form->Show();
  ShownMessages messages;
  ModalScript script({[](TCustomForm* window) {
    ADD_FAILURE() << "a window: " << window->ClassName() << " " << window->Caption();
    window->SetModalResult(mrCancel);
  }});
  Button("Button_Form5")->Click();
  EXPECT_EQ(messages.texts, std::vector<std::string>{});
  ShowReportResultProc = preview;
  EnterUserParamProc = entry;
  InstallRWFHandlers(false);
  RemoveAppEventHandler(kEvGetStorageDir, ProcToEventHandler(&AnswerStorageDir));

  ASSERT_FALSE(gShown.empty()) << "nothing shown";
  EXPECT_TRUE(card_.form->Visible()) << "a form by template keeps its card open";
  // What an independent reader finds in the filled form.
  std::string utf8 = testsupport::ReadFile(
      testsupport::ConvertWithOffice(gShown, "txt:Text (encoded):UTF8", reports.path()));
  if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);  // the byte-order mark
  for (const char* line : {"Форма № 5", "Фамилия: Петров", "Имя: Иван", "Комната: 30"}) {
    EXPECT_NE(utf8.find(os::Cp1251ToUtf8(line)), std::string::npos) << line << "\n" << utf8;
  }
  EXPECT_EQ(utf8.find(os::Cp1251ToUtf8("Сидоров")), std::string::npos) << utf8;
}

TEST_F(KaloRegRFCard, TheCommandsAreRefusedWhereTheyDoNotApply) {
  // Without a departure the prolongation says what is missing.
  {
    Owned<TDataSet> t(Connection()->OpenDataSet("REG_RF", true));
    t->Edit();
    t->FieldByName("ДатаВыбыт")->Clear();
    t->Post();
  }
  Open(ROW_MODIFY);
  ShownMessages shown;
  EXPECT_THROW(Button("Button_Prolong")->Click(), EAbort);
  EXPECT_EQ(shown.texts, std::vector<std::string>{"Укажите дату и время убытия гражданина РФ."});
  EXPECT_EQ(Count("REG_RF", "КодЛицаРФ", 3), 1);
  // Nothing sent and nothing accepted: no correction.
  card_ = {};
  {
    Owned<TDataSet> t(Connection()->OpenDataSet("REG_RF", true));
    t->Edit();
    t->FieldByName("КодРегТер")->Clear();
    t->Post();
  }
  Open(ROW_MODIFY);
  EXPECT_FALSE(Button("Button_Correction")->Enabled());
  EXPECT_TRUE(Button("Button_Form5")->Enabled());
  EXPECT_EQ(Warning(), _SRegEditableUntilSent);
  // A user's lock stops every command and says so.
  card_ = {};
  LockByUser();
  Open(ROW_MODIFY);
  for (const char* name : {"Button_Correction", "Button_Prolong", "Button_Form5"}) {
    EXPECT_FALSE(Button(name)->Enabled()) << name;
  }
  EXPECT_EQ(Warning(), _SRegLockedByUser);
}

}  // namespace
