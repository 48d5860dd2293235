// The pre-registration card assembled by its routine through the program's
// slot, over the demo database's pre-registrations: what manual input
// requires, the names an import must bring, the address fields that the
// citizenship leaves open, the document types its choice lists offer, and
// the question about missing scans. The cards are drawn for a look.
#include "app/cards/predreg_card.h"

#include <gtest/gtest.h>

#include <set>

#include "app/cards/frame_choice.h"
#include "app/cards/predreg_document_requests.h"
#include "app/cards/predreg_rules.h"
#include "app/cards/predreg_validators.h"
#include "app/workspace/workspace_slots.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/requests.h"
#include "dbui/settings/ks_settings.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "tests/app/cards/card_slot.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

using testsupport::AddRow;

constexpr char kPreRegistrationLayout[] = "{3B9B0F36-DA72-4110-AC8B-6D6A72B6D877}";
// The codes are arbitrary keys; what tells the two states apart is КодВъезда, which SetUp gives as
// 1 for the visa state and 2 for the visa-free one.
constexpr int32_t kVisaState = 100, kVisaFreeState = 101;

// The demo's pre-registrations with the table of their scans and the guest
// dictionaries.
void DescribePreRegistrationTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  // The settings table is needed because the last test writes the switch that turns the scan check
  // off.
  DescribeSettingsTable(d);
}

// Message boxes answered with Answer; their texts kept.
struct Answering {
  // Static because the replacement procedure is a lambda that captures nothing. The texts also
  // outlive the object, so a test can still read them after the hook is restored.
  static inline int answer = kMbResultOk;
  static inline std::vector<std::string> texts;
  // Initialised before the constructor's body runs, so it holds the previous procedure and not the
  // replacement.
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  explicit Answering(int Answer) {
    answer = Answer;
    texts.clear();
    MessageBoxWindowProc = [](const std::string& Text, int, int) {
      texts.push_back(Text);
      return answer;
    };
  }
  ~Answering() { MessageBoxWindowProc = saved; }
};

// SetUp fills the dictionaries and one pre-registration. A test then opens a card, changes fields
// and reads the outcome through PagesShown, PostMessage and Offered. The rules react to a field's
// assignment, so most checks need no post.
class PreRegistrationCard : public GuestCardTest {
 protected:
  PreRegistrationCard() : GuestCardTest(DescribePreRegistrationTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", kVisaState}, {"КодВъезда", 1}});
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", kVisaFreeState}, {"КодВъезда", 2}});
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", kRussianCitizenship}, {"КодВъезда", 2}});
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", kStatelessCitizenship}, {"КодВъезда", 1}});
    // One type per group: 21 a Russian passport, 10 a foreign one, 2 a visa,
    // 15 a stateless person's certificate, 30 a stateless residence permit.
    for (auto [type, group] : {std::pair{21, 1}, {10, 2}, {2, 3}, {15, 5}, {30, 10}}) {
      // Both rows are needed: Offered reads the types from S_DOCUM, while GR_DOC ties each to its
      // group, for example type 10 to group 2.
      AddRow(Connection(), "S_DOCUM", {{"КодВидДок", type}});
      AddRow(Connection(), "GR_DOC", {{"КодВидДок", type}, {"КодГруппы", group}});
    }
    // Input mode 2 with Latin names only: the card opened on this row shows the two automatic
    // pages and requires no Russian name.
    AddRow(Connection(), "PREDREG",
           {{"КодПредРег", 1}, {"КодРежВвод", 2}, {"ФамилияЛат", "SMITH"}, {"ИмяЛат", "JOHN"}});
  }
  void TearDown() override {
    // The card is released while the base fixture still stands, since its form and record were
    // opened over that fixture's tables.
    card_ = {};
    GuestCardTest::TearDown();
  }
  void Open(TRowCommand Command) {
    card_ = OpenCard("PREDREG", kPreRegistrationLayout, Command);
    ASSERT_TRUE(AttachCardBySlot("CardHandlers_PREDREG", card_, Command));
  }
  TField* F(const char* Name) { return card_.Field(Name); }
  // Which of the input mode's pages the card shows.
  std::vector<bool> PagesShown() {
    // The flags keep the order of the names below, so {true, false, false} means that the manual
    // page alone is visible.
    std::vector<bool> shown;
    for (const char* name : {"ControlLoader_PredReg_Manual", "ControlLoader_PredReg_Auto",
                             "ControlLoader_PredReg_AutoPage2"}) {
      shown.push_back(As<TControl>(FindComponentByName(card_.form.get(), name, true))->Visible());
    }
    return shown;
  }
  // The message that refuses the post, empty when the record is saved.
  std::string PostMessage() {
    // A refusal can arrive as an exception or as a shown box, so both are turned into a text. Any
    // other exception leaves the function and fails the test.
    ShownMessages shown;
    try {
      card_->Post();
    } catch (const EAbortValidation& e) {
      return e.Message();
    }
    return shown.texts.empty() ? "" : shown.texts.front();
  }
  // The document types the choice list of Frame offers.
  std::set<int> Offered(const char* Frame, const char* Request) {
    TDBObjectChoice* choice = FrameChoice(card_.form.get(), Frame);
    EXPECT_NE(choice, nullptr) << Frame;
    // EXPECT_NE does not stop the function, and gtest's fatal assertions cannot be used in one
    // that returns a value, hence the explicit return before the pointer is used.
    if (choice == nullptr) return {};
    // The request is looked up by name among those now on the choice. If it is not there, nothing
    // narrows the list and the whole of S_DOCUM counts as offered, which in this fixture is all
    // five types.
    const int at = choice->RequestList()->IndexOf(Request);
    Owned<TDataSet> types(
        at < 0 ? Connection()->OpenDataSet("S_DOCUM", true)
               : SelectByRequest(Connection(), "S_DOCUM",
                                 static_cast<tRootReq*>(choice->RequestList()->GetObject(at))));
    // A set makes the comparison independent of row order and of a type returned twice.
    std::set<int> offered;
    for (types->First(); !types->Eof(); types->Next())
      offered.insert(types->FieldByName("КодВидДок")->AsInteger());
    return offered;
  }

