// Sections of record cards over the demo tables, on cards built from small
// test frames: a link section lists the registrations of a document as
// host sides and opens the host side, refusing new rows; the datasets a
// section works on are reached and a registration's file section is marked
// with its locks; a designed link section prepares its form after its
// caption is set; the company card takes no new host sides; the hotel's
// addresses toggle their own actuality field.
#include <gtest/gtest.h>

#include <QTimer>
#include <string>
#include <vector>

#include "app/cards/disable_access.h"
#include "app/records/record_locks.h"
#include "app/sections/addr_reg_actuality.h"
#include "app/sections/designed_link_section.h"
#include "app/sections/kalo_company.h"
#include "app/sections/link_section.h"
#include "app/sections/registry_file_section.h"
#include "app/sections/scan_section.h"
#include "app/sections/scan_section_refreshers.h"
#include "app/sections/section_datasets.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/actions.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/check/check_tables.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/layouts/load_form_by_layout.h"
#include "uiframework/forms/sections/section.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"

namespace {

using testsupport::AddRow;

// A browser section of Table whose Field holds the card's Key.
std::string BrowserSection(const char* Name, const std::string& Table, const char* Layout,
                           const char* Field, const char* Key) {
  return std::string("    object ") + Name +
         ": TSection_Browser\r\n"
         "      Caption = 'Раздел'\r\n      TableName = '" +
         Table + "'\r\n      LayoutId = '" + Layout +
         "'\r\n      Connection = External.DBC\r\n"
         "      object Request: tRootReqFactory\r\n        wFlags = [rqfGroup, rqfVer20]\r\n"
         "        Table = '" +
         Table +
         "'\r\n        object ReqList: tSComponent\r\n"
         "          object Item1: tLimitReqFactory\r\n            wFlags = [rqfVer20]\r\n"
         "            FldName = '" +
         Field +
         "'\r\n            LimitOp = slEqual\r\n"
         "            object LoLimit: tDataSetValueLimitFactory_1v\r\n"
         "              wFlags = [lfOnCall]\r\n"
         "              MasterDataSource = External.DataSource_Main\r\n"
         "              FieldName = '" +
         Key + "'\r\n            end\r\n          end\r\n        end\r\n      end\r\n    end\r\n";
}
std::string RegistrySection(const char* Name, const char* Layout, const char* Field,
                            const char* Key) {
  return BrowserSection(Name, "REGISTRY", Layout, Field, Key);
}

std::string CardFrame(const std::string& Sections) {
  return "object CardFrame: TFrame\r\n  Width = 420\r\n  Height = 120\r\n"
         "  object Sections: TSectionList\r\n    Align = alClient\r\n"
         "    DataSource = External.DataSource_Main\r\n" +
         Sections + "  end\r\nend\r\n";
}

constexpr char kDocumentCard[] = "{TEST-DOCUMENT-SECTIONS}";
constexpr char kRegistryCard[] = "{TEST-REGISTRY-SECTIONS}";
constexpr char kCompanyCard[] = "{TEST-COMPANY-HOSTSIDES}";
constexpr char kScanCard[] = "{TEST-REGISTRY-SCANS}";
constexpr char kScanFrame[] = "{TEST-SCAN-FRAME}";

// The scan container of a registration card: the count, the button and
// its action.
constexpr char kScanFrameText[] =
    "object ScanFrame: TFrame\r\n  Width = 420\r\n  Height = 32\r\n"
    "  object Label_ShowScans: TLabel\r\n    Left = 8\r\n    Top = 8\r\n"
    "    Width = 160\r\n    Height = 16\r\n    Caption = 'Показать сканы'\r\n  end\r\n"
    "  object BitBtn_AddScan: TBitBtn\r\n    Left = 200\r\n    Top = 4\r\n"
    "    Width = 140\r\n    Height = 24\r\n    Caption = 'Добавить скан'\r\n  end\r\n"
    "  object ActionList: TActionList\r\n    object Action_AddScan: TAction\r\n"
    "      Caption = 'Добавить скан'\r\n    end\r\n  end\r\nend\r\n";

// A card's designed section that records what its form looked like when
// it was prepared.
class TFHTestDesignedLinkSection : public TFHDesignedLinkSection {
 public:
  using TFHDesignedLinkSection::TFHDesignedLinkSection;
  std::vector<std::string> preparedCaptions;

