// The scans of a pre-registration: "Сканировать документы" on the card opens
// the new-scan card, whose loaded passport page has its machine-readable
// zone read by the real engine; saving the new scan fills what the
// pre-registration lacks. A scan saved again, a damaged zone and a page from
// the scanner (SANE's test scanner) fill nothing. The issuing authorities
// offered follow the imported code. The cards are drawn for a look.
#include "app/cards/predreg_scan_card.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/cards/document_issued_by_filter.h"
#include "app/cards/frame_choice.h"
#include "app/cards/predreg_scans.h"
#include "app/cards/predreg_validators.h"
#include "app/ocr/ocr_commands.h"
#include "app/workspace/prj_cnstr.h"
#include "app/workspace/workspace_attach.h"
#include "core/dates/sdate.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/object_attributes.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/card_slot.h"
#include "tests/app/ocr/mrz_picture.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/sane_config.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/image_view.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/requests/request_list.h"

namespace {

using testsupport::AddRow;

constexpr char kPreRegistrationLayout[] = "{3B9B0F36-DA72-4110-AC8B-6D6A72B6D877}";
constexpr char kScanLayout[] = "{D04908E0-9781-422E-AB35-0237B742276B}";
constexpr int32_t kFrance = 100, kGermany = 276, kPassport = 10;

void DescribeTables(TSchemaDef* d) {
  ksttest::AddPersonDemoTables(d);
  ksttest::AddWorkspaceDemoTables(d);
  ksttest::AddOcrDemoFields(d);
  // A new pre-registration's post reads whether scans are checked.
  DescribeSettingsTable(d);
}

class PreRegistrationScans : public GuestCardTest {
 protected:
  PreRegistrationScans() : GuestCardTest(DescribeTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    // Cards made and attached as the program does.
    InstallAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&hnd_CreateCardForm));
    InstallAppEventHandler(kEvPrepareRowCommandForm, ProcToEventHandler(&hnd_PrepareCardForm));
    InstallOCRCommands(true);
    AddRow(Connection(), "S_STATE", {{"КодГос-ва", kFrance}, {"Альфа3", "FRA"}, {"КодВъезда", 2}});
    AddRow(Connection(), "S_DOCUM",
           {{"КодВидДок", kPassport},
            {"ВидДокум", "Паспорт иностранного гражданина"},
            {"КодВМЧЗ", "P"}});
    AddRow(Connection(), "GR_DOC", {{"КодВидДок", kPassport}, {"КодГруппы", kMRZIdentityGroup}});
    AddRow(Connection(), "PREDREG", {{"КодПредРег", 1}, {"КодРежВвод", 2}});
  }
  void TearDown() override {
    // Cards before their datasets: a binary input watches them.
    card_.form.reset();
    card_ = {};
    InstallOCRCommands(false);
    RemoveAppEventHandler(kEvPrepareRowCommandForm, ProcToEventHandler(&hnd_PrepareCardForm));
    RemoveAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&hnd_CreateCardForm));
    GuestCardTest::TearDown();
  }
  void OpenPreRegistration(TRowCommand Command = ROW_MODIFY) {
    card_ = OpenCard("PREDREG", kPreRegistrationLayout, Command);
    ASSERT_TRUE(AttachCardBySlot("CardHandlers_PREDREG", card_, Command));
  }
  // The binary input of a scan card.
  static TDBInputCustomBLOB* ScanInput(TCustomForm* Form) {
    auto* frame = As<TDBEditFrame>(FindComponentByName(Form, "DBFrame_FileSelect", true));
    return dynamic_cast<TDBInputCustomBLOB*>(frame->Controller()->Control());
  }
  static TDataSet* ScanOf(TCustomForm* Form) {
    return As<tCommonViewEditForm>(Form)->DataSource->DataSet();
  }
  static void Settle(TCustomForm* Form) {
    for (int i = 0; i < 10; ++i) {
      GetIdleManager(Form)->Perform();
      QCoreApplication::processEvents();
    }
  }
  // A passport page (Line2 its zone's second line) loaded as a file.
  std::string Page(const char* Name, const char* Line2 = mrztest::kLine2) {
    const std::string path = pages_ / Name;
    EXPECT_TRUE(mrztest::PassportPage(mrztest::kLine1, Line2).save(QString::fromStdString(path)));
    return path;
  }
  // Clicks "Сканировать документы" while Steps answer the windows shown.
  size_t ScanDocuments(std::vector<std::function<void(TCustomForm*)>> Steps) {
    // A step's failure is reported here: none may pass through Qt's loop.
    for (auto& step : Steps) {
      step = [step](TCustomForm* Form) {
        try {
          step(Form);
        } catch (const Exception& e) {
          ADD_FAILURE() << e.ClassName() << ": " << e.Message();
          Form->SetModalResult(mrCancel);
        }
      };
    }
    // A window left open (a card whose post failed) is reported and closed.
    for (int i = 0; i < 3; ++i) {
      Steps.push_back([](TCustomForm* Form) {
        std::string texts;
        for (const std::string& t : ShownMessages::texts) texts += t + "|";
        ADD_FAILURE() << "left open: " << Form->ClassName() << " " << texts;
        Form->SetModalResult(mrCancel);
      });
    }
    const size_t expected = Steps.size() - 3;
    ModalScript script(std::move(Steps));
    As<TButton>(FindComponentByName(card_.form.get(), kScanDocumentsButton, true))->Click();
    return std::min(script.Done(), expected);
  }
  // Runs the "OCR" button of the card's picture view.
  static void ClickOCR(TCustomForm* Form) {
    auto* bar = As<TToolBarOCRForImage>(ScanInput(Form)->FindComponent(kOCRToolBarName));
    ASSERT_NE(bar, nullptr);
    auto* action = As<TCustomAction>(FindComponentByName(bar, kOCRAction, true));
    action->Update();
    EXPECT_TRUE(action->Enabled());
    action->Execute();
  }
  // Saves the scan card's record and closes it; a refused post is reported
  // and the card cancelled, so that no window is left open.
  static void SaveAndClose(TCustomForm* Form) {
    try {
      ScanOf(Form)->Post();
    } catch (const Exception& e) {
      ADD_FAILURE() << "the scan is not saved: " << e.ClassName() << ": " << e.Message();
      ScanOf(Form)->Cancel();
      Form->SetModalResult(mrCancel);
      return;
    }
    Form->SetModalResult(mrOk);
  }
  TField* F(const char* Name) { return card_.Field(Name); }
  int Rows(const char* Table) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    return t->RecordCount();
  }
  int ScansListed() {
    auto* list = As<TTableBrowser>(FindComponentByName(card_.form.get(), "TableBrowser1", true));
    // The list opens once its card is shown.
    if (!list->GetDataSet()->Active()) list->GetDataSet()->Open();
    return list->GetDataSet()->RecordCount();
  }

  GuestCard card_;
  TempDir pages_;
};