  GuestCard card_;
};

TEST_F(PreRegistrationCard, ANewManualOneRequiresTheGuestAndFollowsTheCitizenship) {
  Open(ROW_INSERT);
  // A record that may be changed may become a registration.
  auto* button = As<TControl>(FindComponentByName(card_.form.get(), "Button_CreateRegistry", true));
  EXPECT_EQ(button->Parent(), card_.form->ControlPanel);
  EXPECT_TRUE(button->Enabled());
  // Without a state every identity document is offered.
  EXPECT_EQ(Offered("DBEditFrame_DocTypeCode_Manual", kIdentityTypesRequest),
            (std::set<int>{21, 10, 15}));
  // The mode is assigned after the card is attached, so the checks below see the rules follow the
  // change.
  F("КодРежВвод")->SetAsInteger(kManualInputMode);
  for (const char* name : {"КодПола", "Фамилия", "Имя"}) EXPECT_TRUE(F(name)->Required()) << name;
  EXPECT_FALSE(F("Вид ДПП")->Required());
  // A state with КодВъезда 1 makes the three ДПП fields required, closes the region and narrows
  // the residence documents to type 2, the one in group 3.
  F("КодГос-ва")->SetAsInteger(kVisaState);
  for (const char* name : {"Вид ДПП", "Серия ДПП", "Номер ДПП"}) {
    EXPECT_TRUE(F(name)->Required()) << name;
  }
  EXPECT_FALSE(GetFieldEnabled(F("Регион")));
  EXPECT_EQ(Offered("DBEditFrame_DPPType", kResidenceTypesOfStateRequest), (std::set<int>{2}));
  F("КодГос-ва")->SetAsInteger(kVisaFreeState);
  EXPECT_FALSE(F("Вид ДПП")->Required());
  // A citizen of Russia types the Russian address; a chosen address closes
  // the address as text, and leaving Russia clears it all.
  F("КодГос-ва")->SetAsInteger(kRussianCitizenship);
  EXPECT_EQ(Offered("DBEditFrame_DPPType", kResidenceTypesOfStateRequest),
            (std::set<int>{21, 10, 2, 15, 30}));
  F("Регион")->SetAsString("Москва");
  // Typed before an address is chosen, so that the later null check proves the text was cleared
  // and not merely never filled.
  F("АдрМЖСтрок")->SetAsString("ул. Тверская, 1");
  EXPECT_TRUE(GetFieldEnabled(F("АдрМЖСтрок")));
  F("КодАдреса")->SetAsString("77");
  EXPECT_FALSE(GetFieldEnabled(F("АдрМЖСтрок")));
  EXPECT_TRUE(F("АдрМЖСтрок")->IsNull());
  F("КодГос-ва")->SetAsInteger(kVisaState);
  EXPECT_TRUE(F("Регион")->IsNull());
  EXPECT_TRUE(F("КодАдреса")->IsNull());
  // With the chosen address gone, the address as text opens again.
  EXPECT_TRUE(GetFieldEnabled(F("АдрМЖСтрок")));
  F("Фамилия")->SetAsString("Иванов");
  QImage image = Draw(card_.form.get(), "predreg_card_new.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
  EXPECT_EQ(PagesShown(), (std::vector<bool>{true, false, false}));
  // A manual name keeps to its alphabet, an imported one need not.
  F("ФамилияЛат")->SetAsString("Иванов");
  // The controller is asked directly, without a post. The same Cyrillic value is checked twice and
  // only the input mode changes in between, so the mode alone decides the result.
  EXPECT_THROW(
      GetRecordController(card_.record.get())->ValidateField(F("ФамилияЛат"), false, nullptr),
      EAbortValidation);
  F("КодРежВвод")->SetAsInteger(kImportInputMode);
  EXPECT_NO_THROW(
      GetRecordController(card_.record.get())->ValidateField(F("ФамилияЛат"), false, nullptr));
}

TEST_F(PreRegistrationCard, AnImportedOneNeedsBothNamesInOneAlphabet) {
  Open(ROW_MODIFY);
  EXPECT_EQ(F("ФамилияЛат")->AsString(), "SMITH");
  QImage image = Draw(card_.form.get(), "predreg_card_imported.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
  EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true, true}));
  for (const char* name : {"КодПола", "Фамилия", "Имя"}) EXPECT_FALSE(F(name)->Required()) << name;
  // Imported names are not held to the alphabets.
  card_->Edit();
  // A Cyrillic name in the Latin field beside SMITH: the post must still succeed.
  F("ИмяЛат")->SetAsString("Жан");
  EXPECT_EQ(PostMessage(), "");
  struct Case {
    const char* surname;
    const char* name;
    const char* surnameLat;
    const char* nameLat;
    std::string message;
  };
  // One alphabet needs both surname and name. Half a pair is refused with the label of its missing
  // half: JOHN alone names ФамилияЛат. With all four empty the general message appears, and a full
  // Russian pair passes without Latin names.
  const Case cases[] = {
      {"Иванов", "", "", "", Format(_SRequiredFieldEmpty, F("Имя")->DisplayLabel().c_str())},
      {"", "Иван", "", "", Format(_SRequiredFieldEmpty, F("Фамилия")->DisplayLabel().c_str())},
      {"", "", "", "JOHN", Format(_SRequiredFieldEmpty, F("ФамилияЛат")->DisplayLabel().c_str())},
      {"", "", "", "", _SPreRegistrationNamesRequired},
      {"Иванов", "Иван", "", "", ""},
  };
  for (const Case& c : cases) {
    // All four names are written in each case, so nothing stored or left by an earlier case can
    // complete a pair.
    card_->Edit();
    F("Фамилия")->SetAsString(c.surname);
    F("Имя")->SetAsString(c.name);
    F("ФамилияЛат")->SetAsString(c.surnameLat);
    F("ИмяЛат")->SetAsString(c.nameLat);
    EXPECT_EQ(PostMessage(), c.message) << c.surname << "|" << c.name << "|" << c.nameLat;
    // A refused post leaves the record in editing; cancelling it lets the next case start from the
    // stored row.
    if (card_->State() != dsBrowse) card_->Cancel();
  }
}

