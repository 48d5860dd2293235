// The guest domain's wiring into the framework: which card each guest table
// gets and what is attached to it, the answers to the framework's questions
// about presets, duplicates and row commands, the actuality command of the
// organisation and host-side browsers, and a start and stop that leave the
// application list as they found it.
#include "guestdomain/forms/guestcore_cnstr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "descriptions/components/component_utils.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/forms/change_actuality_plugin.h"
#include "guestdomain/forms/russian_address_switch.h"
#include "guestdomain/wiring/guestcore_app_handlers.h"
#include "platform/classes/actions.h"
#include "platform/classes/persistent.h"
#include "platform/widgets/forms.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/handler_counts.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/compound_keys_cache.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/row_command_checkers.h"

namespace {

// The handlers on an object and, for a component, on everything it owns.
int HandlerTotal(TSBaseClass* Object) {
  // Follows ownership, not the visual parent, down to the last owned component. An object that is
  // no component counts with its own handlers alone.
  int total = 0;
  // Component notifications are listened to by the framework's own card
  // machinery on the creation path the wiring takes, not by the guest domain.
  for (const auto& [id, n] : HandlerCounts(Object))
    if (id != kEvComponentNotification) total += n;
  if (auto* component = As<TComponent>(Object)) {
    for (int i = 0; i < component->ComponentCount(); ++i)
      total += HandlerTotal(component->Components(i));
  }
  return total;
}

void DescribeWiredTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddRegistrationDemoTables(d);
  ksttest::AddAddressDemoTables(d);
  ksttest::AddExportDemoTables(d);
  // The users as the demo database has them, password hash included.
  using ksttest::demo::kAutoKey;
  using ksttest::demo::kData;
  using ksttest::demo::kInput;
  ksttest::demo::AddDemoTable(d, "USERS", "Пользователи",
                              {{"ЛичныйКод", "Личный код", indLongInt, 11, kAutoKey},
                               {"Логин", "Логин", indASCII, 20, kData},
                               {"ИмяПольз.", "Имя пользователя", indASCII, 60, kData},
                               {"ХешПароль", "Хеш пароля", indASCII, 64, kInput},
                               {"Уровень", "Уровень", indByte, 3, kInput},
                               {"Код роли", "Роль", indLongInt, 11, kInput},
                               {"КодПольз.", "Отдел", indLongInt, 11, kInput},
                               {"Заблокиров", "Заблокирован", indBoolean, 1, kInput}});
}

// Runs with the guest handlers wired but without GuestcoreCnstr, whose counted start and stop have
// their own test at the end.
class GuestcoreWiring : public GuestCardTest {
 protected:
  GuestcoreWiring() : GuestCardTest(DescribeWiredTables) {}
  // The wiring comes after the base fixture is set up and is removed before that is torn down, so
  // the base runs both steps without the guest handlers.
  void SetUp() override {
    GuestCardTest::SetUp();
    WireGuestcore(true);
  }
  void TearDown() override {
    WireGuestcore(false);
    GuestCardTest::TearDown();
  }

  // Each call opens a separate dataset that the caller owns, so a list and a record over one table
  // keep their own positions and states.
  Owned<TDataSet> Open(const char* Table) {
    return Owned<TDataSet>(Connection()->OpenDataSet(Table, true));
  }
};

