// The hotel's part of the project configuration: its fields and defaults,
// the checks of its values, the required-fields check over fixtures, and
// the dialog driven through its controls (drawn into the test's folder).
#include "app/workspace/kalo_config.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <cstdlib>

#include "app/demo_addresses.h"
#include "app/workspace/kalo_config_dialog.h"
#include "app/workspace/workspace_slots.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/sane_config.h"
#include "tests/support/settings_schema.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/config_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

using namespace cardtest;

namespace {

void DescribeConfigTables(TSchemaDef* d) {
  using ksttest::demo::AddDemoTable;
  AddDemoTable(d, "HOSTSIDE", "Принимающая сторона",
               {
                   {"КодПрСтор", "Принимающая сторона", indLongInt, 11, kKey},
                   {"КодДокум", "Документ", indLongInt, 11, kInput},
                   {"КодАктЗап", "Актуальность записи", indByte, 3, kInput},
               });
  AddDemoTable(d, "COMPANY", "Организации",
               {
                   {"КодОрганиз", "Организация", indLongInt, 11, kKey},
                   {"КодАктЗап", "Актуальность записи", indByte, 3, kInput},
               });
  AddDemoTable(d, "S_FMS", "Подразделения МВД",
               {
                   {"КодОргФМС", "Подразделение МВД", indLongInt, 11, kKey},
                   {"НазвОргФМС", "Наименование", indASCII, 60, kData | kSfIsMean},
                   {"НеВыбВКонф", "Не выбирать в конфигурации", indBoolean, 1, kInput},
                   {"Дата по", "Действует по", indDate, 10, kInput},
               });
  AddDemoTable(d, "S_EXPSPL", "Режимы формирования посылки",
               {{"КодРежПос", "Режим формирования посылки", indByte, 3, kKey}});
  AddDemoTable(d, "S_EXPMOD", "Режимы выгрузки",
               {{"КодРежВыгр", "Режим выгрузки", indByte, 3, kKey}});
  // The demo's addresses, so that the address list joins what it shows.
  ksttest::AddAddressDemoTables(d);
  DescribeSettingsTable(d);
}

class KaloConfigTest : public WorkspaceCardTest {
 protected:
  KaloConfigTest() : WorkspaceCardTest(DescribeConfigTables) {}
  TDataSet* Config() { return GetConfigRecord(Connection()); }
  // Fixture rows under which every required item is filled.
  void FillEverything() {
    Add("HOSTSIDE", {{"КодПрСтор", 5}, {"КодДокум", 9}, {"КодАктЗап", 1}});
    Add("COMPANY", {{"КодОрганиз", 6}, {"КодАктЗап", 1}});
    Add("S_FMS", {{"КодОргФМС", 7}, {"НеВыбВКонф", false}});
    Add("S_EXPSPL", {{"КодРежПос", 1}});
    Add("S_EXPMOD", {{"КодРежВыгр", 2}});
    FillDemoAddresses(Connection());
    // Written into the record itself: the first eight fields are required,
    // so a post of the dataset needs them all at once.
    for (auto [name, value] : {std::pair{kCfgHostSide, 5}, {kCfgCompany, 6}, {kCfgFmsOrgan, 7}}) {
      SetDefaults(name, &value);
    }
  }
};

TEST_F(KaloConfigTest, TheThirteenFieldsWithTheirAliasesAndBits) {
  struct Expected {
    const char* name;
    DataType type;
    const char* alias;
    int32_t bits;
  };
  constexpr int32_t kFirst = kKaloConfigBitsFirst | kKaloConfigBitsAll;
  const Expected expected[] = {
      {"КодПрСтор", indLongInt, "Приним.стор", kFirst},
      {"СрокОжид", indInteger, "", kFirst},
      {"ПродлПреб", indInteger, "", kFirst},
      {"МаксРазмПос", indWord, "", kFirst},
      {"КодОргФМС", indLongInt, "КодОргФМС", kFirst},
      {"КодОрганиз", indLongInt, "Организация", kFirst},
      {"КодРежВыгр", indByte, "РежимВыгр", kFirst},
      {"КодРежПос", indByte, "РежимФормПос", kFirst},
      {"КодОргФНС", indLongInt, "КодОргФНС", kKaloConfigBitsAll},
      {"КодПечати", indByte, "ПечатьПосылки", kKaloConfigBitsAll},
      {"Тер-й орган ФМС", indASCII, "", kKaloConfigBitsAll},
      {"ИсточникCSV", indASCII, "", kKaloConfigBitsAll},
      {"ПечУвед.", indBoolean, "", kKaloConfigBitsAll},
  };
  ASSERT_NE(FConfigure, nullptr);
  const int16_t first = IsDefault("КодПрСтор");
  ASSERT_GT(first, 0);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    const auto n = static_cast<int16_t>(first + i);
    EXPECT_EQ(FConfigure->FieldSelfName(n), e.name);
    EXPECT_EQ(FConfigure->FieldType(n), e.type);
    EXPECT_EQ(FConfigure->FieldName(n), *e.alias != '\0' ? e.alias : e.name);
    EXPECT_EQ(FConfigure->FieldSpecific(n) & 0xFFFF & ~0x8, e.bits);
    if (*e.alias != '\0') {
      EXPECT_EQ(IsDefault(e.alias), n);
    }
  }
  EXPECT_EQ(FConfigure->FieldNum(), first + 12);
}

