// Row commands over engine tables: the access check, the dataset a command
// works on and its state, link lists, the texts around a command and the
// check of fixed presets before a new card.
#include "uiframework/input/row_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/row_checker.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/request_presets.h"
#include "uiframework/shell/row_command_access.h"

namespace {

// ROOMS "Номера" (deleting a room deletes what refers to it): ID (main),
// NAME, КтоВвел. STAYS "Проживания": SID (main), GUEST, ROOM (on ROOMS.ID).
TSchemaDef* StaySchema(const std::string& folder) {
  // ROOMS and STAYS share the field object ID: ROOMS uses it as its main key, STAYS uses it again
  // under the name ROOM as a foreign key. That link makes STAYS a link list, which the tests of
  // editing and deleting build on.
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  tpSchemaField* name = field("NAME", indASCII, 20);
  tpSchemaField* who = field("КтоВвел", indASCII, 10);
  tpSchemaField* sid = field("SID", indLongInt, 11);
  tpSchemaField* guest = field("GUEST", indLongInt, 11);
  // ROOMS carries kSubCascadeTarget and STAYS does not, and this difference decides which deletion
  // question a list gets. Dropping the flag here would give both tables the plain question.
  TSubSchema* rooms =
      dbtest::AddTable(d, "ROOMS", "Номера", kSubKindEngine,
                       kSubCanAdd | kSubCanEdit | kSubCanDelete | kSubCascadeTarget);
  dbtest::Use(rooms, id, kSfMain | kSfUnique);
  for (tpSchemaField* f : {name, who}) dbtest::Use(rooms, f, kSfData | kSfCanInput);
  TSubSchema* stays = dbtest::AddTable(d, "STAYS", "Проживания", kSubKindEngine);
  dbtest::Use(stays, sid, kSfMain | kSfUnique);
  dbtest::Use(stays, guest, kSfData | kSfCanInput);
  dbtest::Use(stays, id, kSfKey | kSfCanInput, "ROOM");
  rooms->PutModeOpen(7);
  stays->PutModeOpen(7);
  return d;
}

// The trailing spaces that pad a value go, so tests can compare with plain literals. For a value
// of nothing but spaces find_last_not_of gives npos, npos + 1 wraps to 0 and the whole text is
// erased.
std::string Text(TDataSet* ds, const char* field) {
  std::string text = VarToStr(ds->FieldByName(field)->Value());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Refuses what Refused lists, remembering how each command was asked.
struct Checker {
  // Check is passed on as a plain static function without an object, so what it refuses and what
  // it has been asked live in function statics. They outlast a test; SetUp has to clear both.
  static std::vector<TRowCommand>& Refused() {
    static std::vector<TRowCommand> refused;
    return refused;
  }
  static std::vector<std::pair<TRowCommand, bool>>& Asked() {
    static std::vector<std::pair<TRowCommand, bool>> asked;
    return asked;
  }
  // The question is logged before the decision, so Asked also holds the commands that were
  // refused. Message is written on refusal alone and ends with the caption of the refused command,
  // which lets a test tell which check failed.
  static bool Check(TDataSet*, TRowCommand Command, std::string& Message, bool Flag) {
    Asked().emplace_back(Command, Flag);
    if (std::find(Refused().begin(), Refused().end(), Command) == Refused().end()) return true;
    Message = "Нет прав на " + GetRowCommandCaption(Command);
    return false;
  }
};

// An application handler for the life of a scope.
struct AppHandler {
  // The id is kept as a view and the handler by value, because the removal must name the same pair
  // that was installed. The characters behind id have to outlive the object.
  AppHandler(std::string_view id, TComEventHandler handler) : id(id), handler(handler) {
    InstallAppEventHandler(id, handler);
  }
  ~AppHandler() { RemoveAppEventHandler(id, handler); }
  std::string_view id;
  TComEventHandler handler;
};

class RowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both rooms get "anna" in КтоВвел, so an empty КтоВвел in a copied record shows that the
    // field was left out and not that the source was empty.
    for (int id : {1, 2})
      dbtest::EngineDb::Add(db.Table("ROOMS"), {{"ID", id}},
                            {{"NAME", id == 1 ? "Suite" : "Single"}, {"КтоВвел", "anna"}});
    // Guest and room numbers are crossed: stay 10 has guest 1 in room 2, stay 11 has guest 2 in
    // room 1. Code that took the guest for the room would end on the wrong room.
    dbtest::EngineDb::Add(db.Table("STAYS"), {{"SID", 10}, {"GUEST", 1}, {"ROOM", 2}});
    dbtest::EngineDb::Add(db.Table("STAYS"), {{"SID", 11}, {"GUEST", 2}, {"ROOM", 1}});
    rooms.reset(OpenTable(&connection, "ROOMS"));
    rooms->Last();  // room 2
    // The logs are emptied before the checker is put in place, so nothing from an earlier test
    // counts here.
    Checker::Refused().clear();
    Checker::Asked().clear();
    checker.emplace(&Checker::Check);
  }
  void TearDown() override { checker.reset(); }

