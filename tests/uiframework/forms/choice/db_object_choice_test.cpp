// The related-record chooser over engine tables through the test
// connection: which parts it is built of, the keys of its parts, its events
// and the magnifier's checks of the user's rights.
#include "uiframework/forms/choice/db_object_choice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <set>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/denying_authorization.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/choice/magnifier_move.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/input/meaning_lookup.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_command.h"
#include "uiframework/requests/request_list.h"
#include "uiframework/shell/authorization.h"

namespace {

// Drives a chooser bound to an OWNERS record that is still being inserted, with the key 2 in
// СТРАНА. Tests change the chooser's settings and call UpdateContent to rebuild its parts, then
// look at the parts or send key events to them. Row commands are caught at their preparation and
// collected in a shared static list, while rights come from an authorization whose denied set a
// test may fill. Key checks run through the record controller of the same dataset.
// Application-wide handlers must be removed by whoever installed them, or they would still be
// called in later tests.
class DBObjectChoice : public WidgetsTest {
 protected:
  void SetUp() override {
    // The dictionary gets the keys 1 to 3, so the owner's key 2 names a record and the key 9 used
    // further down does not.
    choicetest::AddCountries(db, 3);
    connection.authorization = authorization.get();
    owners.reset(OpenTable(&connection, "OWNERS"));
    // The record stays unposted. A test that needs a stored, unchanged key must post it and edit
    // it again first.
    owners->Append();
    owners->FieldByName("СТРАНА")->SetAsVariant(Variant(2));
    source = MakeOwned<TDataSource>();
    source->SetDataSet(owners.get());
    choice = choicetest::NewCountryChooser(form, source.get());
    performed.clear();
    InstallAppEventHandler(kEvPrepareRowCommand, notePerformed);
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvPrepareRowCommand, notePerformed);
    // Users go before what they use: the form holds the chooser bound to the source, and the
    // source points to the owners dataset.
    form.reset();
    source.reset();
    owners.reset();
  }
  // Hands the key straight to the control's key-down event, so neither focus nor a visible window
  // is needed. The event data lives on the stack and is valid only during the call.
  void Press(TWinControl* Control, uint16_t Vk, TShiftState Shift) {
    TEvent_Control_Key key{Control, Vk, Shift};
    SendEvent(Control, kEvControlKeyDown, &key);
  }

  // The row commands that reached their preparation (none is performed).
  static inline std::vector<TRowCommand> performed;
  // Kept as a member so that TearDown removes the very handler that SetUp installed. The lambda
  // captures nothing and can therefore write only to the static list, which SetUp must empty
  // because it outlives each test.
  const TComEventHandler notePerformed = ProcToEventHandler([](void*, TComEvent& event) {
    performed.push_back(static_cast<TEvent_RowCommand*>(event.Data)->Command);
    event.Handled = true;
  });
  dbtest::EngineDb db{&choicetest::ChoiceSchema};
  UserLevelGuard level;
  // Declared before the connection, which keeps only a raw pointer to it, so it is destroyed after
  // the connection.
  Owned<TDenyingAuthorization> authorization = MakeOwned<TDenyingAuthorization>();
  TAuthSelectConnection connection{db.db};
  Owned<TDataSet> owners;
  Owned<TDataSource> source;
  Owned<TForm> form;
  TDBObjectChoice* choice = nullptr;
};