TEST_F(KaloConfigTest, DefaultsAreSetOnlyWhenNobodyElseSetThem) {
  auto read = [](const char* name) {
    int64_t value = 0;
    GetDefaults(name, &value);
    return value;
  };
  EXPECT_EQ(read(kCfgAnswerWait), 1);
  EXPECT_EQ(read(kCfgProlongDays), 3);
  EXPECT_EQ(read(kCfgExportMode), 2);
  EXPECT_EQ(read(kCfgPackageMode), 1);
  EXPECT_EQ(read(kCfgPrintLetter), 2);
  EXPECT_EQ(read(kCfgPrintMark), 1);
  EXPECT_EQ(read(kCfgMaxPackage), 14);
  // An older handler of the chain that takes the defaults over.
  const TComEventHandler other = ProcToEventHandler([](void*, TComEvent& e) { e.Handled = true; });
  SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), false);
  SetupAppEventHandler(kEvConfigDefaults, other, true);
  SetupAppEventHandler(kEvConfigDefaults, ProcToEventHandler(&hnd_SetKaloConfigDefaults), true);
  const int64_t zero = 0;
  SetDefaults(kCfgAnswerWait, &zero);
  SetDefaults(kCfgMaxPackage, &zero);
  SendEvent(GetAppEventList(), kEvConfigDefaults, nullptr);
  EXPECT_EQ(read(kCfgAnswerWait), 0);
  EXPECT_EQ(read(kCfgMaxPackage), 0);
  SetupAppEventHandler(kEvConfigDefaults, other, false);
  SendEvent(GetAppEventList(), kEvConfigDefaults, nullptr);
  EXPECT_EQ(read(kCfgAnswerWait), 1);
  EXPECT_EQ(read(kCfgMaxPackage), 14);
}