TEST_F(PreRegistrationScans, ANewPassportScanFillsWhatThePreRegistrationLacks) {
  OpenPreRegistration();
  EXPECT_EQ(ScansListed(), 0);
  ShownMessages shown;
  const std::string page = Page("passport.png");
  const size_t shownCards = ScanDocuments({[&](TCustomForm* form) {
    TDataSet* scan = ScanOf(form);
    EXPECT_EQ(scan->FieldByName("КодПредРег")->AsInteger(), 1) << "preset by the command";
    ScanInput(form)->LoadFromFile(page);
    EXPECT_EQ(scan->FieldByName("КодВидДок")->AsInteger(), kPassport) << "the zone's type";
    Settle(form);
    Draw(As<TForm>(form), "predreg_scan_card.png");
    // The picture's view has the zone's button, enabled with the engine.
    ClickOCR(form);
    SaveAndClose(form);
  }});
  EXPECT_EQ(shownCards, 1u);
  ASSERT_EQ(shown.texts.size(), 2u);
  EXPECT_NE(shown.texts[0].find("DUPONT"), std::string::npos) << "the button's box";
  // The names go to the Latin fields; "JEAN" has no Russian form in the
  // transliteration table, so the Russian fields are left to the clerk.
  EXPECT_EQ(shown.texts[1], std::string(_SMRZDataSet) +
                                "Фамилия (лат.), Имя (лат.), Пол, Дата рождения, Гражданство, "
                                "Вид и Номер документа, Срок действия документа.");
  EXPECT_EQ(card_->State(), dsEdit) << "the user saves the pre-registration";
  EXPECT_EQ(F("ФамилияЛат")->AsString(), "DUPONT");
  EXPECT_EQ(F("ИмяЛат")->AsString(), "JEAN PIERRE");
  EXPECT_TRUE(F("Фамилия")->IsNull() || F("Фамилия")->AsString().empty());
  EXPECT_TRUE(F("Имя")->IsNull() || F("Имя")->AsString().empty());
  EXPECT_EQ(F("КодПола")->AsInteger(), 1) << "M";
  EXPECT_EQ(DateTimeToSDate(F("ДатаРожден")->AsDateTime()), DMYtoDate(12, 3, 1985));
  EXPECT_EQ(F("КодГос-ва")->AsInteger(), kFrance);
  EXPECT_EQ(F("Вид ДУЛ")->AsInteger(), kPassport);
  EXPECT_EQ(F("Номер ДУЛ")->AsString(), "18FP72514");
  EXPECT_EQ(DateTimeToSDate(F("Срок ДУЛ")->AsDateTime()), DMYtoDate(11, 6, 2030))
      << "an expiry is of this century";
  EXPECT_EQ(Stored("PR_FILE", 1, "КодПредРег").ToInteger(), 1);
  EXPECT_EQ(ScansListed(), 1) << "the list is read again";
  // The list shows what a clerk reads of a scan: the document's kind, the
  // page (the file it was loaded from), its size and its date.
  auto* list = As<TTableBrowser>(FindComponentByName(card_.form.get(), "TableBrowser1", true));
  std::vector<std::string> captions, values;
  TDBGridColumns* columns = list->Grid()->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    captions.push_back(columns->Items(i)->Title()->Caption());
    TField* field = columns->Items(i)->Field();
    values.push_back(field != nullptr ? field->AsString() : "?");
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Вид документа", "Страница", "Размер", "Дата"}));
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], "Паспорт иностранного гражданина");
  EXPECT_EQ(values[1], "passport.png");
  EXPECT_EQ(values[2], std::to_string(std::filesystem::file_size(page)));
  EXPECT_FALSE(values[3].empty()) << "the date the scan was added";
  card_.form->Show();
  Settle(card_.form.get());
  Draw(card_.form.get(), "predreg_card_scans_list.png");
}