 protected:
  void PrepareSectionForm(TCustomForm* SectionForm) override {
    preparedCaptions.push_back(SectionForm->Caption());
  }
};

class Sections : public GuestCardTest {
 protected:
  Sections() : GuestCardTest(DescribeCheckTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    AddFrame(kDocumentCard,
             CardFrame(RegistrySection("Section_DOCUMENT_REGISTRY_HOSTSIDE",
                                       "DOCUMENT_REGISTRY_HOSTSIDE", "ДокПрСтор", "КодДокум") +
                       RegistrySection("DesignedSection_Person", "", "ДокумИГ", "КодДокум")));
    AddFrame(kRegistryCard, CardFrame("    object Section_REG_FILE: TSection_Browser\r\n"
                                      "      Caption = 'Сканы'\r\n      TableName = 'REG_FILE'\r\n"
                                      "      Connection = External.DBC\r\n    end\r\n"));
    AddFrame(kScanFrame, kScanFrameText);
    AddFrame(kScanCard,
             std::string("object CardFrame: TFrame\r\n  Width = 420\r\n  Height = 160\r\n"
                         "  object ControlLoader_IdentityCardScans: TControlLoader\r\n"
                         "    Align = alTop\r\n    Height = 32\r\n    Id = '") +
                 kScanFrame +
                 "'\r\n    LoadInside = True\r\n    Active = True\r\n  end\r\n"
                 "  object Sections: TSectionList\r\n    Align = alClient\r\n"
                 "    DataSource = External.DataSource_Main\r\n" +
                 BrowserSection("Section_REG_FILE", "REG_FILE", "", "КодРегистр", "КодРегистр") +
                 BrowserSection("ScanSection_DUL", "REG_FILE", "", "КодРегистр", "КодРегистр") +
                 "  end\r\nend\r\n");
    AddFrame(kCompanyCard,
             "object CompanyFrame: TFrame\r\n  Width = 420\r\n  Height = 160\r\n"
             "  object TableBrowser_HOSTSIDE: TTableBrowser\r\n    Align = alClient\r\n"
             "    TableName = 'HOSTSIDE'\r\n    Connection = External.DBC\r\n  end\r\nend\r\n");
    AddRow(Connection(), "DOCUMENT", {{"КодДокум", 20}});
    AddRow(Connection(), "DOCUMENT", {{"КодДокум", 21}});
    AddRow(Connection(), "HOSTSIDE", {{"КодПрСтор", 5}});
    AddRow(Connection(), "HOSTSIDE", {{"КодПрСтор", 6}});
    // Two registrations whose host side showed document 20, one of another.
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 1}, {"ДокПрСтор", 20}, {"КодПрСтор", 5}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 2}, {"ДокПрСтор", 20}, {"КодПрСтор", 6}});
    AddRow(Connection(), "REGISTRY", {{"КодРегистр", 3}, {"ДокПрСтор", 21}, {"КодПрСтор", 6}});
  }
  void TearDown() override {
    card_ = {};
    GuestCardTest::TearDown();
  }
  TSection* SectionOf(const char* Name) {
    return As<TSection>(FindComponentByName(card_.form.get(), Name, true));
  }
  // The section's form, made as a click makes it.
  TCustomForm* FormOf(TSection* Section) {
    Section->CheckAssignForm();
    return Section->Form();
  }
  // A browser's row command as the browser sends it to the application,
  // whose answer opens a card modally: the card's table and the value of
  // its KeyField, then the card is closed.
  struct OpenedCard {
    std::string Table;
    int32_t Key = 0;
  };
  static OpenedCard PerformRowCommand(TTableBrowser* Browser, TRowCommand Command,
                                      const char* KeyField) {
    OpenedCard opened;
    QTimer::singleShot(0, [&] {
      auto* card = As<tCommonViewEditForm>(Screen()->FocusedForm());
      ASSERT_NE(card, nullptr);
      opened.Table = GetTableName(card->MainDataSet());
      opened.Key = card->MainDataSet()->FieldByName(KeyField)->AsInteger();
      card->SetModalResult(mrCancel);
    });
    TEvent_TableBrowser_RowCommand data{Browser, Command};
    SendEvent(GetAppEventList(), kEvPerformBrowserRowCommand, &data);
    return opened;
  }

  GuestCard card_;
};

