// The one-value dialog over a related-object field of the choice tests'
// schema, and the configuration dialog's font button, scanner list and
// saving.
#include "uiframework/forms/input/enter_value.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <fstream>

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/startup/net_cnf.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/modal_script.h"
#include "tests/support/sane_config.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/enter_config_record.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/input/contexts.h"
#include "uiframework/requests/request_list.h"

namespace {

// The record field "СТРАНА" holds a DICT key.
void AnswerCountryChoice(void*, TComEvent& Event) {
  // Event.Data carries no type, so the cast is right only while this handler is installed for
  // kEvGetDBObjectChoiceParams.
  auto* data = static_cast<TEvent_GetDBObjectChoiceParams*>(Event.Data);
  // Returning here leaves Event.Handled as it was, so a question about another field is not marked
  // as answered.
  if (data->Frame->FieldName() != "СТРАНА") return;
  data->Params.TableName = "DICT";
  data->Params.KeyName = "КОД";
  data->Params.AllowChoice = true;
  data->Params.HasEllipsis = true;
  data->Params.HasDescription = true;
  Event.Handled = true;
}

// The dialog gets its database, connection and record from this fixture. Members are destroyed in
// reverse order, so db_ must stay declared before connection_, which is built from db_.db.
class EnterValue : public WidgetsTest {
 protected:
  // The dialog's stored form names the record dataset's class.
  static void SetUpTestSuite() {
    // This static method hides the base class's one of the same name, so the base setup has to be
    // called by hand.
    WidgetsTest::SetUpTestSuite();
    TarqCommon_Registration(true);
  }
  static void TearDownTestSuite() { TarqCommon_Registration(false); }
  void SetUp() override {
    InstallFormsLibrary(true);
    InstallAppEventHandler(kEvGetDBObjectChoiceParams, ProcToEventHandler(&AnswerCountryChoice));
    choicetest::AddCountries(db_, 3);
    record_ = MakeOwned<tMemRecord>(1, "Страна", "VALUE");
    // The fields have to be added before AllocateRecord. This one is the first added, and the
    // tests address it by the number 1.
    record_->AddField(indLongInt, 11, "СТРАНА", "Страна", "");
    record_->AllocateRecord();
  }
  void TearDown() override {
    // The removal wraps the function anew, so it must name the same event and function as SetUp
    // did, or the handler would stay for later tests.
    RemoveAppEventHandler(kEvGetDBObjectChoiceParams, ProcToEventHandler(&AnswerCountryChoice));
    InstallFormsLibrary(false);
  }
  dbtest::EngineDb db_{&choicetest::ChoiceSchema};
  TDBSelectConnection connection_{db_.db};
  Owned<tMemRecord> record_;
  TempDir dir_;
};

// The dialog works on its own copy of the record: 99 is typed while it is open, then looked for in
// the handler's record and in the caller's.
TEST_F(EnterValue, ARelatedKeyWithoutObjectIsTakenIntoTheCopyOnly) {
  Owned<tEnterValueHandler> handler(
      new tEnterValueHandler(&connection_, "Страна", 1, record_.get()));
  auto* choice = As<TDBObjectChoiceController>(handler->EditFrame()->Controller());
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(choice->AllowWrongKeyValue());
  EXPECT_EQ(choice->MeaningEditMode(), mem_No) << "the key is typed";
  EXPECT_TRUE(choice->HasValueEdit());
  EXPECT_EQ(handler->EditFrame()->Width(), handler->Form()->ClientWidth() - 16);
  EXPECT_EQ(handler->Form()->Caption(), "Страна");
  TContext* context = nullptr;
  EXPECT_TRUE(TryGetContext(handler->Form(), "G2QBWLLVX", context)) << "hidden records are listed";

  // It starts as true so that the test also fails when the dialog never opens and the script never
  // runs.
  bool hiddenLeftOut = true;
  // The script must exist before ShowForm, which does not return until the dialog is closed. The
  // lambda runs inside that call, so its references to locals stay valid.
  ModalScript script({[&](TCustomForm* form) {
    form->Widget()->grab().toImage().save(QString::fromStdString(dir_ / "value.png"));
    hiddenLeftOut = choice->Choice()->RequestList()->IndexOf("AFPAQYUI4") >= 0;
    handler->DataSet()->FieldByName("СТРАНА")->SetAsInteger(99);  // no such country
    // Setting the result ends the modal loop. With mrOk, ShowForm returns true.
    form->SetModalResult(mrOk);
  }});
  EXPECT_TRUE(handler->ShowForm());
  EXPECT_FALSE(hiddenLeftOut);
  EXPECT_EQ(handler->GetRecord()->GetAsIntegerByNumber(1), 99);
  EXPECT_FALSE(record_->DataExist(1)) << "the caller's record is untouched";
}

// The expected sizes fit size * 96 / ppi * 1280 / width, rounded, with the width counted as at
// most 1280. So 10 at 144 ppi gives 6.67, stored as 7; 9 at a width of 800 gives 14.4, stored as
// 14; and 12 at a width of 1920 stays 12.
TEST(ConfigFontSize, TheDialogsFontIsStoredAtTheReferenceScreen) {
  struct Case {
    int32_t size, ppi, width, stored;
  };
  for (const Case& c : {Case{10, 120, 1024, 10}, Case{10, 96, 1280, 10}, Case{12, 96, 1920, 12},
                        Case{10, 144, 1280, 7}, Case{9, 96, 800, 14}}) {
    EXPECT_EQ(ConfigFontSize(c.size, c.ppi, c.width), c.stored)
        << c.size << " " << c.ppi << " " << c.width;
  }
}

// Configuration layouts: a font button, and the scanner list.
constexpr char kConfigLayout[] = "{TEST-CONFIG-LAYOUT}";
constexpr char kScannerLayout[] = "{TEST-SCANNER-LAYOUT}";
// One handler serves both layouts and tells them apart by LayoutId. It has to be installed before
// a TestConfigRecord is constructed.
void AnswerLayout(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(Event.Data);
  if (data->LayoutId == kConfigLayout) {
    // release() gives up ownership here, so the stream outlives this call and passes to whoever
    // takes Result.
    data->Result = FormStream(
                       "object Frame: TFrame\r\n  Width = 240\r\n  Height = 60\r\n"
                       "  object FontButton: TButton\r\n    Left = 8\r\n    Top = 8\r\n"
                       "    Width = 120\r\n    Height = 25\r\n    Caption = 'Font'\r\n  end\r\n"
                       "end\r\n")
                       .release();
  } else if (data->LayoutId == kScannerLayout) {
    // The test looks the combo box up by the name ScannerName and its class, so both must stay as
    // written in this text.
    data->Result = FormStream(
                       "object Frame: TFrame\r\n  Width = 320\r\n  Height = 40\r\n"
                       "  object Label1: TLabel\r\n    Left = 8\r\n    Top = 12\r\n"
                       "    Width = 100\r\n    Height = 15\r\n    Caption = 'Имя сканера'\r\n"
                       "  end\r\n"
                       "  object ScannerName: TComboBox\r\n    Left = 110\r\n    Top = 8\r\n"
                       "    Width = 200\r\n    Height = 23\r\n  end\r\n"
                       "end\r\n")
                       .release();
  } else {
    // An unknown layout leaves before Handled is set, so it does not count as answered with an
    // empty Result.
    return;
  }
  Event.Handled = true;
}

// The handler below is a plain function without an object, so the test passes the path through
// this global and must set it before the record is posted.
std::string gCnfFile;
void AnswerCnfFile(void*, TComEvent& Event) {
  static_cast<tEvent_GetNetCnfFilename*>(Event.Data)->FileName = gCnfFile;
  Event.Handled = true;
}

// The whole dialog is built during construction, so a test can use its controls at once. The
// record is passed as a plain pointer and is declared before the dialog in each test, so it is
// destroyed after it.
class TestConfigRecord : public TEnterConfigRecord {
 public:
  explicit TestConfigRecord(tIARecord* Record, const char* Layout = kConfigLayout)
      : TEnterConfigRecord(nullptr, Layout, Record) {
    Build("Настройка");
  }
};

// A configuration record of Field (an editable text) holding Value (nil:
// empty); records keep their texts in the OEM code page.
Owned<tMemRecord> ConfigRecord(const char* Field, const char* Value) {
  auto config = MakeOwned<tMemRecord>(1, "Настройка", "CONFIG");
  config->AddField(indASCII, 100, Field, Field, "");
  config->SetSpecific(1, 0x2);
  config->AllocateRecord();
  // The text is converted before storing. With a null Value nothing is stored, and the field later
  // reads as an empty string.
  if (Value != nullptr) config->SetAsStringByNumber(1, os::AnsiToOem(Value));
  return config;
}

// The font button's click writes the form's font size into the dataset, and posting the dataset
// then writes the station file. The record is built by hand because its field is a byte, while
// ConfigRecord makes text fields.
TEST_F(EnterValue, TheConfigurationDialogStoresTheFontAndSavesAfterPosting) {
  StartComponentLoader();
  InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLayout));
  auto config = MakeOwned<tMemRecord>(1, "Настройка", "CONFIG");
  config->AddField(indByte, 3, "РазмШрифта", "Размер шрифта", "");
  config->SetSpecific(1, 0x2);
  config->AllocateRecord();
  Owned<TestConfigRecord> handler(new TestConfigRecord(config.get()));
  auto* ok = As<TButton>(FindComponentByName(handler->Form(), "AcceptButton", true));
  EXPECT_EQ(ok->Caption(), "Сохранить");
  handler->Form()->Font()->SetSize(11);
  As<TButton>(FindComponentByName(handler->Form(), "FontButton", true))->Click();
  // The expectation uses the real screen's resolution and width, so it holds on any display.
  EXPECT_EQ(handler->DataSet()->FieldByName("РазмШрифта")->AsInteger(),
            ConfigFontSize(11, Screen()->PixelsPerInch(), Screen()->Width()));
  // The path must be set before Post, because AnswerCnfFile reads it when the file name is asked
  // for.
  gCnfFile = dir_ / "station.cnf";
  InstallAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerCnfFile));
  handler->DataSet()->Post();
  EXPECT_TRUE(std::ifstream(gCnfFile).good()) << "written once the record posted";
  RemoveAppEventHandler(kEvGetNetCnfFilename, ProcToEventHandler(&AnswerCnfFile));
  RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLayout));
  StopComponentLoader();
}