// A new pre-registration is kept for its first scan only when the clerk
// agrees; kept so and then cancelled, it goes with its scan.
TEST_F(PreRegistrationScans, ANewOneIsKeptForAScanOnlyWhenAskedAndGoesWithItOnCancel) {
  auto rows = [&](const char* Table) {
    Owned<TDataSet> t(Connection()->OpenDataSet(Table, true));
    return t->RecordCount();
  };
  OpenPreRegistration(ROW_INSERT);
  // The program's record controller of a pre-registration deletes a record
  // kept for a command when its card is cancelled.
  GetRecordController(card_.record.get())->DeletePrepostedOnCancel = true;
  F("КодРежВвод")->SetAsInteger(2);
  F("Фамилия")->SetAsString("Дюпон");
  F("Имя")->SetAsString("Жан");
  {
    ShownMessages refused(kMbResultNo);
    EXPECT_EQ(ScanDocuments({}), 0u) << "no scan card without the clerk's yes";
    EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{_SSaveBeforeScanning});
  }
  EXPECT_EQ(card_->State(), dsInsert);
  EXPECT_EQ(rows("PREDREG"), 1) << "nothing kept";
  const std::string page = Page("passport.png");
  {
    ShownMessages agreed(kMbResultYes);
    EXPECT_EQ(ScanDocuments({[&](TCustomForm* form) {
                ScanInput(form)->LoadFromFile(page);
                SaveAndClose(form);
              }}),
              1u);
    ASSERT_FALSE(ShownMessages::texts.empty());
    EXPECT_EQ(ShownMessages::texts[0], _SSaveBeforeScanning);
  }
  EXPECT_EQ(rows("PREDREG"), 2);
  EXPECT_EQ(rows("PR_FILE"), 1);
  {
    ShownMessages none;
    // A second scan asks nothing: the record is kept already.
    EXPECT_EQ(ScanDocuments({[](TCustomForm* form) { form->SetModalResult(mrCancel); }}), 1u);
    EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{});
  }
  ASSERT_NO_THROW(card_->Cancel());
  EXPECT_EQ(rows("PREDREG"), 1) << "the kept record went";
  EXPECT_EQ(rows("PR_FILE"), 0) << "and its scan with it";
}