TEST_F(DBObjectChoice, ItsPartsFollowTheSettingsAndTheRelatedTable) {
  // Each row gives all four settings anew, so no row depends on the one before although the
  // chooser is reused. With mem_Auto the meaning edit goes away once the value edit is switched
  // off, while mem_Yes with a named field shows it even then.
  struct Case {
    TMeaningEditControlMode mode;
    bool valueEdit, ellipsis;
    const char* meaningField;
    bool hasMeaning, hasValue, hasDescription, hasButtons;
  } cases[] = {
      {mem_Auto, true, true, "", true, false, false, true},   // the table's meaning field
      {mem_Auto, false, true, "", false, false, true, true},  // no value edit: no look-up
      {mem_No, true, true, "", false, true, true, true},
      {mem_Yes, false, true, "НАЗВАНИЕ", true, false, false, true},
      {mem_No, true, false, "", false, true, true, false},
  };
  for (const Case& c : cases) {
    choice->MeaningEditMode = c.mode;
    choice->HasValueEdit = c.valueEdit;
    choice->HasEllipsis = c.ellipsis;
    choice->MeaningFieldName = c.meaningField;
    // The settings take effect on the parts here. A part that is not wanted is then reported as
    // null by its accessor.
    choice->UpdateContent();
    // The row's index, printed on failure. It works only because c is a reference into the array;
    // a copy would have an unrelated address.
    const int at = static_cast<int>(&c - cases);
    EXPECT_EQ(choice->MeaningEdit() != nullptr, c.hasMeaning) << at;
    EXPECT_EQ(choice->ValueEdit() != nullptr, c.hasValue) << at;
    EXPECT_EQ(choice->Description() != nullptr, c.hasDescription) << at;
    EXPECT_EQ(choice->Ellipsis() != nullptr, c.hasButtons) << at;
    EXPECT_EQ(choice->Magnifier() != nullptr, c.hasButtons) << at;
  }
}

// A table may carry a described field under a name of its own; its records
// and datasets know only that name, so the meaning edit must ask for it.
TEST_F(DBObjectChoice, TheMeaningEditShowsTheNameUnderTheTablesOwnFieldName) {
  const std::string oem = os::AnsiToOem("Тверь");
  // The key 2 equals the owner's СТРАНА, so the chooser finds this town once it is pointed at
  // TOWNS. The name is stored in the OEM code page and expected back in the edit as the plain
  // literal.
  dbtest::EngineDb::Add(db.Table("TOWNS"), {{"КОД", 2}}, {{"Название", oem.c_str()}});
  choice->TableName = "TOWNS";
  choice->UpdateContent();
  ASSERT_NE(choice->MeaningEdit(), nullptr);
  EXPECT_EQ(choice->MeaningEdit()->MeaningFieldName(), "Название");
  SetComeBackgroundTime();
  TIdleManager* idle = GetIdleManager(choice->MeaningEdit());
  // The edit gets its text from idle work, not from UpdateContent, so the test runs the idle
  // manager by hand, one pass more than it has clients. The count is read again on each pass.
  // Asking the record for a field it does not know would surface here as an exception.
  for (int i = 0; i <= idle->ClientCount(); ++i) ASSERT_NO_THROW(idle->Perform());
  EXPECT_EQ(choice->MeaningEdit()->Text(), "Тверь");
}

TEST_F(DBObjectChoice, TheDescriptionAndTheEllipsisAskTheApplication) {
  choice->MeaningEditMode = mem_No;
  int ellipses = 0;
  const TComEventHandler describe = ProcToEventHandler([](void*, TComEvent& event) {
    auto* d = static_cast<tEvent_DBObjectChoice_GetObjectDescription*>(event.Data);
    // The text is built from the chooser's own field, so "Страна № 2" also proves that the event
    // carries the right chooser with its current key.
    d->Description = "Страна № " + d->Choice->Field()->AsString();
  });
  // The counter's address travels as the handler's first argument, since a lambda without captures
  // cannot reach the local variable.
  const TComEventHandler choose = ProcToEventHandler(&ellipses, [](void* n, TComEvent& event) {
    ++*static_cast<int*>(n);
    static_cast<TEvent_DBObjectChoice_Ellipsis*>(event.Data)->Result = true;
  });
  InstallAppEventHandler(kEvAppDBObjectChoiceGetDescription, describe);
  InstallAppEventHandler(kEvAppDBObjectChoiceEllipsis, choose);
  // Comes after the handlers are installed, because the description is already asked for during
  // this call: the next check reads it without any refresh.
  choice->UpdateContent();
  EXPECT_EQ(choice->Description()->Text(), "Страна № 2");
  Press(choice->ValueEdit(), VK_DOWN, 0);
  EXPECT_EQ(ellipses, 1) << "Down in the value edit opens the choice";
  // A null key asks for no description.
  owners->FieldByName("СТРАНА")->Clear();
  // Changing the field is followed by an explicit refresh. The handler would answer with at least
  // "Страна № ", so an empty text shows that it was not called.
  choice->RefreshDescription();
  EXPECT_EQ(choice->Description()->Text(), "");
  RemoveAppEventHandler(kEvAppDBObjectChoiceGetDescription, describe);
  RemoveAppEventHandler(kEvAppDBObjectChoiceEllipsis, choose);
}