TEST_F(EnterValue, TheScannerBoxListsTheScannersAndWritesTheChosenName) {
  SaneConfig sane(2);
  StartComponentLoader();
  InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLayout));
  // Both scanners have the same name and both stay in the list. A stored "frontend-tester"
  // therefore selects the first match, index 0.
  const std::vector<std::string> attached = {"frontend-tester", "frontend-tester"};
  // The stored name is shown (an absent scanner's too); showing writes nothing.
  struct Case {
    const char* stored;
    int32_t index;
    const char* text;
  };
  // Index -1 means that no item is selected. The third case still expects its text in the box, so
  // a stored name is not lost when its scanner is absent.
  for (const Case& c : {Case{nullptr, -1, ""}, Case{"frontend-tester", 0, "frontend-tester"},
                        Case{"Старый сканер", -1, "Старый сканер"}}) {
    Owned<tMemRecord> config = ConfigRecord("ИмяСканера", c.stored);
    Owned<TestConfigRecord> handler(new TestConfigRecord(config.get(), kScannerLayout));
    auto* box = FindComponentOfClass<TComboBox>(handler->Form(), "ScannerName");
    std::vector<std::string> items;
    for (int i = 0; i < box->Items()->Count(); ++i) items.push_back(box->Items()->Get(i));
    EXPECT_EQ(items, attached);
    EXPECT_EQ(box->ItemIndex(), c.index) << c.text;
    EXPECT_EQ(box->Text(), c.text);
    // A dataset still in dsBrowse shows that filling the box did not start an edit.
    EXPECT_EQ(handler->DataSet()->State(), dsBrowse) << c.text;
    // The writing steps run only for the empty record, where a value in the field can only come
    // from the box.
    if (c.stored != nullptr) continue;
    // Choosing writes the item's text; a typed name is written as typed, an
    // emptied box empties the field; a cancelled dialog keeps the record.
    box->SetItemIndex(1);
    TField* field = handler->DataSet()->FieldByName("ИмяСканера");
    EXPECT_EQ(field->AsString(), "frontend-tester");
    handler->Form()->Widget()->grab().toImage().save(
        QString::fromStdString(dir_ / "config_scanner.png"));
    box->SetText("Сканер у стойки");
    EXPECT_EQ(field->AsString(), "Сканер у стойки");
    box->SetText("");
    // Emptying the box must store null, which is checked apart from an empty string.
    EXPECT_TRUE(field->IsNull());
    box->SetText("Сканер у стойки");
    // The name is set again just before this, so that Cancel has a pending change to drop. The
    // record itself is then read, not the dataset.
    handler->DataSet()->Cancel();
    EXPECT_EQ(config->GetAsStringByNumber(1), "");
  }
  // Without the field the list is still offered and changing it writes
  // nowhere.
  Owned<tMemRecord> config = ConfigRecord("РазмШрифта", nullptr);
  // The layout has the scanner box, but this record's only field is "РазмШрифта", so the box has
  // no field to write to.
  Owned<TestConfigRecord> handler(new TestConfigRecord(config.get(), kScannerLayout));
  auto* box = FindComponentOfClass<TComboBox>(handler->Form(), "ScannerName");
  EXPECT_EQ(box->Items()->Count(), 2);
  box->SetItemIndex(0);
  EXPECT_EQ(handler->DataSet()->State(), dsBrowse);
  RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerLayout));
  StopComponentLoader();
}

}  // namespace
