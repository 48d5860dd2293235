// The scans of a foreign guest's registration on its card, over the demo
// database with the program's own wiring: the card is made as the program
// makes it (a kept registration through its row command, a new one through
// the new-record card) and its stored layout brings the scan containers of
// the identity document, the confirming document and the migration card and
// the section of all the registration's scans. Each container counts the
// scans of its document, follows the card's document fields, and adds a
// scan through its button; a new registration is saved first. A locked
// registration's file section carries the locks and refuses new scans.
// The kept card is drawn off screen into "demo_registry_scans.png" in the
// test's folder (KALO_KEEP_PNG keeps a copy).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "app/records/lock_checkers.h"
#include "app/records/record_locks.h"
#include "app/sections/registry_file_section.h"
#include "app/sections/scan_section.h"
#include "app/workspace/new_record_form.h"
#include "app/workspace/prj_cnstr.h"
#include "core/idle/idle.h"
#include "dbui/auth/key_with_id.h"
#include "guestdomain/common/guest_lookups.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/sconnection.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/row_command_access.h"

namespace {

using testsupport::AddRow;

constexpr int32_t kForeignPassport = 103;
constexpr int32_t kResidencePermit = 5;
constexpr int32_t kRussianPassport = 21;
// The demo's guest on a visa (registration 3, passport 3).
constexpr int32_t kVisaGuest = 3;

class DemoRegistryScans : public DemoDatabaseTest {
 protected:
  void SetUp() override {
    DemoDatabaseTest::SetUp();
    // New rows get their keys as the program's database gives them.
    SetupKeyWithIdHandlers(true);
    connection_->Close();
    connection_->ConnectParams()->SetValue(kDBFeaturesParam, kFeatureKeyWithId);
    connection_->Open();
    connection_->GetAuthorization()->LogIn(kDefaultDemoLogin, kDefaultDemoPassword);
    // Card layouts name the connection "DBC", as the main form offers it.
    GlobalNameSpace()->Add(connection_.get(), "DBC");
    InstallPrjCnstr();
  }
  void TearDown() override {
    card_.reset();
    record_.reset();
    list_.reset();
    // The session opened above ends here: its code is the process's, and a
    // program started later in this process would write no session of its
    // own while it stays.
    connection_->GetAuthorization()->LogOut();
    RemovePrjCnstr();
    GlobalNameSpace()->Delete(connection_.get());
    SetupKeyWithIdHandlers(false);
    DemoDatabaseTest::TearDown();
  }
  void AddScans(int32_t Registration, int32_t Type, int Count) {
    for (int i = 0; i < Count; ++i) {
      AddRow(connection_.get(), "REG_FILE",
             {{"КодФайла", ++lastScan_},
              {"КодРегистр", Registration},
              {"КодВидДок", Type},
              {"ИмяФайла", "скан.jpg"}});
    }
  }
  // The card of a kept registration, made and prepared as its row command
  // makes it.
  void OpenKept(int32_t Registration) {
    list_.reset(connection_->OpenDataSet("REGISTRY", true));
    ASSERT_TRUE(list_->Locate("КодРегистр", {Variant(Registration)}, 0));
    record_.reset(PrepareRowCommand(list_.get(), ROW_MODIFY, false));
    ASSERT_NE(record_, nullptr);
    card_.reset(As<tCommonViewEditForm>(CreateForm(list_.get(), record_.get(), ROW_MODIFY)));
    ASSERT_NE(card_, nullptr);
  }
  // The new registration's card as the tool bar makes it.
  void OpenNew() {
    TForm* form = nullptr;
    TDataSet* record = nullptr;
    CreateNewRecordForm(connection_.get(), "REGISTRY", form, record);
    record_.reset(record);
    card_.reset(As<tCommonViewEditForm>(form));
    ASSERT_NE(card_, nullptr);
  }
  TComponent* Container(const char* Name) { return FindComponentByName(card_.get(), Name, true); }
  std::string Count(const char* ContainerName) {
    return As<TLabel>(FindComponentByName(Container(ContainerName), "Label_ShowScans", true))
        ->Caption();
  }
  TButton* AddButton(const char* ContainerName) {
    return As<TButton>(FindComponentByName(Container(ContainerName), "BitBtn_AddScan", true));
  }
  TField* F(const char* Name) { return record_->FieldByName(Name); }
  // The card's idle work, as the pauses between the user's keys run it:
  // the card's lists follow its fields there.
  void Idle() {
    for (int i = 0; i < 100 && GetIdleManager(card_.get())->Perform() != kIdleNothingDone; ++i) {
    }
  }
  void Edit() {
    if (record_->State() == dsBrowse) record_->Edit();
  }
  // Clicks the container's button and answers the scan card that opens;
  // the new scan's registration and document type.
  std::pair<int32_t, int32_t> AddScanThroughTheButton(const char* ContainerName) {
    std::pair<int32_t, int32_t> preset{-1, -1};
    bool opened = false;
    QTimer::singleShot(0, [&] {
      auto* scanCard = As<tCommonViewEditForm>(Screen()->FocusedForm());
      ASSERT_NE(scanCard, nullptr);
      opened = true;
      TDataSet* scan = scanCard->MainDataSet();
      EXPECT_EQ(GetTableName(scan), "REG_FILE");
      EXPECT_EQ(scan->State(), dsInsert);
      preset = {scan->FieldByName("КодРегистр")->AsInteger(),
                scan->FieldByName("КодВидДок")->AsInteger()};
      scanCard->SetModalResult(mrCancel);
    });
    AddButton(ContainerName)->Click();
    EXPECT_TRUE(opened) << "no scan card opened";
    return preset;
  }