TEST_F(KaloConfigTest, ValuesAreCheckedWithTheirMessages) {
  Add("HOSTSIDE", {{"КодПрСтор", 1}, {"КодДокум", 9}, {"КодАктЗап", 1}});
  Add("HOSTSIDE", {{"КодПрСтор", 2}, {"КодДокум", 9}, {"КодАктЗап", 0}});
  Add("HOSTSIDE", {{"КодПрСтор", 3}, {"КодАктЗап", 1}});
  Add("COMPANY", {{"КодОрганиз", 1}, {"КодАктЗап", 1}});
  Add("COMPANY", {{"КодОрганиз", 2}, {"КодАктЗап", 0}});
  Add("S_FMS", {{"КодОргФМС", 1}, {"НеВыбВКонф", false}});
  Add("S_FMS", {{"КодОргФМС", 2}, {"НеВыбВКонф", true}});
  TDataSet* config = Config();
  new TConfigValidator(GetRecordController(config));
  struct Case {
    const char* field;
    int32_t value;
    const char* message;  // empty: accepted
  };
  const std::string required = Format(
      _SRequiredFieldEmpty, FindConfigField(config, kCfgTerritorialOrgan)->DisplayLabel().c_str());
  const Case cases[] = {
      {kCfgAnswerWait, 0, "Срок ожидания ответа из МВД не должен быть меньше одного дня!"},
      {kCfgAnswerWait, 1, ""},
      {kCfgAnswerWait, 30, ""},
      {kCfgAnswerWait, 31, "Срок ожидания ответа из МВД не должен быть больше 30 дней!"},
      {kCfgProlongDays, 0,
       "Значение указано не верно!\r\nПродление пребывания возможно в период от одного до трёх "
       "дней."},
      {kCfgProlongDays, 1, ""},
      {kCfgProlongDays, 3, ""},
      {kCfgProlongDays, 4,
       "Значение указано не верно!\r\nПродление пребывания возможно в период от одного до трёх "
       "дней."},
      {kCfgMaxPackage, 2,
       "Максимальный размер посылки должен быть в диапазоне от 3 до 25 мегабайт."},
      {kCfgMaxPackage, 3, ""},
      {kCfgMaxPackage, 25, ""},
      {kCfgMaxPackage, 26,
       "Максимальный размер посылки должен быть в диапазоне от 3 до 25 мегабайт."},
      {kCfgHostSide, 1, ""},
      {kCfgHostSide, 2, "Выберите актуальное ответственное лицо"},
      {kCfgHostSide, 3,
       "У ответственного лица должен быть выбран документ, удостоверяющий личность, по умолчанию"},
      {kCfgHostSide, 4, "Выберите актуальное ответственное лицо"},
      {kCfgCompany, 1, ""},
      {kCfgCompany, 2, "Выберите актуальную организацию"},
      {kCfgFmsOrgan, 1, ""},
      {kCfgFmsOrgan, 2, "Данное подразделение МВД неактуально и недоступно для выбора"},
  };
  config->Edit();
  auto check = [&](TField* field) -> std::string {
    try {
      GetRecordController(config)->ValidateField(field, false, nullptr);
    } catch (const EAbortValidation& e) {
      EXPECT_EQ(e.Field(), field);
      return e.Message();
    }
    return "";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    TField* field = FindConfigField(config, c.field);
    field->SetAsInteger(c.value);
    EXPECT_EQ(check(field), c.message);
  }
  // The body's name is required exactly while the letter is printed (1).
  TField* name = FindConfigField(config, kCfgTerritorialOrgan);
  TField* letter = FindConfigField(config, kCfgPrintLetter);
  name->Clear();
  letter->SetAsInteger(1);
  EXPECT_EQ(check(name), required);
  letter->SetAsInteger(2);
  EXPECT_EQ(check(name), "");
  letter->SetAsInteger(1);
  name->SetAsString("УВМ");
  EXPECT_EQ(check(name), "");
  config->Cancel();
}

TEST_F(KaloConfigTest, RequiredFieldsAreCheckedOverTheDatabase) {
  int dialogs = 0;
  const TComEventHandler dialog = ProcToEventHandler(&dialogs, [](void* n, TComEvent& e) {
    ++*static_cast<int*>(n);
    e.Handled = true;
  });
  SetupAppEventHandler(kEvConfigureDialog, dialog, true);
  ShownMessages shown;
  FillEverything();
  EXPECT_TRUE(CheckRequiredConfigFields(Connection()));
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(dialogs, 0);

  // A host side no longer actual, an empty answer period, no actual address.
  {
    Owned<TDataSet> host(Connection()->OpenDataSet("HOSTSIDE", true));
    host->Edit();
    host->FieldByName("КодАктЗап")->SetAsInteger(0);
    host->Post();
    Owned<TDataSet> address(Connection()->OpenDataSet("ADDR_REG", true));
    address->Edit();
    address->FieldByName("КодАктуал")->SetAsInteger(2);
    address->Post();
  }
  const int32_t empty = 0;
  SetDefaults(kCfgAnswerWait, &empty);
  EXPECT_FALSE(CheckRequiredConfigFields(Connection()));
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0],
            "Необходимо заполнить поля проектной конфигурации:\r\n"
            "Ответственное лицо от организации/Физ. лицо\r\n"
            "Срок ожидания ответа из МВД\r\n"
            "Адрес принимающей стороны");
  EXPECT_EQ(dialogs, 1);

  // Without a configuration record: false, nothing shown.
  DoneConfigure();
  shown.texts.clear();
  EXPECT_FALSE(CheckRequiredConfigFields(Connection()));
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(dialogs, 1);
  SetupAppEventHandler(kEvConfigureDialog, dialog, false);
}