TEST_F(PreRegistrationCard, ChangingTheStateSwitchesTheIdentityDocumentsOnlyWhenItChanges) {
  Open(ROW_MODIFY);
  card_->Edit();
  const char* frame = "DBEditFrame_DocTypeCode_Manual";
  F("КодГос-ва")->SetAsInteger(kVisaState);
  EXPECT_EQ(Offered(frame, kIdentityTypesRequest), (std::set<int>{10}));
  // Both states are foreign, so the offer must stay at type 10 although the entry regime differs.
  F("КодГос-ва")->SetAsInteger(kVisaFreeState);
  EXPECT_EQ(Offered(frame, kIdentityTypesRequest), (std::set<int>{10}));
  F("КодГос-ва")->SetAsInteger(kRussianCitizenship);
  EXPECT_EQ(Offered(frame, kIdentityTypesRequest), (std::set<int>{21}));
  F("КодГос-ва")->SetAsInteger(kStatelessCitizenship);
  EXPECT_EQ(Offered(frame, kIdentityTypesRequest), (std::set<int>{15}));
  EXPECT_EQ(Offered("DBEditFrame_DPPType", kResidenceTypesOfStateRequest), (std::set<int>{30}));
  // Going back to Russia must replace the stateless person's list: type 21 is offered again and 15
  // is gone.
  F("КодГос-ва")->SetAsInteger(kRussianCitizenship);
  EXPECT_EQ(Offered(frame, kIdentityTypesRequest), (std::set<int>{21}));
}

