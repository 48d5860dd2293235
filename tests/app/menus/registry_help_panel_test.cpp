// The help panel of the registrations' lists, in the program as it ships:
// the lists of foreign guests and of citizens opened from the tool bar's
// desktops carry the help frame at the right of their bottom panel, its
// button opens the help file with the desktop's opener (a stand-in found on
// PATH that notes its argument), and another list has no panel. The
// window with the foreign guests' list is drawn for a look.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "app/demo_database.h"
#include "app/menus/registry_help_plugin.h"
#include "app/workspace/help_file.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_form.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/extctrls.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/standin_opener.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser.h"

namespace {

using kalotest::BrowserOf;
using kalotest::MainForm;
using kalotest::ProgramRun;

using RegistryHelpPanel = kalotest::ProgramInFreshFolder;

// The help frame of Browser's bottom panel, or nullptr.
TFrame* HelpFrame(TTableBrowser* Browser) {
  if (!IsComponentFoundByName(Browser, "Frame_RegistryHelp", true)) return nullptr;
  return As<TFrame>(FindComponentByName(Browser, "Frame_RegistryHelp", true));
}

// What the panel of a list looks like.
struct Panel {
  bool Found = false, AtTheRight = false, InTheBottomPanel = false, Shown = false, Glyph = false;
  std::string Hint;
};
Panel PanelOf(TTableBrowser* Browser) {
  Panel panel;
  TFrame* frame = HelpFrame(Browser);
  if (frame == nullptr) return panel;
  panel.Found = true;
  panel.AtTheRight = frame->Align() == alRight;
  panel.InTheBottomPanel = frame->Parent() == Browser->BottomPanel();
  panel.Shown = frame->Visible() && frame->Widget()->isVisibleTo(Browser->Widget());
  if (auto* button = As<TSpeedButton>(FindComponentByName(frame, "SpeedButton", true))) {
    panel.Hint = button->Hint();
    panel.Glyph = button->Glyph()->Width() == 16 && button->Glyph()->Height() == 16;
  }
  return panel;
}

TEST_F(RegistryHelpPanel, TheRegistrationListsCarryItAndItsButtonOpensTheHelpFile) {
  const std::string kst = MakeDemo();
  TempDir out;
  StandInOpener opener;
  ProgramRun run;
  Panel foreign, citizens, guests;
  std::string helpFile, expectedHelp;
  QImage picture;
  const auto click = [](const char* Label) { MainForm()->ToolBar()->LabelOf(Label)->Click(); };
  run.steps = {
      kalotest::LogInStep(kDefaultDemoClerkLogin, kDefaultDemoClerkPassword),
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0 || !MainForm()->ToolBar()->Visible())
          return false;
        click("Label_Registry_ShowAll");
        return true;
      },
      [&] {
        TTableBrowser* browser = BrowserOf("REGISTRY");
        if (browser == nullptr) return false;
        MainForm()->SetBounds(0, 0, 1280, 720);
        Application()->ProcessMessages();
        foreign = PanelOf(browser);
        expectedHelp = KaloHelpFile();
        picture = MainForm()->Widget()->grab().toImage();
        if (TFrame* frame = HelpFrame(browser))
          As<TSpeedButton>(FindComponentByName(frame, "SpeedButton", true))->Click();
        return true;
      },
      [&] {
        if (!opener.Opened()) return false;
        helpFile = opener.Arguments();
        click("Label_RegRF_ShowAll");
        return true;
      },
      [&] {
        TTableBrowser* browser = BrowserOf("REG_RF");
        if (browser == nullptr) return false;
        Application()->ProcessMessages();
        citizens = PanelOf(browser);
        kalotest::ClickGuestsInTheMenu();
        return true;
      },
      [&] {
        TTableBrowser* browser = BrowserOf("GUESTS");
        if (browser == nullptr) return false;
        guests = PanelOf(browser);
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  for (const auto& [name, panel] : {std::pair{"REGISTRY", &foreign}, {"REG_RF", &citizens}}) {
    EXPECT_TRUE(panel->Found) << name;
    EXPECT_TRUE(panel->AtTheRight) << name;
    EXPECT_TRUE(panel->InTheBottomPanel) << name;
    EXPECT_TRUE(panel->Shown) << name;
    EXPECT_TRUE(panel->Glyph) << name << ": the action's image";
    EXPECT_EQ(panel->Hint, "Условные обозначения в списке регистраций") << name;
  }
  EXPECT_FALSE(guests.Found);
  EXPECT_EQ(helpFile, "1\n" + expectedHelp + "\n");
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(QString::fromStdString(out / "registry_help_panel.png")));
  if (const char* keep = getenv("KALO_NOTES_PNG"))
    picture.save(QString::fromStdString(std::string(keep) + "/registry_help_panel.png"));
}

}  // namespace