  // The command's dataset, freed with the test.
  TDataSet* Prepare(TDataSet* list, TRowCommand command, bool keepTable = false) {
    made.clear();  // the list's card goes before the next one comes
    // The result is taken into ownership only if it is a dataset of its own. A null result needs
    // no owner, and the list already has one, so holding it here too would free it twice.
    TDataSet* ds = PrepareRowCommand(list, command, keepTable);
    if (ds != nullptr && ds != list) made.emplace_back(ds);
    return ds;
  }

  // The order of these members matters, since they are destroyed from last to first: the command
  // datasets in made go before the list, the list before its connection, the connection before the
  // database.
  dbtest::EngineDb db{&StaySchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> rooms;
  std::vector<Owned<TDataSet>> made;
  std::optional<testsupport::ScopedRowChecker> checker;
};

TEST_F(RowCommands, CaptionsNameTheRecordsetAndTheCommand) {
  // The value 9 stands for a command outside the known ones: it gets a caption without text and
  // raises no error.
  const std::pair<TRowCommand, const char*> captions[] = {
      {ROW_DOUBLE, "дублирование"}, {ROW_INSERT, "добавление"}, {ROW_MODIFY, "редактирование"},
      {ROW_DELETE, "удаление"},     {ROW_VIEW, "просмотр"},     {static_cast<TRowCommand>(9), ""}};
  for (const auto& [command, caption] : captions) EXPECT_EQ(GetRowCommandCaption(command), caption);
  // The colon joins two texts that are both present. With command 9 only the name of the recordset
  // is left, and with an untitled recordset, further down, only the command.
  EXPECT_EQ(GetCommonFormCaption(rooms.get(), ROW_INSERT), "Номера: добавление");
  EXPECT_EQ(GetCommonFormCaption(rooms.get(), static_cast<TRowCommand>(9)), "Номера");

  // The handler sets Handled to claim the answer, so the cleared caption stands instead of the
  // table's own name. It is installed last because it stays in force until the test ends.
  AppHandler untitled(kEvGetRecordsetCaption, ProcToEventHandler([](void*, TComEvent& event) {
                        event.Handled = true;
                        static_cast<TEvent_GetRecordsetCaption*>(event.Data)->Caption.clear();
                      }));
  EXPECT_EQ(GetCommonFormCaption(rooms.get(), ROW_VIEW), "просмотр");
}

TEST_F(RowCommands, TheCommandsDataSetIsANewDataSetOnTheListsRecordPreparedForTheCommand) {
  std::vector<TRowCommand> prepared;
  AppHandler seen(kEvPrepareRowCommand,
                  ProcToEventHandler(&prepared, [](void* log, TComEvent& event) {
                    static_cast<std::vector<TRowCommand>*>(log)->push_back(
                        static_cast<TEvent_RowCommand*>(event.Data)->Command);
                  }));
  // One command at a time: the list's card is the command's dataset.
  {
    // The dataset is owned by the inner block and is freed at its end, before the next command is
    // prepared on the same list.
    Owned<TDataSet> copy(PrepareRowCommand(rooms.get(), ROW_DOUBLE, false));
    ASSERT_NE(copy.get(), rooms.get());
    EXPECT_EQ(GetTableName(copy.get()), "ROOMS");
    ASSERT_EQ(copy->State(), dsInsert);
    EXPECT_EQ(Text(copy.get(), "NAME"), "Single");
    // The copy keeps the data but not the identity: NAME comes over from room 2, while the main
    // key ID and КтоВвел are empty although the source record has both.
    EXPECT_TRUE(copy->FieldByName("ID")->IsNull());
    EXPECT_TRUE(copy->FieldByName("КтоВвел")->IsNull());
  }
  {
    Owned<TDataSet> added(PrepareRowCommand(rooms.get(), ROW_INSERT, false));
    ASSERT_EQ(added->State(), dsInsert);
    EXPECT_TRUE(added->FieldByName("NAME")->IsNull());
  }
  // Preparing for a change does not start the change: the dataset stands on the list's record,
  // here ID 2, but stays in dsBrowse. The two commands before it came back in dsInsert.
  Owned<TDataSet> edited(PrepareRowCommand(rooms.get(), ROW_MODIFY, false));
  EXPECT_EQ(edited->State(), dsBrowse);
  EXPECT_EQ(edited->FieldByName("ID")->AsInteger(), 2);
  // The two controllers point at each other: the card's Scrolling leads to the list's controller
  // and the list's Editing leads to the card's. Both directions are checked, since either could be
  // set without the other.
  EXPECT_EQ(GetRecordController(edited.get())->get_Scrolling(), GetRecordController(rooms.get()));
  EXPECT_EQ(GetRecordController(rooms.get())->get_Editing(), GetRecordController(edited.get()));
  // The preparation event came once for each of the three commands and in the order they were
  // given, so no command was prepared twice.
  EXPECT_EQ(prepared, (std::vector<TRowCommand>{ROW_DOUBLE, ROW_INSERT, ROW_MODIFY}));
}

// A joint change of the list in row-command mode hears of the dataset a
// command made and asks it whether it is one with the list (the same table:
// yes).
TEST_F(RowCommands, AJointChangeOfTheListHearsOfTheCommandsDataSet) {
  new TMasterDetailDataChangeHandler(rooms.get(), true);  // freed with the list
  struct Asked {
    TDataSet* Source;
    TDataSet* RowCommandDataSet;
    bool Result;
    // The defaulted comparison lets the vectors be compared as a whole, so a second, unexpected
    // question would fail the test as well.
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;
  // The question goes to the command's dataset, which does not exist before the command runs. So
  // the outer handler waits for the dataset to be made and hangs the logging handler on it at that
  // moment.
  AppHandler made(
      kEvAppRowCommandDataSetMade, ProcToEventHandler(&asked, [](void* log, TComEvent& event) {
        InstallEventHandler(static_cast<TEvent_RowCommand*>(event.Data)->NewDataSet,
                            kEvSameRowCommandDataSet,
                            ProcToEventHandler(log, [](void* log, TComEvent& event) {
                              // The event is passed on first, so the other handlers can fill in
                              // Result before it is read. Logging first would record the value
                              // from before their answer.
                              PassEvent(event);
                              auto* same = static_cast<TEvent_SameRowCommandDataSet*>(event.Data);
                              static_cast<std::vector<Asked>*>(log)->push_back(
                                  {same->Source, same->RowCommandDataSet, same->Result});
                            }));
      }));
  TDataSet* edited = Prepare(rooms.get(), ROW_MODIFY, true);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(asked, (std::vector<Asked>{{rooms.get(), edited, true}}));
}

TEST_F(RowCommands, AccessIsCheckedAndEditingFallsBackToViewing) {
  // With only ROW_MODIFY refused the command still yields a dataset: the refusal leads to a second
  // check for ROW_VIEW, which passes. Asked therefore holds two entries, both with the flag true.
  Checker::Refused() = {ROW_MODIFY};
  EXPECT_NE(Prepare(rooms.get(), ROW_MODIFY), nullptr);
  EXPECT_EQ(Checker::Asked(),
            (std::vector<std::pair<TRowCommand, bool>>{{ROW_MODIFY, true}, {ROW_VIEW, true}}));
  Checker::Asked().clear();
  // Now viewing is refused too, so the fallback of ROW_MODIFY fails as well.
  Checker::Refused() = {ROW_MODIFY, ROW_VIEW, ROW_DELETE};
  for (TRowCommand command : {ROW_MODIFY, ROW_DELETE}) {
    try {
      Prepare(rooms.get(), command);
      ADD_FAILURE() << "allowed " << command;
    } catch (const EAccessDenied& e) {
      // The message comes from the last check made. A refused change ends with the text about
      // viewing, since the fallback was asked last, while deletion has no fallback and reports
      // itself.
      EXPECT_EQ(e.Message(),
                command == ROW_MODIFY ? "Нет прав на просмотр" : "Нет прав на удаление");
    }
  }
  // The flag differs by command: deletion is checked with false, where changing and viewing were
  // checked with true.
  EXPECT_EQ(Checker::Asked().back(), std::make_pair(ROW_DELETE, false));
  EXPECT_THROW(RaiseAccessDenied(""), EAccessDenied);
}

TEST_F(RowCommands, AViewOnlyDataSetRefusesNewAndDeletedRecordsSilently) {
  // The handler runs when the command's dataset has just been made, so view-only mode is set on it
  // before the command is finished.
  AppHandler viewOnly(kEvAppRowCommandDataSetMade, ProcToEventHandler([](void*, TComEvent& event) {
                        GetRecordController(static_cast<TEvent_RowCommand*>(event.Data)->NewDataSet)
                            ->SetViewOnly(true);
                      }));
  // The count is compared with its value from before the commands and not with zero, because other
  // datasets may be alive already.
  const int alive = TDBTableDataSet::Alive;
  // These commands would change data, so they end in EAbort, the exception that by convention
  // stops work without a message. EAccessDenied would carry a text for the user.
  for (TRowCommand command : {ROW_DOUBLE, ROW_INSERT, ROW_DELETE})
    EXPECT_THROW(Prepare(rooms.get(), command), EAbort) << command;
  EXPECT_EQ(TDBTableDataSet::Alive, alive) << "a refused command's dataset is freed";
  TDataSet* viewed = Prepare(rooms.get(), ROW_VIEW);
  ASSERT_NE(viewed, nullptr);
  EXPECT_TRUE(viewed->Active());
}

TEST_F(RowCommands, EditingARowOfALinkListOpensTheRecordItPointsAt) {
  // The table is created without being opened, because the request on GUEST has to be in place
  // before Open reads the records.
  Owned<TDataSet> stays(CreateTable(&connection, "STAYS"));
  std::string key;
  std::map<std::string, Variant> presets;
  EXPECT_FALSE(IsOneKeyForChange(stays.get(), key, presets)) << "nothing fixed";
  // The request fixes GUEST to 1. Of the data fields of STAYS only ROOM is then left to choose,
  // which makes it the one key for change; the fixed value comes back in presets.
  AddReqStr(stays.get(), GetSelectStr("GUEST", slEqual, 1));
  new TDataSetRequestPresets(stays.get());
  stays->Open();
  ASSERT_TRUE(IsOneKeyForChange(stays.get(), key, presets));
  EXPECT_EQ(key, "ROOM");
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets.begin()->first, "GUEST");

  // Guest 1 has only stay 10, which refers to room 2. Changing this row therefore opens ROOMS on
  // ID 2 and not the link record 10.
  stays->First();
  TDataSet* room = Prepare(stays.get(), ROW_MODIFY);
  EXPECT_EQ(GetTableName(room), "ROOMS");
  EXPECT_EQ(room->FieldByName("ID")->AsInteger(), 2);
  // After the command the list itself carries the finding as an attribute.
  EXPECT_TRUE(stays->get_Attr(kOneKeyForChangeAttr).ToBoolean());
  // The jump to the other table has limits: with keepTable the link record itself is opened, and
  // an insertion stays in STAYS, since a new row has no room to lead to yet.
  EXPECT_EQ(GetTableName(Prepare(stays.get(), ROW_MODIFY, true)), "STAYS");
  EXPECT_EQ(GetTableName(Prepare(stays.get(), ROW_INSERT)), "STAYS");
}

TEST_F(RowCommands, TheDeletionQuestionWarnsOfReferencesWhereTheTableDeletesThem) {
  Owned<TDataSet> stays(OpenTable(&connection, "STAYS"));
  // Neither list needs a special request for this: the wording follows the table's flags, and only
  // ROOMS was declared with kSubCascadeTarget.
  EXPECT_EQ(GetDeletionQuestionText(stays.get()), "Вы действительно хотите удалить эту запись?");
  EXPECT_EQ(GetDeletionQuestionText(rooms.get()),
            "Запись будет удалена со всеми ссылками. Вы действительно хотите удалить эту запись?");
}

TEST_F(RowCommands, ARejectedFixedPresetIsReportedAndTheOthersAreStillChecked) {
  TDataSetRecordController* controller = GetRecordController(rooms.get());
  // The three presets differ in kind. Fixed and constrained ones are checked, while the non-fixed
  // ID is passed over, since its value can still be changed on the card.
  controller->AddPreset({"NAME", Variant("Подвал"), fpkFixed});
  controller->AddPreset({"КтоВвел", Variant("x"), fpkConstrained});
  controller->AddPreset({"ID", Variant(5), fpkNonFixed});
  std::vector<std::string> checked;
  // The field is logged before the throw, so a rejected field counts as checked too. NAME is the
  // first preset, so КтоВвел in the log proves that the check went on after the rejection.
  const TComEventHandler validator = ProcToEventHandler(&checked, [](void* log, TComEvent& event) {
    TField* field = static_cast<TEvent_ValidateField*>(event.Data)->Field;
    static_cast<std::vector<std::string>*>(log)->push_back(field->FieldName());
    if (field->FieldName() == "NAME") throw EAbortValidation("Нет такого этажа");
  });
  InstallEventHandler(controller, kEvValidateField, validator);
  // The replacement for the message box is a lambda kept as a plain function and cannot capture,
  // so the texts it collects need static storage. The list is cleared because it outlives a run of
  // the test.
  static std::vector<std::string> shown;
  shown.clear();
  // The message box procedure is global, so the old one is kept and put back as soon as the check
  // is over.
  const TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = [](const std::string& text, int kind, int) {
    shown.push_back(text);
    EXPECT_EQ(kind, kMbKindError);
    return kMbResultOk;
  };
  // The presets are checked with the list already in insert state, as for a new card; Cancel at
  // the end takes the record back.
  rooms->Insert();
  ValidatePresets(rooms.get());
  MessageBoxWindowProc = saved;
  EXPECT_EQ(checked, (std::vector<std::string>{"NAME", "КтоВвел"}));
  // One box appears for NAME alone, and the validator's own text is quoted inside it.
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Ввод записи невозможен, поскольку поле \"NAME\" запрещено для изменения и "
                       "содержит недопустимое значение.\r\nКонтрольное сообщение при проверке "
                       "этого поля: \"Нет такого этажа\"."});
  // Another abort is no rejection.
  checked.clear();
  // The validator goes first, so the second check meets the plain abort and not another rejection.
  RemoveEventHandler(controller, kEvValidateField, validator);
  const TComEventHandler abort =
      ProcToEventHandler([](void*, TComEvent&) { throw EAbort("Отменено"); });
  InstallEventHandler(controller, kEvValidateField, abort);
  // A rejection is caught and shown, but a plain EAbort passes through to the caller, so a
  // cancelled operation is not mistaken for a bad value.
  EXPECT_THROW(ValidatePresets(rooms.get()), EAbort);
  rooms->Cancel();
}

}  // namespace