// Whether the guest domain attaches anything is found by building each card twice, once through
// the framework's question and once directly from its frame, and comparing the numbers of
// handlers.
TEST_F(GuestcoreWiring, EachGuestTableGetsItsCardAndItsHandlers) {
  struct Case {
    const char* table;
    const char* root;
    bool handlers;
  };
  const Case cases[] = {
      {"PERSON", "Frame_PERSON_Common", true},
      {"DOCUMENT", "Frame_DOCUMENT_Common", true},
      {"ADDRESS", "Frame_ADDRESS_Common", true},
      {"HOSTSIDE", "Frame_HOSTSIDE", true},
      {"PERS_RF", "Frame_PERS_RF", true},
      {"LEG_REPR", "Frame_LEG_REPR", true},
      {"REGISTRY", "Frame_REGISTRY_Common", true},
      {"SNILS", "Frame_SNILS", true},
      {"REG_RF", "Frame_REG_RF_Common", true},
      // Cards without a form handler of the guest domain.
      {"COMPANY", "Frame_COMPANY_Common", false},
      {"FRG_ADDR", "Frame_FRG_ADDR", false},
      {"S_DISTR", "Frame_S_DISTR", false},
      {"ADDROBJ", "FrameSU_ADM", false},
      {"MDF_ADDR", "Frame_MDF_ADDR", false},
      {"PRJ_PROT", "Frame_PRJ_PROT", false},
      {"USERS", "Frame_HOSTSIDE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Owned<TDataSet> list = Open(c.table);
    Owned<TDataSet> record = Open(c.table);
    // The record is already in insert state when the card is built, matching the ROW_INSERT passed
    // with it.
    record->Append();
    Owned<TForm> card(CreateForm(list.get(), record.get(), ROW_INSERT));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(TryFindComponentByName(card.get(), c.root, true), nullptr);
    // The same card built without the guest domain's preparation.
    std::string frame;
    // A table missing from the list leaves the frame name empty, and the bare card is then asked
    // for without one.
    for (const TGuestcoreCardFrame& f : GuestcoreCardFrames())
      if (f.TableName == c.table) frame = f.FrameId;
    // The bare card needs a record of its own: handlers the first card put on its record would
    // otherwise be counted on both sides.
    Owned<TDataSet> bareRecord = Open(c.table);
    bareRecord->Append();
    Owned<TForm> bare(CreateFormByCommand(list.get(), bareRecord.get(), frame, ROW_INSERT));
    // The record counts along with the card, since a handler may sit on the dataset rather than on
    // a component. For the false cases the guest path must add nothing to the bare total.
    EXPECT_EQ(HandlerTotal(card.get()) + HandlerTotal(record.get()) >
                  HandlerTotal(bare.get()) + HandlerTotal(bareRecord.get()),
              c.handlers);
    card.reset();
    bare.reset();
  }
}

// The edit frames of a card and of everything it owns.
void CollectEditFrames(TComponent* Owner, std::vector<TDBEditFrame*>& Frames) {
  // Appends to the caller's vector without clearing it, a frame before the frames it owns. The
  // starting component itself is not collected.
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* child = Owner->Components(i);
    if (auto* frame = As<TDBEditFrame>(child)) Frames.push_back(frame);
    CollectEditFrames(child, Frames);
  }
}

// The cards of the register, the district dictionary, the house modifiers,
// the prepared sends, the users and the Russian citizens' registrations
// show a stored record: each edit frame finds its field, no frame shows a
// user's password hash, and a registration's address alternatives lie on
// its flag's link.
TEST_F(GuestcoreWiring, CardsOfTheOtherTablesShowTheirRecords) {
  // One row is stored for each of the six tables before any card is opened, so every card has a
  // record to show.
  Add("ADDROBJ", {{"AOID", "5B0E2D3A-0001-4F6B-9C55-0A1B2C3D4E5F"},
                  {"AOGUID", "0C5B2444-70A0-4932-980C-B4DC0D3F02B5"},
                  {"ПолнНазвОб", "г Москва, ул Тверская"},
                  {"FORMALNAME", "Тверская"},
                  {"КодУровИер", 7},
                  {"КодАктОбкт", 1},
                  {"ОКАТО", "45286585000"},
                  {"REGIONCODE", "77"},
                  {"STREETCODE", "0421"}});
  Add("S_DISTR", {{"КодГрРайон", 3}, {"НаимРайона", "Тверской"}, {"ОКАТО", "45286585000"}});
  Add("MDF_ADDR", {{"КодАдреса", 1}, {"Порядок", 1}, {"ТипМодфДом", 2}, {"Модификат", "2"}});
  Add("PRJ_PROT", {{"ТипВыгруз", 1}, {"КодРежПос", 1}, {"ПовторПос", 0}, {"Обработана", false}});
  Add("USERS", {{"Логин", "PORTER"},
                {"ИмяПольз.", "Портье"},
                {"ХешПароль", "9F86D081884C7D659A2FEAA0C55AD015"},
                {"Уровень", 1},
                {"Заблокиров", false}});
  Add("REG_RF", {{"N регистр", 12}, {"КодАдреса", 1}, {"Комната", "204"}});
  struct Case {
    const char* table;
    const char* root;
    const char* picture;
  };
  for (Case c : {Case{"ADDROBJ", "FrameSU_ADM", "card_addrobj.png"},
                 Case{"S_DISTR", "Frame_S_DISTR", "card_s_distr.png"},
                 Case{"MDF_ADDR", "Frame_MDF_ADDR", "card_mdf_addr.png"},
                 Case{"PRJ_PROT", "Frame_PRJ_PROT", "card_prj_prot.png"},
                 Case{"USERS", "Frame_HOSTSIDE", "card_users.png"},
                 Case{"REG_RF", "Frame_REG_RF_Common", "card_reg_rf.png"}}) {
    SCOPED_TRACE(c.table);
    Owned<TDataSet> list = Open(c.table);
    Owned<TDataSet> record = Open(c.table);
    // Unlike the insert cards above, nothing is appended: ROW_MODIFY shows the stored record the
    // dataset stands on after opening.
    Owned<TForm> card(CreateForm(list.get(), record.get(), ROW_MODIFY));
    ASSERT_NE(card, nullptr);
    // Null means the expected root is absent, and the assertion stops the test before its children
    // are walked.
    auto* root = As<TComponent>(TryFindComponentByName(card.get(), c.root, true));
    ASSERT_NE(root, nullptr);
    std::vector<TDBEditFrame*> frames;
    CollectEditFrames(root, frames);
    // Without this a card that built no frames would pass the loop below with nothing checked.
    EXPECT_GT(frames.size(), 2u);
    for (TDBEditFrame* frame : frames) {
      EXPECT_NE(frame->Field(), nullptr) << frame->FieldName();
      // Checked on all six cards, though of these tables it is USERS whose row above carries the
      // field.
      EXPECT_NE(frame->FieldName(), "ХешПароль");
    }
    if (std::string(c.table) == "REG_RF") {
      // The link is looked up from the whole card, and АдресРФ is expected in the link's own
      // virtual dataset, not among the fields of REG_RF.
      TVirtualFieldsLink* link = GetIsRussianAddressVirtualFieldsLink(card.get());
      ASSERT_NE(link, nullptr);
      EXPECT_NE(link->VirtualFieldsDataSet()->FindField("АдресРФ"), nullptr);
    }
    Draw(card.get(), c.picture);
  }
}