TEST_F(PreRegistrationCard, AForeignersManualOneWithoutScansIsQuestioned) {
  // Every field the visa regime requires is filled, so the question about scans is the only thing
  // that can stop a post.
  AddRow(Connection(), "PREDREG",
         {{"КодПредРег", 2},
          {"КодРежВвод", kManualInputMode},
          {"Фамилия", "Смит"},
          {"Имя", "Джон"},
          {"КодПола", 1},
          {"КодГос-ва", kVisaState},
          {"Вид ДУЛ", 10},
          {"Вид ДПП", 2},
          {"Серия ДПП", "12"},
          {"Номер ДПП", "345"}});
  card_ = OpenCard("PREDREG", kPreRegistrationLayout, ROW_MODIFY, 2);
  AttachPreRegistrationCard(card_.form.get());
  // Numbers the patronymics (О1, О2 and so on), so each post carries a real change.
  int edits = 0;
  // Returns how many boxes were shown and whether the record was saved. A post given up is
  // cancelled, so the next call can edit again.
  auto post = [&](int Answer) {
    Answering answering(Answer);
    card_->Edit();
    F("Отчество")->SetAsString("О" + std::to_string(++edits));
    bool saved = true;
    try {
      card_->Post();
    } catch (const EAbort&) {
      card_->Cancel();
      saved = false;
    }
    return std::pair{static_cast<int>(Answering::texts.size()), saved};
  };
  EXPECT_EQ(post(kMbResultCancel), std::pair(1, false));
  EXPECT_EQ(Answering::texts, std::vector<std::string>{_SPreRegistrationScansMissing});
  // The scans are still missing, but answering OK saves the record after the one question.
  EXPECT_EQ(post(kMbResultOk), std::pair(1, true));
  // The passport alone is not enough under the visa regime.
  AddRow(Connection(), "PR_FILE", {{"КодФайлаПР", 1}, {"КодПредРег", 2}, {"КодВидДок", 10}});
  EXPECT_EQ(post(kMbResultCancel), std::pair(1, false));
  AddRow(Connection(), "PR_FILE", {{"КодФайлаПР", 2}, {"КодПредРег", 2}, {"КодВидДок", 2}});
  // Scans of types 10 and 2 now match the record's two documents. Cancel is the answer prepared,
  // so a save shows that nothing was asked.
  EXPECT_EQ(post(kMbResultCancel), std::pair(0, true));
  // A citizen of Russia is never asked; nor is anyone with the checks off.
  Owned<TDataSet> scans(Connection()->OpenDataSet("PR_FILE", true));
  while (!scans->IsEmpty()) scans->Delete();
  card_->Edit();
  F("КодГос-ва")->SetAsInteger(kRussianCitizenship);
  EXPECT_EQ(post(kMbResultCancel), std::pair(0, true));
  card_->Edit();
  // The visa state without scans was questioned above, so here only the setting written next can
  // explain the silence.
  F("КодГос-ва")->SetAsInteger(kVisaState);
  WriteBooleanSettingToDB(Connection(), "kalo.do_not_check_for_scans", true);
  EXPECT_EQ(post(kMbResultCancel), std::pair(0, true));
}

}  // namespace
