// The chooser's controller in an edit frame over engine tables through the
// test connection: the frame of a link's reference gets it from the
// library's answers, its settings travel with the form (byte-exact), the
// chooser is painted grey while read-only, the shell's answers about
// hidden records, and a related table that cannot be read.
#include "uiframework/forms/choice/db_object_choice_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "kalo_test_paths.h"
#include "platform/classes/lists.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/denying_authorization.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/input/meaning_lookup.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

// Tables named in `absent` have no data in the database.
class TReadingConnection : public TAuthSelectConnection {
  KALO_CLASS(TReadingConnection, TAuthSelectConnection)
 public:
  using TAuthSelectConnection::TAuthSelectConnection;
  std::set<std::string> absent;
  bool TableIsPresent(const std::string& TableName) override {
    return absent.count(TableName) == 0;
  }
};

class ChoiceController : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallFormsLibrary(true);
    choicetest::AddCountries(db, 3);
    links.reset(OpenTable(&connection, "LINKS"));
    links->Append();
    source->SetDataSet(links.get());
    form.SetName("fmLink");
    form.SetBounds(0, 0, 400, 120);
    for (TControl* c : {static_cast<TControl*>(&form), static_cast<TControl*>(frame)}) {
      c->Font()->SetName("Tahoma");  // the bytes of the stream stay the same anywhere
      c->Font()->SetHeight(-11);
    }
    frame->SetName("efCode");
    frame->SetParent(&form);
    frame->SetBounds(0, 0, 380, 40);
    frame->SetFieldName("КОД");
    frame->SetDataSource(source.get());
  }
  void TearDown() override {
    frame->SetDataSource(nullptr);
    links.reset();
    InstallFormsLibrary(false);
  }
  TDBObjectChoiceController* Controller() const {
    return dynamic_cast<TDBObjectChoiceController*>(frame->Controller());
  }

  dbtest::EngineDb db{&choicetest::ChoiceSchema};
  UserLevelGuard level;
  Owned<TDenyingAuthorization> authorization = MakeOwned<TDenyingAuthorization>();
  TReadingConnection connection{db.db};
  Owned<TDataSet> links;
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  TForm form;
  TDBEditFrame* frame = new TDBEditFrame(&form);
};

TEST_F(ChoiceController, AReferenceGetsTheChooserWithTheSchemasSettings) {
  TDBObjectChoiceController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->TableName(), "DICT");
  EXPECT_EQ(controller->KeyName(), "КОД");
  EXPECT_TRUE(controller->HasDescription()) << "DICT has a meaning";
  TDBObjectChoice* choice = controller->Choice();
  ASSERT_NE(choice, nullptr);
  EXPECT_NE(choice->MeaningEdit(), nullptr);
  EXPECT_EQ(controller->CreateFactory(), nullptr) << "nothing differs from the schema";

  // The settings of other frames: no chooser for a plain field or a key.
  for (const char* field : {"ПРИМЕЧ", "ЛИНК"}) {
    auto* other = new TDBEditFrame(&form);
    other->SetParent(&form);
    other->SetFieldName(field);
    other->SetDataSource(source.get());
    EXPECT_EQ(dynamic_cast<TDBObjectChoiceController*>(other->Controller()), nullptr) << field;
  }
}

TEST_F(ChoiceController, TheEditsTurnGreyWhileReadOnlyAndGetTheirColourBack) {
  TDBObjectChoiceController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  controller->SetMeaningEditMode(mem_No);  // a value edit and a description
  TDBObjectChoice* choice = controller->Choice();
  ASSERT_NE(choice->ValueEdit(), nullptr);
  choice->ValueEdit()->SetColor(clFuchsia);
  const TColor chooser = choice->Color();
  controller->ReadOnlyStateChanged(true);
  EXPECT_EQ(choice->ValueEdit()->Color(), clBtnFace);
  EXPECT_EQ(choice->Description()->Color(), clBtnFace);
  EXPECT_EQ(choice->Color(), chooser) << "the chooser itself keeps its colour";
  controller->ReadOnlyStateChanged(true);
  controller->ReadOnlyStateChanged(false);
  EXPECT_EQ(choice->ValueEdit()->Color(), clFuchsia);
}

TEST_F(ChoiceController, SettingsAndRequestTravelWithTheForm) {
  TDBObjectChoiceController* controller = Controller();
  ASSERT_NE(controller, nullptr);
  controller->SetAllowChoice(false);
  controller->SetMeaningEditMode(mem_No);
  controller->SetRequest(CreateRequest(&connection, "DICT", GetSelectStr("КОД", slLess, 3)));
  ASSERT_GE(controller->Choice()->RequestList()->IndexOf(kControllerRequestName), 0);

  frame->SetDataSource(nullptr);
  auto stream = MakeOwned<TMemoryStream>();
  WriteComponentToStream(stream.get(), &form);
  const std::string written(static_cast<const char*>(stream->Memory()),
                            static_cast<size_t>(stream->Size()));
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/object_choice_frame.tpf0";
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr)
    std::ofstream(golden, std::ios::binary) << written;
  std::ifstream in(golden, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(written, expected.str()) << FormText(&form);

  stream->SetPosition(0);
  Owned<TCustomForm> card(LoadForm(*stream));
  auto* copy = As<TDBEditFrame>(card->FindComponent("efCode"));
  ASSERT_NE(copy, nullptr);
  copy->SetDataSource(source.get());
  auto* restored = dynamic_cast<TDBObjectChoiceController*>(copy->Controller());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->Params(), controller->Params());
  ASSERT_NE(restored->Request(), nullptr);
  // The restored request restricts the look-up as the first did.
  Owned<TDataSet> dict(SelectByRequest(&connection, "DICT", restored->Request()));
  EXPECT_EQ(dict->RecordCount(), 2);
  copy->SetDataSource(nullptr);
}