// PERS_RF and ADDRESS get values of the fixed kind, COMPANY and HOSTSIDE mere defaults, and PERSON
// nothing. The question goes straight to the application's event list, so no card is involved.
TEST_F(GuestcoreWiring, PresetsOfNewRecords) {
  struct Case {
    const char* table;
    const char* field;  // empty: no preset
    int value;
    TFieldPresetKind kind;
  };
  const Case cases[] = {
      {"PERS_RF", "КодГос-ва", 172, fpkFixed}, {"ADDRESS", "ТипАдреса", 1, fpkFixed},
      {"COMPANY", "КодАктЗап", 1, fpkDefault}, {"HOSTSIDE", "КодАктЗап", 1, fpkDefault},
      {"PERSON", "", 0, fpkDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Owned<TDataSet> t = Open(c.table);
    // The handlers add to this vector through the pointer in the event. It is new for each table,
    // so presets cannot carry over from the case before.
    TFieldPresets presets;
    TEvent_CollectPresets data{t.get(), &presets};
    SendEvent(GetAppEventList(), kEvCollectAppPresets, &data);
    if (*c.field == 0) {
      EXPECT_TRUE(presets.empty());
      continue;
    }
    // Asserted rather than expected, because the lines below read element 0.
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].FieldName, c.field);
    EXPECT_EQ(presets[0].Value.ToInteger(), c.value);
    EXPECT_EQ(presets[0].Kind, c.kind);
    EXPECT_FALSE(presets[0].Strict);
    EXPECT_TRUE(presets[0].Forced);
  }
}

// Tells the dates that must be left blank from those that still take the default date. The table
// counts as well as the field: of DOCUMENT's two dates, one is refused and the other kept.
TEST_F(GuestcoreWiring, BirthAndIssueDatesStayEmptyOnNewRecords) {
  struct Case {
    const char* table;
    const char* field;
    bool need;
  };
  const Case cases[] = {
      {"PERSON", "ДатаРожден", false},
      {"HOSTSIDE", "ДатаРожден", false},
      {"PERS_RF", "ДатаРожден", false},
      {"DOCUMENT", "ДатаВыдачи", false},
      {"DOCUMENT", "СрокДейств", true},
      {"REGISTRY", "ДатаРегист", true},
      // Field names compare exactly.
      {"PERSON", "датарожден", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.field);
    Owned<TDataSet> t = Open(c.table);
    // Need starts as true, so a case expecting true shows that no handler objected, and one
    // expecting false that a handler cleared it.
    TEvent_FieldPresets_NeedPresetDefaultDate data{t.get(), c.field, true};
    SendEvent(GetAppEventList(), kEvAppNeedPresetDefaultDate, &data);
    EXPECT_EQ(data.Need, c.need);
  }
}