TEST_F(Sections, ALinkSectionListsTheRegistrationsAndOpensTheReferredHostSide) {
  card_ = OpenCard("DOCUMENT", kDocumentCard, ROW_MODIFY);
  new TFHLinkSection(card_.form.get(), "DOCUMENT_REGISTRY_HOSTSIDE");
  TCustomForm* form = FormOf(SectionOf("Section_DOCUMENT_REGISTRY_HOSTSIDE"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Лица, проходящие по документу");
  TTableBrowser* browser = GetBrowser(form);
  ASSERT_NE(browser, nullptr);
  TDataSet* list = browser->GetDataSet();
  list->Open();
  EXPECT_EQ(list->RecordCount(), 2);

  // Opening a row opens its host side.
  list->Last();
  const OpenedCard opened = PerformRowCommand(browser, ROW_VIEW, "КодПрСтор");
  EXPECT_EQ(opened.Table, "HOSTSIDE");
  EXPECT_EQ(opened.Key, 6);
  EXPECT_FALSE(list->get_Attr(kRowCommandRetargetedAttr).IsNull());
  // Adding and copying are refused; changing the referred record is not.
  TRCACDisableAccess checker;
  EXPECT_FALSE(checker.CheckAccess(list, ROW_INSERT, true));
  EXPECT_FALSE(checker.CheckAccess(list, ROW_DOUBLE, true));
  EXPECT_TRUE(checker.CheckAccess(list, ROW_MODIFY, true));

  // Viewing and editing work on the host side, following the list.
  for (TRowCommand command : {ROW_VIEW, ROW_MODIFY}) {
    SCOPED_TRACE(command);
    Owned<TDataSet> opened(PrepareRowCommand(list, command, false));
    ASSERT_NE(opened.get(), nullptr);
    EXPECT_EQ(GetTableName(opened.get()), "HOSTSIDE");
    EXPECT_EQ(opened->FieldByName("КодПрСтор")->AsInteger(), 6);
    list->First();
    EXPECT_EQ(opened->FieldByName("КодПрСтор")->AsInteger(), 5);
    list->Last();
  }
  // A new row stops silently, before any dataset is made.
  for (TRowCommand command : {ROW_INSERT, ROW_DOUBLE}) {
    EXPECT_THROW(Owned<TDataSet>(PrepareRowCommand(list, command, false)), EAbort);
  }
}

TEST_F(Sections, AnotherBrowserOrAnUnknownLinkNameIsNotRetargeted) {
  card_ = OpenCard("DOCUMENT", kDocumentCard, ROW_MODIFY);
  new TFHLinkSection(card_.form.get(), "DOCUMENT_REGISTRY_HOSTSIDE");
  TTableBrowser* other = GetBrowser(FormOf(SectionOf("DesignedSection_Person")));
  ASSERT_NE(other, nullptr);
  other->GetDataSet()->Open();
  EXPECT_EQ(PerformRowCommand(other, ROW_VIEW, "КодРегистр").Table, "REGISTRY");
  EXPECT_TRUE(other->GetDataSet()->get_Attr(kRowCommandRetargetedAttr).IsNull());

  try {
    new TFHLinkSection(card_.form.get(), "NO_SUCH_SECTION");
    FAIL() << "an unknown link section was accepted";
  } catch (const ESContractViolated& e) {
    EXPECT_NE(std::string(e.what()).find("Неизвестный идентификатор секции (NO_SUCH_SECTION)."),
              std::string::npos);
  }
}

TEST_F(Sections, ADesignedLinkSectionPreparesItsFormAfterTheCaption) {
  card_ = OpenCard("DOCUMENT", kDocumentCard, ROW_MODIFY);
  auto* handler = new TFHTestDesignedLinkSection(card_.form.get(), "DesignedSection_Person",
                                                 "Лица, проходящие по документу");
  TCustomForm* form = FormOf(SectionOf("DesignedSection_Person"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(handler->preparedCaptions, std::vector<std::string>{"Лица, проходящие по документу"});
  // A card without the named section fails with the search's own error.
  EXPECT_ANY_THROW(new TFHTestDesignedLinkSection(card_.form.get(), "NoSection", ""));
}

TEST_F(Sections, TheFileSectionsDatasetsCarryTheRegistrationsLocks) {
  // Registration 1 is blocked by a user and sits in a send that waits.
  Owned<TDataSet> registry(Connection()->OpenDataSet("REGISTRY", true));
  registry->First();
  registry->Edit();
  registry->FieldByName("КодБлок")->SetAsInteger(4);
  registry->Post();
  AddRow(Connection(), "PRJ_PROT", {{"КодПрВыгр", 1}, {"ТипВыгруз", 2}, {"Обработана", false}});
  AddRow(Connection(), "PRJ_RGIG",
         {{"КодПрВыгИГ", 1}, {"КодПрВыгр", 1}, {"КодРегистр", 1}, {"КодЗагруз", 1}});
  card_ = OpenCard("REGISTRY", kRegistryCard, ROW_MODIFY);
  TSection* files = SectionOf("Section_REG_FILE");
  std::vector<TDataSet*> reached;
  struct Collector {
    std::vector<TDataSet*>* into;
    void Add(TDataSet* DataSet) { into->push_back(DataSet); }
  } collector{&reached};
  auto* prepare = new TFHPrepareSectionDataSet(
      files, TSectionDataSetCallback::Bind<&Collector::Add>(&collector));
  new TFHPrepareRegistryFileSectionDataSet(card_.form.get(), files);
  TCustomForm* form = FormOf(files);
  ASSERT_NE(form, nullptr);
  TDataSet* list = GetBrowser(form)->GetDataSet();
  ASSERT_EQ(reached, std::vector<TDataSet*>{list});
  EXPECT_EQ(prepare->Browser(), GetBrowser(form));
  EXPECT_FALSE(list->get_Attr(kFileSectionExportLockedAttr).IsNull());
  EXPECT_EQ(list->get_Attr(kFileSectionUserLockedAttr).ToInt64(), 1);
  // A command's dataset is reached too, and marked as well.
  list->Open();
  Owned<TDataSet> added(PrepareRowCommand(list, ROW_INSERT, true));
  ASSERT_EQ(reached.size(), 2u);
  EXPECT_EQ(reached[1], added.get());
  EXPECT_EQ(added->get_Attr(kFileSectionUserLockedAttr).ToInt64(), 1);
}

// A registration card with the scans of its identity document, which may be
// added once ДокумИГ is filled.
class ScanSections : public Sections {
 protected:
  void SetUp() override {
    Sections::SetUp();
    int key = 0;
    for (int registration : {1, 1, 2}) {
      AddRow(Connection(), "REG_FILE",
             {{"КодФайла", ++key}, {"КодРегистр", registration}, {"ИмяФайла", "скан"}});
    }
  }
  TFHScanSection* Open(TRowCommand Command, int RecNo = 1) {
    card_ = OpenCard("REGISTRY", kScanCard, Command, RecNo);
    if (card_.form == nullptr) return nullptr;
    return new TFHScanSection(card_.form.get(), "ДокумИГ", "ControlLoader_IdentityCardScans",
                              "ScanSection_DUL");
  }
  TLabel* Label() {
    return As<TLabel>(FindComponentByName(card_.form.get(), "Label_ShowScans", true));
  }
  TAction* AddAction() {
    return As<TAction>(FindComponentByName(card_.form.get(), "Action_AddScan", true));
  }
  // Adds a scan as the user does and closes the scan's card that opens; the
  // registration key the card was preset with. The scan itself is stored
  // by the caller afterwards, as the card's file store would.
  int32_t AddScanThroughItsCard(TFHScanSection* Scans) {
    int32_t preset = -1;
    QTimer::singleShot(0, [&] {
      auto* scanCard = As<tCommonViewEditForm>(Screen()->FocusedForm());
      ASSERT_NE(scanCard, nullptr);
      TDataSet* scan = scanCard->MainDataSet();
      EXPECT_EQ(scan->State(), dsInsert);
      preset = scan->FieldByName("КодРегистр")->AsInteger();
      scanCard->SetModalResult(mrCancel);
    });
    Scans->AddScan();
    return preset;
  }
};

TEST_F(ScanSections, TheLabelCountsTheScansAndAnAddedScanIsCounted) {
  TFHScanSection* scans = Open(ROW_MODIFY);
  ASSERT_NE(scans, nullptr);
  EXPECT_EQ(Label()->Caption(), "Показать сканы (2)");
  // The action waits for the identity document.
  AddAction()->Update();
  EXPECT_FALSE(AddAction()->Enabled());
  card_.record->Edit();
  card_.record->FieldByName("ДокумИГ")->SetAsInteger(20);
  AddAction()->Update();
  EXPECT_TRUE(AddAction()->Enabled());
  card_.record->Post();

  EXPECT_EQ(AddScanThroughItsCard(scans), 1);
  AddRow(Connection(), "REG_FILE", {{"КодФайла", 50}, {"КодРегистр", 1}});
  EXPECT_EQ(Label()->Caption(), "Показать сканы (2)");
  // The card's file section is checked again after a scan: the count follows.
  auto* files = SectionOf(kRegFileSectionName);
  files->SectionList()->DoRefreshSection(files);
  EXPECT_EQ(Label()->Caption(), "Показать сканы (3)");
  card_.form->SetBounds(0, 0, 420, 160);
  QImage image = Draw(card_.form.get(), "registry_scan_section.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), 32)));

  // A user's lock of the registration stops adding.
  card_.record->Edit();
  card_.record->FieldByName("КодБлок")->SetAsInteger(4);
  card_.record->Post();
  AddAction()->Update();
  EXPECT_FALSE(AddAction()->Enabled());
}

TEST_F(ScanSections, TheCountFollowsTheMasterRecordAndTheWatchedField) {
  TFHScanSection* scans = Open(ROW_MODIFY);
  ASSERT_NE(scans, nullptr);
  new TScanSectionRefresher_FieldChange(scans, card_.record.get(), "ДокумИГ");
  AddRow(Connection(), "REG_FILE", {{"КодФайла", 4}, {"КодРегистр", 1}});
  EXPECT_EQ(scans->ScanCount(), 2) << "nothing told the section yet";
  card_.record->Edit();
  card_.record->FieldByName("ДокумИГ")->SetAsInteger(21);
  EXPECT_EQ(scans->ScanCount(), 3);
  card_.record->Cancel();

  Owned<TDataSet> master(Connection()->OpenDataSet("REGISTRY", true));
  new TScanSectionRefresher_MasterDetail(scans, master.get());
  AddRow(Connection(), "REG_FILE", {{"КодФайла", 5}, {"КодРегистр", 1}});
  master->Next();
  EXPECT_EQ(scans->ScanCount(), 4);
  card_ = {};  // the refreshers go with the section; the master stays
  master->First();
}

TEST_F(ScanSections, ANewRegistrationIsSavedBeforeItsFirstScan) {
  TFHScanSection* scans = Open(ROW_INSERT);
  ASSERT_NE(scans, nullptr);
  EXPECT_EQ(Label()->Caption(), "Показать сканы (0)");
  card_.record->FieldByName("КодРегистр")->SetAsInteger(9);
  card_.record->FieldByName("ДокумИГ")->SetAsInteger(20);
  // A record check that would refuse the card is not run for this save.
  bool checked = false;
  struct Refuse {
    bool* checked;
    void Validate(TComEvent&) {
      *checked = true;
      throw Exception("запись не прошла проверку");
    }
  } refuse{&checked};
  TDataSetRecordController* controller = GetRecordController(card_.record.get());
  InstallEventHandler(controller, kEvValidateRecord,
                      TComEventHandler::Bind<&Refuse::Validate>(&refuse));
  EXPECT_EQ(AddScanThroughItsCard(scans), 9);
  EXPECT_FALSE(checked);
  EXPECT_EQ(controller->PrepostState(), prepost_Preposted);
  Owned<TDataSet> stored(Connection()->OpenDataSet("REGISTRY", true));
  EXPECT_TRUE(stored->Locate("КодРегистр", {Variant(int32_t{9})}, 0)) << "saved first";
  EXPECT_TRUE(controller->IsValidationEnabled());
  RemoveEventHandler(controller, kEvValidateRecord,
                     TComEventHandler::Bind<&Refuse::Validate>(&refuse));
}

TEST_F(Sections, TheCompanyCardAddsNoHostSides) {
  card_ = OpenCard("COMPANY", kCompanyCard, ROW_MODIFY);
  new TFHKaloCompany(card_.form.get());
  auto* browser =
      As<TTableBrowser>(FindComponentByName(card_.form.get(), "TableBrowser_HOSTSIDE", true));
  ASSERT_NE(browser, nullptr);
  std::vector<TRowCommand> performed;
  struct Counter {
    std::vector<TRowCommand>* into;
    void Perform(TComEvent& Event) {
      into->push_back(static_cast<TEvent_TableBrowser_RowCommand*>(Event.Data)->Command);
      Event.Handled = true;
    }
  } counter{&performed};
  const auto perform = TComEventHandler::Bind<&Counter::Perform>(&counter);
  InstallAppEventHandler(kEvPerformBrowserRowCommand, perform);
  browser->GetDataSet()->Open();
  for (TRowCommand command : {ROW_DOUBLE, ROW_INSERT, ROW_MODIFY, ROW_VIEW}) {
    browser->SendRecordCommand(command);
  }
  RemoveAppEventHandler(kEvPerformBrowserRowCommand, perform);
  EXPECT_EQ(performed, (std::vector<TRowCommand>{ROW_MODIFY, ROW_VIEW}));
}

TEST_F(Sections, TheHotelsAddressesToggleTheirOwnActuality) {
  AddRow(Connection(), "ADDR_REG", {{"КодАктуал", 1}});
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("ADDR_REG", 400, 200, browser);
  TTableBrowserConnector* connector = nullptr;
  ASSERT_TRUE(TryGetConnector(browser, connector));
  auto* plugin = new TAddrRegChangeActualityPlugin(connector);
  EXPECT_EQ(plugin->CheckGetNewActualityCode(browser->GetDataSet()), 2);
}

}  // namespace