class KaloConfigDialogTest : public KaloConfigTest {
 protected:
  // Browsers apply their stored layouts as in the program.
  void SetUp() override {
    KaloConfigTest::SetUp();
    InstallTableBrowserLayouts(true);
  }
  void TearDown() override {
    InstallTableBrowserLayouts(false);
    KaloConfigTest::TearDown();
  }
  // The dialog as the wiring shows it, with a step run on it once shown.
  bool Show(const std::function<void(TCustomForm*)>& Step) {
    // A dialog that stays open after its step fails the test instead of
    // hanging it.
    ModalScript script({[&](TCustomForm* form) {
      Step(form);
      QTimer::singleShot(2000, form->Widget(), [form] {
        if (!form->Widget()->isVisible()) return;
        ADD_FAILURE() << "the dialog stayed open";
        form->SetModalResult(mrCancel);
      });
    }});
    TEvent_ConfigureDialog data{Connection(), false};
    TComEvent event;
    event.Data = &data;
    EXPECT_TRUE(CallEventSlot(kSlotKaloConfigureDialog, event));
    EXPECT_TRUE(event.Handled);
    return data.Result;
  }
  static void ToggleBase64(TCustomForm* Form) {
    auto* frame = FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_Base64");
    auto* box = qobject_cast<QAbstractButton*>(frame->GetControl()->Widget());
    ASSERT_NE(box, nullptr);
    box->click();
  }
  std::string PicturesDir() {
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    return keep != nullptr ? keep : pictures_.path();
  }
  TempDir pictures_;
  SaneConfig scanners_{1};  // the scanner list offers SANE's test scanner
};

TEST_F(KaloConfigDialogTest, TheBase64SettingIsSavedOnOkOnly) {
  FillEverything();
  ShownMessages shown;
  EXPECT_FALSE(Show([&](TCustomForm* form) {
    ToggleBase64(form);
    form->SetModalResult(mrCancel);
  }));
  EXPECT_FALSE(IsBooleanSettingTrue(Connection(), kBase64TransferSetting));
  EXPECT_TRUE(Show([&](TCustomForm* form) {
    auto* pages = FindComponentOfClass<TPageControl>(form, "PageControl_Main");
    auto* inner = FindComponentOfClass<TPageControl>(form, "PageControl_Defaults");
    const char* names[] = {"config_host_side.png", "config_export.png", "config_print.png"};
    for (int i = 0; i < inner->PageCount(); ++i) {
      inner->SetActivePageIndex(i);
      QCoreApplication::processEvents();
      form->Widget()->grab().toImage().save(QString::fromStdString(PicturesDir() + "/" + names[i]));
    }
    pages->SetActivePageIndex(1);
    QCoreApplication::processEvents();
    form->Widget()->grab().toImage().save(
        QString::fromStdString(PicturesDir() + "/config_system.png"));
    // The framework's own settings on the second page, bound to the record.
    auto* station = FindComponentOfClass<TDBEditFrame>(form, "DBEditFrame_StationName");
    EXPECT_TRUE(pages->Pages(1)->Widget()->isAncestorOf(station->Widget()));
    ASSERT_NE(station->Field(), nullptr);
    EXPECT_EQ(station->Field()->FieldName(), "ИмяСтанции");
    EXPECT_NE(station->GetControl(), nullptr);
    auto* scanner = FindComponentOfClass<TComboBox>(form, "ScannerName");
    ASSERT_EQ(scanner->Items()->Count(), 1);
    scanner->SetItemIndex(0);
    pages->SetActivePageIndex(0);
    inner->SetActivePageIndex(1);
    ToggleBase64(form);
    form->SetModalResult(mrOk);
  }));
  EXPECT_TRUE(shown.texts.empty()) << (shown.texts.empty() ? "" : shown.texts[0]);
  EXPECT_TRUE(IsBooleanSettingTrue(Connection(), kBase64TransferSetting));
  EXPECT_EQ(GetStrDefault("ИмяСканера"), "frontend-tester");
}

// The pages fill the dialog as it grows, the organisation's chooser on the
// host side's page among them.
TEST_F(KaloConfigDialogTest, ThePagesGrowWithTheDialog) {
  FillEverything();
  int pagesWidth = 0, pagesHeight = 0, companyBottom = 0;
  Show([&](TCustomForm* form) {
    form->SetBounds(0, 0, 900, 700);
    QCoreApplication::processEvents();
    auto* pages = FindComponentOfClass<TPageControl>(form, "PageControl_Main");
    pagesWidth = pages->Width();
    pagesHeight = pages->Height();
    auto* company = FindComponentOfClass<TDBEditFrame>(form, "DBEditFrame_Company");
    companyBottom = company->Widget()->mapTo(form->Widget(), QPoint(0, company->Height())).y();
    form->Widget()->grab().toImage().save(
        QString::fromStdString(PicturesDir() + "/config_grown.png"));
    form->SetModalResult(mrCancel);
  });
  EXPECT_GT(pagesWidth, 850);
  EXPECT_GT(pagesHeight, 600);
  EXPECT_LT(companyBottom, 700);
}