TEST_F(GuestcoreWiring, CompoundKeyMessageHasThreeLinesByCarriageReturns) {
  TEvent_GetCompoundErrorDefaultMessage data;
  SendEvent(GetAppEventList(), kEvGetCompoundErrorDefaultMessage, &data);
  EXPECT_EQ(data.Message, kGuestcoreCompoundErrorMessage);
  // Two carriage returns separate three lines, and the next check makes sure that no line feed
  // accompanies them.
  EXPECT_EQ(std::count(data.Message.begin(), data.Message.end(), '\r'), 2);
  EXPECT_EQ(data.Message.find('\n'), std::string::npos);
  // The cut counts bytes. The expected beginning is 20 characters long, blanks included, so the
  // two agree only with one byte per letter.
  EXPECT_EQ(data.Message.substr(0, 20), "Вы хотите добавить з");
}

TEST_F(GuestcoreWiring, DuplicateRulesOfAddressesActivitiesAndInsuranceNumbers) {
  TDBLink* link = Connection()->DBLink();
  // The keys are looked up in the link's dictionary cache, so the event that prepares a link is
  // sent by hand before the cache is asked.
  TEvent_MeridConnection_Prepare prepare{Connection(), link};
  SendEvent(GetAppEventList(), kEvPrepareDBLink, &prepare);
  TDictionaryCache* cache = GetDictionaryCache(link);
  // A table must have exactly one compound key. With none the lambda reports it and returns null,
  // which the assertion in the loop turns into a stop.
  auto key = [&](const char* table) {
    TCompoundKeyDynArray keys;
    cache->FindTableKeys(table, keys);
    EXPECT_EQ(keys.size(), 1u) << table;
    return keys.empty() ? nullptr : keys[0];
  };
  // Stored rows that a second record repeats.
  Add("ADDRESS", {{"КодАдреса", 1}, {"ТипАдреса", 1}, {"Улица", "st"}, {"НомерДома", 5}});
  Add("ADDRESS", {{"КодАдреса", 2}, {"ТипАдреса", 2}, {"Улица", "st2"}, {"НомерДома", 5}});
  Add("COMP_ACT", {{"ТипДеятел", 1}, {"КодОрганиз", 7}});
  Add("COMP_ACT", {{"ТипДеятел", 2}, {"КодОрганиз", 7}});
  Add("SNILS", {{"СНИЛС", "11223344595"}});

  // refused and mayKeep are independent: the repeated СНИЛС raises the error although its key
  // allows duplicates, while the repeated address raises it and may not be kept.
  struct Case {
    const char* table;
    std::initializer_list<std::pair<const char*, Variant>> values;
    bool refused;
    bool mayKeep;
    const char* message;  // empty: the default
  };
  const Case cases[] = {
      {"ADDRESS", {{"ТипАдреса", 1}, {"Улица", "st"}, {"НомерДома", 5}}, true, false, ""},
      // Outside the register a repeated address is not checked.
      {"ADDRESS", {{"ТипАдреса", 2}, {"Улица", "st2"}, {"НомерДома", 5}}, false, false, ""},
      {"COMP_ACT",
       {{"ТипДеятел", 1}, {"КодОрганиз", 7}},
       true,
       false,
       kMainActivityRepeatedMessage},
      {"COMP_ACT",
       {{"ТипДеятел", 2}, {"КодОрганиз", 7}},
       false,
       false,
       kMainActivityRepeatedMessage},
      {"SNILS", {{"СНИЛС", "11223344595"}}, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TCompoundKey* k = key(c.table);
    ASSERT_NE(k, nullptr);
    // These are properties of the key itself, so they are the same for both ADDRESS cases and for
    // both COMP_ACT cases, whether or not the record is refused.
    EXPECT_EQ(k->AllowDuplicating, c.mayKeep);
    EXPECT_EQ(k->ErrorMessage, c.message);
    Owned<TDataSet> t = Open(c.table);
    // The repeated values sit in an appended record that is never posted. Cancel() drops it at the
    // end, so no case adds a row that a later one could collide with.
    t->Append();
    for (const auto& [name, value] : c.values) t->FieldByName(name)->SetAsVariant(value);
    bool refused = false;
    try {
      CheckKeyDuplicates(t.get(), k, true);
    } catch (const ECompoundError&) {
      refused = true;
    }
    EXPECT_EQ(refused, c.refused);
    t->Cancel();
  }
}

// The same command on the same table may be allowed or refused depending on what opened the
// dataset, so the cases differ mainly in the begetter or attribute given to it.
TEST_F(GuestcoreWiring, RowCommandsRefusedOutsideTheirCards) {
  Owned<TDataSet> registry = Open("REGISTRY");
  TDataSource source;
  source.SetDataSet(registry.get());
  // Holds the choices for the whole test, since the datasets in cases have them as begetters.
  // Being declared earlier than cases, it is destroyed after them, and so is the section.
  std::vector<Owned<TDBObjectChoice>> choices;
  // Imitates a choice control on a registration card: the source stands on REGISTRY and the field
  // name says which control it is. For ADDRESS, АдрРегистр refuses an insert and КодАдреса does
  // not.
  auto openedFrom = [&](const char* table, const char* field) {
    auto* choice = choices.emplace_back(MakeOwned<TDBObjectChoice>(nullptr)).get();
    choice->SetDataSource(&source);
    choice->SetFieldName(field);
    Owned<TDataSet> t = Open(table);
    CreateBegetter(choice, t.get(), BegetterRelation_Other);
    return t;
  };
  // A dataset that a section of a card begot, as the section's own opening
  // records it.
  Owned<TSection_RequestLimited> section(new TSection_RequestLimited(nullptr));
  // The begetter here is a section with an entity relation, not a choice. It blocks new persons
  // and Russian citizens, while documents may still be added.
  auto inSection = [&](const char* table) {
    Owned<TDataSet> t = Open(table);
    CreateBegetter(section.get(), t.get(), BegetterRelation_EntityRelation);
    return t;
  };
  // The mark alone is enough to permit a new representative, without any choice as begetter.
  auto withAttr = [&](const char* table) {
    Owned<TDataSet> t = Open(table);
    t->set_Attr(kLegReprInsertAllowedAttr, true);
    return t;
  };
  struct Case {
    const char* name;
    Owned<TDataSet> dataSet;
    TRowCommand command;
    bool allowed;
  };
  // Changing a record stays allowed where adding one is refused, as for house modifiers,
  // representatives and persons in a section. ROW_DOUBLE also creates a record, and the cases that
  // use it are refused.
  Case cases[] = {
      {"address", Open("ADDRESS"), ROW_INSERT, true},
      {"address from the registration's address", openedFrom("ADDRESS", "АдрРегистр"), ROW_INSERT,
       false},
      {"address from another choice", openedFrom("ADDRESS", "КодАдреса"), ROW_INSERT, true},
      {"house modifiers", Open("MDF_ADDR"), ROW_DOUBLE, false},
      {"house modifiers changed", Open("MDF_ADDR"), ROW_MODIFY, true},
      {"free-text address", Open("A_N_FIAS"), ROW_INSERT, false},
      {"representative", Open("LEG_REPR"), ROW_INSERT, false},
      {"representative marked", withAttr("LEG_REPR"), ROW_INSERT, true},
      {"representative from the registration", openedFrom("LEG_REPR", "КодЗакПред"), ROW_INSERT,
       true},
      {"representative changed", Open("LEG_REPR"), ROW_MODIFY, true},
      {"person", Open("PERSON"), ROW_INSERT, true},
      {"person in a section", inSection("PERSON"), ROW_INSERT, false},
      {"person doubled in a section", inSection("PERSON"), ROW_DOUBLE, false},
      {"person changed in a section", inSection("PERSON"), ROW_MODIFY, true},
      {"Russian citizen in a section", inSection("PERS_RF"), ROW_INSERT, false},
      {"Russian citizen", Open("PERS_RF"), ROW_INSERT, true},
      {"document in a section", inSection("DOCUMENT"), ROW_INSERT, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result starts as true, so a command that no handler refuses is allowed.
    TEvent_CheckSchemaRowCommand data{c.dataSet.get(), static_cast<uint8_t>(c.command), 1, true};
    TComEventDef def{&data, {}, false};
    SendEventDef(GetAppEventList(), kEvCheckSchemaRowCommand, def);
    EXPECT_EQ(data.Result, c.allowed);
    // A refusal also marks the event as handled. An allowed command leaves it unhandled, so the
    // guest domain does not settle the answer for other listeners.
    EXPECT_EQ(def.Handled, !c.allowed);
  }
}

// The value 1 becomes 2, and anything else becomes 1: here 2, 0, 3 and, in the fifth row, a field
// never filled.
TEST_F(GuestcoreWiring, ActualityToggles) {
  Add("COMPANY", {{"КодОрганиз", 1}, {"КодАктЗап", 1}});
  Add("COMPANY", {{"КодОрганиз", 2}, {"КодАктЗап", 2}});
  Add("COMPANY", {{"КодОрганиз", 3}, {"КодАктЗап", 0}});
  Add("COMPANY", {{"КодОрганиз", 4}, {"КодАктЗап", 3}});
  Add("COMPANY", {{"КодОрганиз", 5}});
  ShownMessages shown;
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("COMPANY", 640, 300, browser);
  auto* action = As<TAction>(TryFindComponentByName(browser, "Action_ChangeActuality", true));
  ASSERT_NE(action, nullptr);
  const int expected[] = {2, 1, 1, 1, 1};
  for (int row = 1; row <= 5; ++row) {
    // The command works on the browser's current row, so the cursor is placed before each run.
    // This counts on the browser listing the organisations in the order of their numbers.
    browser->GetDataSet()->SetRecNo(row);
    action->Execute();
    // Reads the stored table rather than the browser's dataset, so a change that was not saved
    // would be noticed.
    EXPECT_EQ(Stored("COMPANY", row, "КодАктЗап").ToInteger(), expected[row - 1]) << row;
  }
  // One message for each run, the rows whose value was 0 or empty included.
  EXPECT_EQ(shown.texts.size(), 5u);
  EXPECT_EQ(shown.texts.back(), _SActualityChanged);
  Draw(form.get(), "company_browser.png");
}

// No row was added to HOSTSIDE, so there is no record whose actuality could change.
TEST_F(GuestcoreWiring, ActualityCommandIsOffOnAnEmptyBrowser) {
  ShownMessages shown;
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("HOSTSIDE", 640, 300, browser);
  auto* action = As<TAction>(TryFindComponentByName(browser, "Action_ChangeActuality", true));
  ASSERT_NE(action, nullptr);
  // Update() is called by hand so that the action works out its state before Enabled() is read.
  action->Update();
  EXPECT_FALSE(action->Enabled());
  // Run in spite of being disabled, the command must end without a message.
  action->Execute();
  EXPECT_TRUE(shown.texts.empty());
}

// A plain test without the wired fixture, because handlers already installed would blur the
// comparison and the Python engine must not exist yet.
TEST(GuestcoreCnstr, StartAndStopTwiceLeaveTheApplicationListAsItWas) {
  ASSERT_FALSE(pyEngineExists());
  // A copy taken before the first start, against which the list is compared after each full stop.
  const std::map<std::string, int> before = AppHandlerCounts();
  // The second round shows that a complete stop leaves a state from which the domain can start
  // again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    GuestcoreCnstr(true);
    EXPECT_TRUE(pyEngineExists());
    const std::map<std::string, int> started = AppHandlerCounts();
    EXPECT_NE(started, before);
    const std::string createCard(kEvCreateRowCommandForm);
    // The event may have no entry before the start, and at() would then throw, so a missing one
    // counts as 0. Exactly one handler for creating cards is added.
    EXPECT_EQ(started.at(createCard), (before.count(createCard) ? before.at(createCard) : 0) + 1);
    // Starts are counted: the count goes to 2, the first stop brings it to 1 and changes nothing,
    // and the second brings it to 0 and removes the handlers.
    GuestcoreCnstr(true);
    EXPECT_EQ(AppHandlerCounts(), started) << "a second start only counts";
    GuestcoreCnstr(false);
    EXPECT_EQ(AppHandlerCounts(), started);
    GuestcoreCnstr(false);
    EXPECT_EQ(AppHandlerCounts(), before);
  }
  // With the count already at 0, one stop too many must neither remove handlers of others nor
  // upset the count.
  GuestcoreCnstr(false);
  EXPECT_EQ(AppHandlerCounts(), before) << "a stop without a start";
  // The engine the first start made ends with the last stop.
  EXPECT_FALSE(pyEngineExists());
}

}  // namespace