TEST_F(DBObjectChoice, AltDownOpensTheLookUpListOfTheMeaningEdit) {
  choice->UpdateContent();
  ASSERT_NE(choice->MeaningEdit(), nullptr);
  form->Show();
  Press(choice->MeaningEdit(), VK_DOWN, ssAlt);
  EXPECT_TRUE(choice->MeaningEdit()->ListShown());
  // The list is closed while its edit and form still exist; TearDown frees them next.
  choice->MeaningEdit()->List()->CloseList(false);
}

TEST_F(DBObjectChoice, TheMagnifierKeysOpenTheCardOnlyWithTheViewRight) {
  choice->MeaningEditMode = mem_No;
  choice->UpdateContent();
  // F asks to modify the related record and G to view it, and the commands are recorded in the
  // order of the keys.
  Press(choice->ValueEdit(), 'F', ssShift | ssAlt);
  Press(choice->ValueEdit(), 'G', ssShift | ssAlt);
  EXPECT_EQ(performed, (std::vector<TRowCommand>{ROW_MODIFY, ROW_VIEW}));
  performed.clear();
  // Only the view right is taken away, yet the modify command of F must stop as well: a card that
  // may not be seen may not be opened for editing either.
  authorization->denied = {kRightKindView};
  Press(choice->ValueEdit(), 'F', ssShift | ssAlt);
  Press(choice->ValueEdit(), 'G', ssShift | ssAlt);
  EXPECT_TRUE(performed.empty()) << "nothing opens without the right";
}

}  // namespace