// The list of the hotel's addresses shows each address through its joins:
// the settlement, the street with its type, house, flat and actuality.
TEST_F(KaloConfigDialogTest, TheAddressListShowsTheJoinedAddressParts) {
  FillEverything();
  // A second, no longer actual address on an embankment, with letters and a
  // flat, so that the two street occurrences and the letters are told apart.
  Add("ADDRESS", {{"КодАдреса", 2},
                  {"ТипАдреса", 1},
                  {"НаселПункт", "d0000005-0000-4000-8000-000000000005"},
                  {"Улица", "d0000007-0000-4000-8000-000000000007"},
                  {"НомерДома", 5},
                  {"ЛитераДома", "А"},
                  {"Квартира", 12},
                  {"ЛитераКв", "б"}});
  Add("ADDR_REG", {{"КодАдрРег", 2}, {"КодАдреса", 2}, {"КодАктуал", 2}});
  std::vector<std::vector<std::string>> shown;
  Show([&](TCustomForm* form) {
    auto* browser = FindComponentOfClass<TTableBrowser>(form, kHostAddressBrowser);
    TDataSet* rows = browser->GetDataSet();
    // The browser opens its dataset at an idle moment.
    for (int pass = 0; pass < 200 && !rows->Active(); ++pass)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    form->Widget()->grab().toImage().save(
        QString::fromStdString(PicturesDir() + "/config_addresses.png"));
    TDBGridColumns* columns = browser->Grid()->Columns();
    std::vector<std::string> titles;
    for (int i = 0; i < columns->Count(); ++i)
      titles.push_back(columns->Items(i)->Title()->Caption());
    shown.push_back(titles);
    for (rows->First(); !rows->Eof(); rows->Next()) {
      std::vector<std::string> cells;
      for (int i = 0; i < columns->Count(); ++i) {
        TField* field = columns->Items(i)->Field();
        cells.push_back(field != nullptr ? field->DisplayText() : "(no field)");
      }
      shown.push_back(cells);
    }
    form->SetModalResult(mrCancel);
  });
  const std::vector<std::vector<std::string>> expected = {
      {"Код", "Населенный пункт", "Сокр.", "Улица", "Дом", "Лит. ", "Кв.", "Лит.", "Актуальность"},
      {"1", "обл Тверская, г Тверь", "ул", "Советская", "1", "", "", "", "Актуальный"},
      {"2", "обл Тверская, г Тверь", "наб", "Волжская", "5", "А", "12", "б", "Неактуальный"},
  };
  EXPECT_EQ(shown, expected);
}

TEST_F(KaloConfigDialogTest, ABodyNotToBeChosenIsRefusedByItsChooser) {
  FillEverything();
  Add("S_FMS", {{"КодОргФМС", 8}, {"НазвОргФМС", "Закрытое"}, {"НеВыбВКонф", true}});
  Add("S_FMS", {{"КодОргФМС", 9}, {"Дата по", Day(2024, 1, 1)}});
  std::string refusal;
  std::vector<int32_t> offered;
  Show([&](TCustomForm* form) {
    auto* frame = FindComponentOfClass<TDBEditFrame>(form, "DBEditFrame_FMS");
    // Closed bodies are not offered.
    auto* controller = As<TDBObjectChoiceController>(frame->Controller());
    if (controller != nullptr && controller->Request() != nullptr) {
      Owned<TDataSet> rows(SelectByRequest(Connection(), "S_FMS", controller->Request()));
      for (rows->First(); !rows->Eof(); rows->Next()) {
        offered.push_back(rows->FieldByName("КодОргФМС")->AsInteger());
      }
    }
    Owned<TDataSet> body(
        SelectByReqStr(Connection(), "S_FMS", GetSelectStr("КодОргФМС", slEqual, 8)));
    TEvent_DBObjectChoice_Validate data{Connection(), As<TDBObjectChoice>(frame->GetControl()),
                                        body.get(), true};
    try {
      SendEvent(data.Choice, kEvDBObjectChoiceValidate, &data);
    } catch (const EAbortValidation& e) {
      refusal = e.Message();
    }
    form->SetModalResult(mrCancel);
  });
  EXPECT_EQ(refusal, Format(_SFieldHoldsForbiddenRecord, "Орган МВД"));
  EXPECT_EQ(offered, (std::vector<int32_t>{7, 8}));
}

}  // namespace