TEST_F(PreRegistrationScans, AGermanPassportGivesTheRussianNamesAndTheStateToo) {
  // The dictionary keeps the code in another case; the zone writes Germany
  // as "D".
  AddRow(Connection(), "S_STATE",
         {{"КодГос-ва", kGermany}, {"Гос-во", "Германия"}, {"Альфа3", "deu"}, {"КодВъезда", 2}});
  OpenPreRegistration();
  ShownMessages shown;
  const std::string path = pages_ / "german.png";
  ASSERT_TRUE(mrztest::PassportPage("P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<<",
                                    "T220001293D<<6408125F2702283<<<<<<<<<<<<<<<4")
                  .save(QString::fromStdString(path)));
  ScanDocuments({[&](TCustomForm* form) {
    ScanInput(form)->LoadFromFile(path);
    Settle(form);
    SaveAndClose(form);
  }});
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], std::string(_SMRZDataSet) +
                                "Фамилия (лат.), Имя (лат.), Фамилия, Имя, Пол, Дата рождения, "
                                "Гражданство, Вид и Номер документа, Срок действия документа.");
  EXPECT_EQ(F("ФамилияЛат")->AsString(), "MUSTERMANN");
  EXPECT_EQ(F("ИмяЛат")->AsString(), "ERIKA");
  EXPECT_EQ(F("Фамилия")->AsString(), "МУСТЕРМАНН");
  EXPECT_EQ(F("Имя")->AsString(), "ЕРИКА");
  EXPECT_EQ(F("КодПола")->AsInteger(), 2) << "F";
  EXPECT_EQ(DateTimeToSDate(F("ДатаРожден")->AsDateTime()), DMYtoDate(12, 8, 1964));
  EXPECT_EQ(F("КодГос-ва")->AsInteger(), kGermany);
  EXPECT_EQ(F("Номер ДУЛ")->AsString(), "T22000129");
  EXPECT_EQ(DateTimeToSDate(F("Срок ДУЛ")->AsDateTime()), DMYtoDate(28, 2, 2027));
  // The card as the clerk finds it, to be checked and saved.
  card_.form->Show();
  Settle(card_.form.get());
  Draw(card_.form.get(), "predreg_card_filled_by_ocr.png");
}

TEST_F(PreRegistrationScans, AKeptScanAndADamagedZoneFillNothing) {
  OpenPreRegistration();
  ShownMessages shown;
  // The zone's birth date misread: its check digit no longer matches.
  const std::string damaged = Page("damaged.png", "18FP725146FRA8503187M3006117<<<<<<<<<<<<<<<8");
  ScanDocuments({[&](TCustomForm* form) {
    ScanInput(form)->LoadFromFile(damaged);
    EXPECT_TRUE(ScanOf(form)->FieldByName("КодВидДок")->IsNull()) << "no zone, no type";
    Settle(form);
    ClickOCR(form);
    ScanOf(form)->FieldByName("КодВидДок")->SetAsInteger(kPassport);
    SaveAndClose(form);
  }});
  EXPECT_EQ(shown.texts, std::vector<std::string>{"Неудачное распознавание\r\n\r\n"});
  EXPECT_TRUE(F("Фамилия")->IsNull() || F("Фамилия")->AsString().empty());
  shown.texts.clear();
  // The kept scan, opened on its own row with a good page: not new, so
  // nothing is filled when it is saved.
  GuestCard scan = OpenCard("PR_FILE", kScanLayout, ROW_MODIFY);
  SetAttrAsObject(scan.record.get(), kScanPreRegistrationAttr, card_.record.get(), false);
  auto* handler = new TFHKaloPR_FILE(scan.form.get());
  EXPECT_EQ(handler->PreRegistration(), card_.record.get());
  scan->Edit();
  ScanInput(scan.form.get())->LoadFromFile(Page("again.png"));
  EXPECT_EQ(handler->MRZ().Surname, "DUPONT");
  Settle(scan.form.get());
  Draw(scan.form.get(), "predreg_scan_card_kept.png");
  scan->Post();
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_TRUE(F("Фамилия")->IsNull() || F("Фамилия")->AsString().empty());
  scan.form.reset();
  scan = {};
}

TEST_F(PreRegistrationScans, APageFromTheScannerIsKeptWithoutAZone) {
  SaneConfig sane(1);
  OpenPreRegistration();
  ShownMessages shown;
  const size_t windows = ScanDocuments(
      {[&](TCustomForm* form) {
         // The card's list is the scans' table opened empty.
         TDataSet* list = As<tCommonViewEditForm>(form)->DataSource_Scrolling->DataSet();
         EXPECT_TRUE(GetIDataSet(list)->GetEmptyTable());
         EXPECT_EQ(ScanOf(form)->FieldByName("КодПредРег")->AsVariant(),
                   card_.record->FieldByName("КодПредРег")->AsVariant());
         ASSERT_TRUE(ScanInput(form)->DoScan());
         EXPECT_TRUE(ScanOf(form)->FieldByName("КодВидДок")->IsNull()) << "no zone, no type";
         ScanOf(form)->FieldByName("КодВидДок")->SetAsInteger(kPassport);
         SaveAndClose(form);
       },
       [](TCustomForm* window) {
         As<TButton>(window->FindComponent("Button_Scan"))->Click();
         if (window->ModalResult() == 0)
           As<TButton>(window->FindComponent("Button_Close"))->Click();
       }});
  EXPECT_EQ(windows, 2u);
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(ScansListed(), 1);
  EXPECT_FALSE(Stored("PR_FILE", 1, "Binary").IsNull());
}