namespace {

// Refuses the key 3 of OWNERS.СТРАНА.
class TNoThree : public TFieldValidator {
  KALO_CLASS(TNoThree, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool, bool) override {
    // The validator is attached to the whole record, so it has to pick its field by name. The null
    // test stands before the number is read, so an empty key passes.
    if (Field->FieldName() == "СТРАНА" && !Field->IsNull() && Field->AsInteger() == 3)
      throw EAbortValidation("Три нельзя", Field);
  }
};

TEST_F(DBObjectChoice, TheFieldCheckRefusesAKeyThatNamesNoRecord) {
  choice->UpdateContent();
  TDataSetRecordController* controller = GetRecordController(owners.get());
  // Construction attaches the validator to the controller; there is no separate registration, and
  // the test does not delete it. The pointer is kept only to change a setting later.
  auto* validator = new TDBObjectChoiceFieldValidator(controller, choice);
  TField* field = owners->FieldByName("СТРАНА");
  const std::string notFound = Format(_SMeaningNotFound, field->DisplayName().c_str());
  int checks = 0;
  const TComEventHandler check =
      ProcToEventHandler(&checks, [](void* n, TComEvent&) { ++*static_cast<int*>(n); });
  InstallAppEventHandler(kEvAppDBObjectChoiceValidate, check);
  EXPECT_NO_THROW(controller->ValidateField(field, false, nullptr));
  EXPECT_EQ(checks, 1) << "the application checks the named record";
  // There is no record 9, so the look-up fails and the message names the field by its display
  // name.
  field->SetAsVariant(Variant(9));
  try {
    // A try block instead of EXPECT_THROW because the message matters too. Reaching the line after
    // the call means that nothing was thrown.
    controller->ValidateField(field, false, nullptr);
    ADD_FAILURE() << "no record 9";
  } catch (const EAbortValidation& e) {
    EXPECT_EQ(e.Message(), notFound);
  }
  // The same key 9 is still in the field; with this setting the missing record no longer stops the
  // validation.
  validator->AllowWrongKeyValue = true;
  EXPECT_NO_THROW(controller->ValidateField(field, false, nullptr));
  // Text that the meaning edit could not look up: its own message.
  field->Clear();
  // The field is null at this point, so the typed text is the only sign that the user meant
  // something. The validator then reports the look-up error kept as an attribute of the edit, not
  // the general "not found" message.
  choice->MeaningEdit()->SetText("Конго");
  choice->MeaningEdit()->set_Attr(kAttrMeaningLookupError, Variant("Неоднозначно"));
  try {
    controller->ValidateField(field, false, nullptr);
    ADD_FAILURE() << "typed text without a key";
  } catch (const EAbortValidation& e) {
    EXPECT_EQ(e.Message(), "Неоднозначно");
  }
  RemoveAppEventHandler(kEvAppDBObjectChoiceValidate, check);
}

TEST_F(DBObjectChoice, AnUnchangedKeyIsCheckedAgainOnlyWhenChosenAnew) {
  // Posting and editing again turns 2 into the stored value, so the field counts as unchanged. In
  // the freshly appended record it would be checked at once.
  owners->Post();
  owners->Edit();
  TDataSetRecordController* controller = GetRecordController(owners.get());
  new TDBObjectChoiceFieldValidator(controller, choice);
  TField* field = owners->FieldByName("СТРАНА");
  int checks = 0;
  const TComEventHandler check =
      ProcToEventHandler(&checks, [](void* n, TComEvent&) { ++*static_cast<int*>(n); });
  InstallAppEventHandler(kEvAppDBObjectChoiceValidate, check);
  controller->ValidateField(field, false, nullptr);
  EXPECT_EQ(checks, 0) << "the stored key as it was read";
  // Stands for the user choosing the same key once more: the value is equal, but the chooser is
  // marked as modified and the check runs.
  choice->SetModified(true);
  controller->ValidateField(field, false, nullptr);
  EXPECT_EQ(checks, 1);
  // A passed check clears the mark, so one new choice leads to one check.
  EXPECT_FALSE(choice->Modified());
  RemoveAppEventHandler(kEvAppDBObjectChoiceValidate, check);
}

TEST(MagnifiedCard, MovesOnlyWhenItStandsOnTheChoosersCard) {
  StartWidgets();
  // Left, top, right and bottom, so the card is 400 wide and 300 high, the size from which the
  // cases deviate.
  const TRect chooserCard{100, 100, 500, 400};
  struct Case {
    int32_t dx, dy, dw, dh;
    // A deviation of up to 5 in position or size, either way, still counts as the same place; 6 in
    // a single measure is enough to leave the card alone.
    bool moved;
  } cases[] = {{0, 0, 0, 0, true},  {5, -5, 0, 0, true},  {0, 0, 5, -5, true},
               {6, 0, 0, 0, false}, {0, -6, 0, 0, false}, {0, 0, 0, 6, false}};
  for (const Case& c : cases) {
    auto card = MakeOwned<TForm>();
    card->SetBounds(100 + c.dx, 100 + c.dy, 400 + c.dw, 300 + c.dh);
    EXPECT_EQ(MoveMagnifiedCard(card.get(), chooserCard), c.moved) << c.dx << c.dy << c.dw << c.dh;
    // The shift is added to the card's own position, not to the chooser's. With dx 5 and dy -5 the
    // card goes from 105, 95 to 130, 120; with dx 6 it stays at 106, 100.
    EXPECT_EQ(card->Left(), 100 + c.dx + (c.moved ? 25 : 0));
    EXPECT_EQ(card->Top(), 100 + c.dy + (c.moved ? 25 : 0));
  }
}

TEST_F(DBObjectChoice, AKeyHiddenByTheChoosersRequestsIsRefusedByTheDefaultCheck) {
  choice->MeaningEditMode = mem_No;
  choice->UpdateContent();
  // The dictionary's record 2 is not to be shown.
  choice->RequestList()->AddObject(
      "AFPAQYUI4", CreateRequest(&connection, "DICT",
                                 GetListSelects(opAnd, true, GetSelectStr("КОД", slEqual, 2))));
  TDataSetRecordController* controller = GetRecordController(owners.get());
  new TDBObjectChoiceFieldValidator(controller, choice);
  TField* field = owners->FieldByName("СТРАНА");
  // Record 2 exists in the dictionary, so the refusal can only come from the chooser's request. No
  // application handler is installed, which leaves the decision to the default check.
  EXPECT_THROW(controller->ValidateField(field, false, nullptr), EAbortValidation);
  field->SetAsVariant(Variant(1));
  EXPECT_NO_THROW(controller->ValidateField(field, false, nullptr));
  // The look-up list offers it no more either.
  choice->MeaningEditMode = mem_Auto;
  // The chooser had no meaning edit under mem_No, so its parts must be rebuilt before the list can
  // be reached.
  choice->UpdateContent();
  const TMeaningLines lines = choice->MeaningEdit()->List()->Search().Fill("Страна");
  EXPECT_EQ(lines.Lines, (std::vector<std::string>{"Страна 1", "Страна 3"}));
}

TEST_F(DBObjectChoice, ACandidateRefusedByTheRecordsValidatorsLeavesTheFieldAsItWas) {
  // The only validator added here. Key 3 exists in the dictionary, so its refusal below comes from
  // this class.
  new TNoThree(GetRecordController(owners.get()));
  TField* field = owners->FieldByName("СТРАНА");
  form->Show();
  EXPECT_NO_THROW(ValidateDBObjectChoiceValue(Variant(1), field, choice));
  // Even an accepted candidate is only tried: the field shows 2 again afterwards, and writing the
  // new key is left to the caller.
  EXPECT_EQ(field->AsInteger(), 2);
  EXPECT_THROW(ValidateDBObjectChoiceValue(Variant(3), field, choice), EAbort);
  EXPECT_EQ(field->AsInteger(), 2);
}

}  // namespace