TEST_F(ChoiceController, WithoutChoiceTheEllipsisDoesNothing) {
  TDBObjectChoiceController* controller = Controller();
  controller->SetMeaningEditMode(mem_No);
  controller->SetAllowChoice(false);
  int opened = 0;
  const TComEventHandler count = ProcToEventHandler(&opened, [](void* n, TComEvent& event) {
    ++*static_cast<int*>(n);
    event.Handled = true;
  });
  InstallAppEventHandler(kEvAppDBObjectChoiceEllipsis, count);
  ASSERT_NE(controller->Choice()->Ellipsis(), nullptr) << "shown all the same";
  controller->Choice()->EllipsisClick();
  EXPECT_EQ(opened, 0);
  controller->SetAllowChoice(true);
  controller->Choice()->EllipsisClick();
  EXPECT_EQ(opened, 1);
  RemoveAppEventHandler(kEvAppDBObjectChoiceEllipsis, count);
}

TEST_F(ChoiceController, AHiddenRecordIsNeitherOfferedNorAccepted) {
  // Record 3 is hidden.
  Owned<TDataSet> dict(SelectByReqStr(&connection, "DICT", GetSelectStr("КОД", slEqual, 3)));
  dict->Edit();
  dict->FieldByName("НеПоказыв.")->SetAsBoolean(true);
  dict->Post();
  form.Show();
  frame->SetInputController(nullptr);
  frame->UpdateInputController();
  TDBObjectChoice* choice = Controller()->Choice();
  ASSERT_GE(choice->RequestList()->IndexOf("AFPAQYUI4"), 0);
  TField* code = links->FieldByName("КОД");
  TDataSetRecordController* record = GetRecordController(links.get());
  for (int key : {2, 3}) {
    code->SetAsInteger(key);
    if (key == 2) {
      EXPECT_NO_THROW(record->ValidateField(code, false, nullptr));
    } else {
      EXPECT_THROW(record->ValidateField(code, false, nullptr), EAbortValidation);
    }
  }

  // Inside the all-records context (a parameter's entry) hidden records
  // are offered and taken.
  AddContext(&form, "G2QBWLLVX");
  frame->SetInputController(nullptr);
  frame->UpdateInputController();
  EXPECT_LT(Controller()->Choice()->RequestList()->IndexOf("AFPAQYUI4"), 0);
  EXPECT_NO_THROW(record->ValidateField(code, false, nullptr));
}

// A dictionary the user may not view, or that the database lacks, is read
// neither to show the key's meaning nor to check a key: the chooser is the
// stored key as a read-only text whose hint says why; readable again, the
// meaning edit is back.
TEST_F(ChoiceController, ATableThatCannotBeReadShowsTheStoredKeyReadOnlyWithTheReason) {
  struct Case {
    const char* why;
    bool viewDenied, absent;
    const char* hint;
  };
  const Case cases[] = {
      {"no right", true, false, "Справочник \"Страны\" (DICT): нет доступа"},
      {"no table", false, true, "Справочник \"Страны\" (DICT) отсутствует в базе данных"},
  };
  connection.authorization = authorization.get();
  TField* code = links->FieldByName("КОД");
  TDataSetRecordController* record = GetRecordController(links.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    authorization->denied =
        c.viewDenied ? std::set<std::string>{kRightKindView} : std::set<std::string>{};
    connection.absent = c.absent ? std::set<std::string>{"DICT"} : std::set<std::string>{};
    code->SetAsInteger(2);
    frame->SetInputController(nullptr);
    frame->UpdateInputController();
    TDBObjectChoice* choice = Controller()->Choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->MeaningEdit(), nullptr);
    EXPECT_EQ(choice->ValueEdit(), nullptr);
    EXPECT_EQ(choice->Ellipsis(), nullptr);
    EXPECT_EQ(choice->Magnifier(), nullptr);
    TEdit* shown = choice->Description();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->ReadOnly());
    EXPECT_EQ(shown->Text(), "2");
    EXPECT_EQ(shown->Hint(), c.hint);
    EXPECT_TRUE(shown->ShowHint());
    // A key that names no record, set by the program, shows as it is and
    // is not refused: nothing can tell it is wrong.
    code->SetAsInteger(9);
    EXPECT_EQ(shown->Text(), "9");
    EXPECT_NO_THROW(record->ValidateField(code, false, nullptr));
  }
  authorization->denied.clear();
  connection.absent.clear();
  frame->SetInputController(nullptr);
  frame->UpdateInputController();
  EXPECT_NE(Controller()->Choice()->MeaningEdit(), nullptr);
  EXPECT_THROW(record->ValidateField(code, false, nullptr), EAbortValidation) << "9 is checked";
  connection.authorization = nullptr;
}

}  // namespace