// A pre-registration its validation refuses is not saved for a scan: after
// the question whether to keep it, the refusal names the field, as a save
// would, and no scan card opens. The
// button is pressed as a clerk presses it, so the refusal passes through the
// program's error handling.
TEST_F(PreRegistrationScans, ARefusedPreRegistrationOpensNoScanCard) {
  struct Case {
    int32_t mode;
    const char* field;
    Variant value;
    std::string shown;
  };
  const Case cases[] = {
      {kImportInputMode, "Фамилия", Variant("Иванов"), Format(_SRequiredFieldEmpty, "Имя")},
      {kManualInputMode, "ДатаРожден", Variant(std::floor(Now()) + 30), "Дата рождения"},
  };
  for (const Case& c : cases) {
    OpenPreRegistration(ROW_INSERT);
    F("КодРежВвод")->SetAsInteger(c.mode);
    F(c.field)->SetAsVariant(c.value);
    // The clerk agrees to keep the new record; its validation then refuses.
    ShownMessages shown(kMbResultYes);
    ModalScript script({[](TCustomForm* form) {
      ADD_FAILURE() << "opened: " << form->ClassName();
      form->SetModalResult(mrCancel);
    }});
    auto* button = As<TButton>(FindComponentByName(card_.form.get(), kScanDocumentsButton, true));
    static_cast<QPushButton*>(button->Widget())->click();
    EXPECT_EQ(script.Done(), 0u) << c.field;
    ASSERT_EQ(shown.texts.size(), 2u) << c.field;
    EXPECT_EQ(shown.texts[0], _SSaveBeforeScanning);
    EXPECT_NE(shown.texts[1].find(c.shown), std::string::npos) << shown.texts[1];
    EXPECT_EQ(card_->State(), dsInsert) << "not saved: " << c.field;
    EXPECT_EQ(Rows("PREDREG"), 1) << "only the fixture's";
    EXPECT_EQ(Rows("PR_FILE"), 0);
    card_->Cancel();
    card_.form.reset();
    card_ = {};
  }
}

TEST_F(PreRegistrationScans, TheAuthoritiesOfferedFollowTheImportedCode) {
  for (auto [key, code] : {std::pair{1, "770-001"}, {2, "770-001"}, {3, "500-002"}}) {
    AddRow(Connection(), "S_FMS", {{"КодОргФМС", key}, {"КодПодрФМС", code}});
  }
  AddRow(Connection(), "PREDREG",
         {{"КодПредРег", 2}, {"КодРежВвод", 2}, {"ЛПрКодПодр", "770-001"}});
  OpenPreRegistration();
  TDBObjectChoice* choice = FieldChoice(card_.form.get(), "КодОргФМС");
  ASSERT_NE(choice, nullptr);
  const auto offered = [&]() -> std::set<int> {
    const int at = choice->RequestList()->IndexOf(kIssuedByCodeRequest);
    if (at < 0) return {};
    Owned<TDataSet> rows(SelectByRequest(
        Connection(), "S_FMS", static_cast<tRootReq*>(choice->RequestList()->GetObject(at))));
    std::set<int> keys;
    for (rows->First(); !rows->Eof(); rows->Next())
      keys.insert(rows->FieldByName("КодОргФМС")->AsInteger());
    return keys;
  };
  EXPECT_EQ(offered(), std::set<int>{}) << "no imported code: no request";
  card_.list->SetRecNo(2);
  card_->SetRecNo(2);
  GetRecordController(card_.record.get())->SendPrepareRecord();
  EXPECT_EQ(offered(), (std::set<int>{1, 2}));
  card_->SetRecNo(1);
  GetRecordController(card_.record.get())->SendPrepareRecord();
  EXPECT_EQ(offered(), std::set<int>{});
  // The entered box writes the link's state.
  card_->SetRecNo(2);
  Draw(card_.form.get(), "predreg_card_scans.png");
}

}  // namespace