namespace {

TEST_F(DBObjectChoice, TwoChoosersDrawnOnACard) {
  const TComEventHandler describe = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<tEvent_DBObjectChoice_GetObjectDescription*>(event.Data)->Description = "Страна 2";
  });
  InstallAppEventHandler(kEvAppDBObjectChoiceGetDescription, describe);
  choice->MeaningEditMode = mem_No;
  choice->UpdateContent();
  // Owned by the form and bound to the same source and field as the first chooser, so both show
  // the key 2, one by value and description, the other by meaning.
  auto* second = new TDBObjectChoice(form.get());
  second->SetParent(form.get());
  second->SetBounds(10, 50, 300, 21);
  second->TableName = "DICT";
  second->KeyName = "КОД";
  second->SetDataSource(source.get());
  second->SetFieldName("СТРАНА");
  second->UpdateContent();
  // Set by hand because no idle pass is run here to fill the edit.
  second->MeaningEdit()->SetText("Страна 2");
  form->Show();
  QCoreApplication::processEvents();
  const QImage shot = form->Widget()->grab().toImage();
  TempDir dir;
  const std::string path = dir / "choosers.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(path)));
  EXPECT_EQ(choice->Description()->Text(), "Страна 2");
  // The parts side by side, none over another.
  EXPECT_LT(choice->ValueEdit()->Left() + choice->ValueEdit()->Width(),
            choice->Ellipsis()->Left() + 1);
  EXPECT_LT(choice->Description()->Left() + choice->Description()->Width(),
            choice->Magnifier()->Left() + 1);
  EXPECT_LE(choice->Magnifier()->Left() + choice->Magnifier()->Width(), choice->Width());
  RemoveAppEventHandler(kEvAppDBObjectChoiceGetDescription, describe);
}

}  // namespace
