// The repeat-send plug-in on the protocol list: plugged in by the wiring's
// slot, and a sending may be repeated only while the hotel's company
// identifier is stored.
#include "app/menus/kalo_repeat_export_plugin.h"

#include <gtest/gtest.h>

#include "app/workspace/workspace_slots.h"
#include "dbui/settings/ks_settings.h"
#include "platform/widgets/forms.h"
#include "tests/app/menus/menus_fixture.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "uiframework/forms/browser/table_browser.h"

namespace {

// The plug-in with its test open to the test.
class TProbe : public TKaloRepeatExportToTerritoryPlugIn {
  KALO_CLASS(TProbe, TKaloRepeatExportToTerritoryPlugIn)
 public:
  using TKaloRepeatExportToTerritoryPlugIn::CanRepeatExport;
  using TKaloRepeatExportToTerritoryPlugIn::TKaloRepeatExportToTerritoryPlugIn;
};

// Builds the database with the settings table, where the identifier is stored, and the export demo
// tables, which the test relies on for PROTOCOL.
class RepeatExportPlugIn : public MenusTest {
 protected:
  RepeatExportPlugIn()
      : MenusTest([](TSchemaDef* d) {
          DescribeSettingsTable(d);
          ksttest::AddExportDemoTables(d);
        }) {}
  // Hands the browser back through the reference while the form owns it, so Browser is valid only
  // as long as the caller keeps the returned form.
  Owned<TForm> ProtocolList(TTableBrowser*& Browser) {
    auto form = MakeOwned<TForm>();
    form->SetBounds(0, 0, 640, 300);
    Browser = new TTableBrowser(form.get());
    Browser->SetParent(form.get());
    Browser->SetAlign(alClient);
    Browser->SetConnection(db_.Connection());
    Browser->SetTableName("PROTOCOL");
    form->Show();
    Browser->GetDataSet()->Open();
    return form;
  }
};

TEST_F(RepeatExportPlugIn, ARepeatNeedsTheCompanyIdentifier) {
  TTableBrowser* listed = nullptr;
  Owned<TForm> first = ProtocolList(listed);
  // The event carries only a pointer to this local struct, so the struct must outlive the slot
  // call below.
  TEvent_TableBrowser_Prepare data{GetConnector(listed)};
  TComEvent event;
  event.Data = &data;
  EXPECT_TRUE(CallEventSlot("TKaloRepeatExportToTerritoryPlugIn", event)) << "the wiring's slot";

  TTableBrowser* probed = nullptr;
  // A second list of its own keeps the probe apart from the plug-in that the slot has just
  // attached to the first one.
  Owned<TForm> second = ProtocolList(probed);
  auto* probe = new TProbe(GetConnector(probed));
  EXPECT_FALSE(probe->CanRepeatExport());
  // The probe was built before this write and still changes its answer, so the identifier is
  // looked up at each question and not remembered from construction.
  WriteStringSettingToDB(db_.Connection(), "ppo_t.company_id", "ORG-1");
  EXPECT_TRUE(probe->CanRepeatExport());
}

}  // namespace