  Owned<TDataSet> list_, record_;
  Owned<tCommonViewEditForm> card_;
  int32_t lastScan_ = 0;
};

TEST_F(DemoRegistryScans, EachContainerCountsItsDocumentsScansAndFollowsTheCard) {
  AddScans(kVisaGuest, kForeignPassport, 2);
  AddScans(kVisaGuest, kVisaDocumentType, 1);
  AddScans(kVisaGuest, kMigrationCardDocumentType, 3);
  AddScans(kVisaGuest, kResidencePermit, 4);
  AddScans(1, kForeignPassport, 5);
  OpenKept(kVisaGuest);
  EXPECT_EQ(Count("ControlLoader_IdentityCardScans"), "Показать сканы (2)");
  EXPECT_EQ(Count("ControlLoader_ConfirmingDocumentScans"), "Показать сканы (1)");
  EXPECT_EQ(Count("ControlLoader_MigrationCardScans"), "Показать сканы (3)");
  // The migration card's scans wait for its number; the others may be added.
  EXPECT_TRUE(AddButton("ControlLoader_IdentityCardScans")->Enabled());
  EXPECT_TRUE(AddButton("ControlLoader_ConfirmingDocumentScans")->Enabled());
  EXPECT_FALSE(AddButton("ControlLoader_MigrationCardScans")->Enabled());
  Edit();
  F("МК_Номер")->SetAsString("1234567");
  Idle();
  EXPECT_TRUE(AddButton("ControlLoader_MigrationCardScans")->Enabled());

  card_->Show();
  QApplication::processEvents();
  const QImage image = card_->Widget()->grab().toImage();
  ASSERT_TRUE(image.save(QString::fromStdString(root_.path() + "/demo_registry_scans.png")));
  if (const char* keep = std::getenv("KALO_KEEP_PNG"))
    image.save(QString::fromStdString(std::string(keep) + "/demo_registry_scans.png"));

  // Another confirming document, another count.
  F("КодВидДок")->SetAsInteger(kResidencePermit);
  EXPECT_EQ(Count("ControlLoader_ConfirmingDocumentScans"), "Показать сканы (4)");
  // Another identity document (of a type without scans here) and back.
  F("ДокумИГ")->SetAsInteger(4);
  Idle();
  EXPECT_EQ(Count("ControlLoader_IdentityCardScans"), "Показать сканы (0)");
  F("ДокумИГ")->SetAsInteger(3);
  Idle();
  EXPECT_EQ(Count("ControlLoader_IdentityCardScans"), "Показать сканы (2)");
  // Emptying the confirming document stops adding its scans.
  F("КодВидДок")->Clear();
  Idle();
  EXPECT_FALSE(AddButton("ControlLoader_ConfirmingDocumentScans")->Enabled());
  record_->Cancel();
  card_->Close();
}

TEST_F(DemoRegistryScans, TheButtonsScanCardKnowsTheRegistrationAndTheDocument) {
  OpenKept(kVisaGuest);
  EXPECT_EQ(AddScanThroughTheButton("ControlLoader_IdentityCardScans"),
            std::pair(kVisaGuest, kForeignPassport));
  EXPECT_EQ(AddScanThroughTheButton("ControlLoader_ConfirmingDocumentScans"),
            std::pair(kVisaGuest, int32_t{kVisaDocumentType}));
  // A scan stored meanwhile is counted once the card's file section is
  // checked again.
  AddScans(kVisaGuest, kForeignPassport, 1);
  auto* files = As<TSection>(FindComponentByName(card_.get(), kRegFileSectionName, true));
  ASSERT_NE(files, nullptr);
  files->SectionList()->DoRefreshSection(files);
  EXPECT_EQ(Count("ControlLoader_IdentityCardScans"), "Показать сканы (1)");
}

TEST_F(DemoRegistryScans, ANewRegistrationIsSavedBeforeItsFirstScan) {
  OpenNew();
  EXPECT_EQ(record_->State(), dsInsert);
  EXPECT_EQ(Count("ControlLoader_IdentityCardScans"), "Показать сканы (0)");
  EXPECT_FALSE(AddButton("ControlLoader_IdentityCardScans")->Enabled()) << "no document yet";
  F("КодЛица")->SetAsInteger(1);
  F("СвязьИГ")->SetAsInteger(1);
  F("ДокумИГ")->SetAsInteger(1);
  Idle();
  ASSERT_TRUE(AddButton("ControlLoader_IdentityCardScans")->Enabled());
  Owned<TDataSet> before(connection_->OpenDataSet("REGISTRY", true));
  const int kept = before->RecordCount();
  const auto [registration, type] = AddScanThroughTheButton("ControlLoader_IdentityCardScans");
  EXPECT_EQ(type, kForeignPassport);
  Owned<TDataSet> after(connection_->OpenDataSet("REGISTRY", true));
  EXPECT_EQ(after->RecordCount(), kept + 1) << "saved before the scan";
  EXPECT_GT(registration, 0);
  EXPECT_EQ(registration, F("КодРегистр")->AsInteger());
  EXPECT_TRUE(after->Locate("КодРегистр", {Variant(registration)}, 0));
  EXPECT_EQ(after->FieldByName("ДокумИГ")->AsInteger(), 1);
}

// The user's lock is shown by its mark, the export lock also by the
// refusal of a new scan.
TEST_F(DemoRegistryScans, ALockedRegistrationsFileSectionCarriesItsLockAndRefusesNewScans) {
  {
    Owned<TDataSet> t(connection_->OpenDataSet("REGISTRY", true));
    ASSERT_TRUE(t->Locate("КодРегистр", {Variant(int32_t{1})}, 0));
    t->Edit();
    t->FieldByName("КодБлок")->SetAsInteger(1);
    t->Post();
    // The state system accepted registration 2.
    ASSERT_TRUE(t->Locate("КодРегистр", {Variant(int32_t{2})}, 0));
    t->Edit();
    t->FieldByName("КодРегТер")->SetAsString("A-2");
    t->Post();
  }
  struct Case {
    int32_t registration;
    bool exportLocked;
    int64_t userLocked;
  } cases[] = {{1, false, 1}, {2, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registration);
    OpenKept(c.registration);
    auto* files = As<TSection>(FindComponentByName(card_.get(), kRegFileSectionName, true));
    ASSERT_NE(files, nullptr);
    files->CheckAssignForm();
    auto* browserForm = As<TTableBrowserForm>(files->Form());
    ASSERT_NE(browserForm, nullptr);
    TDataSet* scans = browserForm->Browser()->GetDataSet();
    EXPECT_EQ(!scans->get_Attr(kFileSectionExportLockedAttr).IsNull(), c.exportLocked);
    const Variant user = scans->get_Attr(kFileSectionUserLockedAttr);
    EXPECT_EQ(user.IsNull() ? 0 : user.ToInt64(), c.userLocked);
    EXPECT_FALSE(AddButton("ControlLoader_IdentityCardScans")->Enabled());
    if (c.exportLocked) {
      scans->Open();
      std::string message;
      EXPECT_FALSE(CheckRowCommandAccess(scans, ROW_INSERT, message, true));
      EXPECT_EQ(message, _SExportLockedFileSectionAdd);
    }
    card_.reset();
    record_.reset();
  }
}

}  // namespace
