// The help menus: each help item opening its topic, the instructions
// disabled while nobody works and naming their desktops; drawn to PNGs.
#include "app/menus/help_menus.h"

#include <gtest/gtest.h>

#include "app/menus/tech_support_menu.h"
#include "guestdomain/tools/qrn_log_collector.h"
#include "platform/classes/actions.h"
#include "platform/os/clipboard.h"
#include "platform/rtl/exception.h"
#include "tests/app/menus/menus_fixture.h"
#include "uiframework/shell/program_params.h"

namespace {

std::vector<int32_t> gTopics;
// Takes the place of the help viewer, so the topic numbers can be compared without opening a
// window.
void RecordTopic(int32_t Topic) { gTopics.push_back(Topic); }

class HelpMenus : public MenusTest {};

TEST_F(HelpMenus, EachHelpItemOpensItsTopic) {
  // The hook is process-wide: it is kept here and put back before the picture is drawn.
  const THelpTopicProc saved = HelpTopicProc;
  HelpTopicProc = &RecordTopic;
  gTopics.clear();
  auto* menu = new TKaloHelpMenu(form_.get());
  menu->Setup("SubmenuItem_Help", bar_);
  for (const char* name : {"Help_UserInterface", "Help_WorkWithProgram", "Help_WhatsNew"})
    menu->ActionOf(name)->Execute();
  // The topics follow the order of the names in the loop: Help_UserInterface gives 1000002,
  // Help_WorkWithProgram 1000001 and Help_WhatsNew 1000118.
  EXPECT_EQ(gTopics, (std::vector<int32_t>{1000002, 1000001, 1000118}));
  // A name outside the menu's list is answered with false and opens no topic.
  EXPECT_FALSE(menu->DoActionExecute("Help_Other"));
  EXPECT_EQ(menu->ActionOf("Help_WhatsNew")->Caption(), "Что нового");
  HelpTopicProc = saved;
  SavePicture(bar_->Items()->Items(bar_->Items()->Count() - 1), "help_menu.png");
}

TEST_F(HelpMenus, InstructionsNeedALoginAndOpenTheirDesktops) {
  auto* menu = new TKaloInstructionsMenu(form_.get());
  menu->Setup("SubmenuItem_Help", bar_);
  EXPECT_EQ(menu->GetKnownActions(),
            "\rInstructions_All\rInstructions_ImportAnswerErrors\rInstructions_KaloErrors\r"
            "Instructions_FMSInteractionSetup\r");
  // Walks the instruction table itself, so a row without an action in the menu stops the test
  // before the pointer is used.
  for (const TInstruction& row : kInstructions) {
    TAction* action = menu->ActionOf(row.Action);
    ASSERT_NE(action, nullptr) << row.Action;
    action->Update();
    EXPECT_FALSE(action->Enabled()) << row.Action << " before a login";
  }
  LogIn(1);
  TAction* all = menu->ActionOf("Instructions_All");
  // The action still carries the disabled state from the loop above; the login shows in Enabled
  // after another Update.
  all->Update();
  EXPECT_TRUE(all->Enabled());
  EXPECT_EQ(all->Caption(), "Все дополнительные инструкции");
  // No desktop storage holds "INSTR_V.WDS" here: the loader's error reaches
  // the user.
  EXPECT_THROW(menu->DoActionExecute("Instructions_All"), Exception);
  // An unknown name returns false, whereas a known one whose desktop cannot be loaded throws, as
  // above.
  EXPECT_FALSE(menu->DoActionExecute("Instructions_Other"));
  SavePicture(menu->Joiner->JoinedItems().front(), "instructions_menu.png");
}

}  // namespace

namespace {

TEST_F(HelpMenus, TheSupportContactsAreShownAndCopied) {
  auto* menu = new TTechSupportMenu(form_.get());
  menu->Setup("SubmenuItem_Help", bar_);
  // Built from the same parameter and default as the menu's caption, so a configured address does
  // not break the comparison.
  const std::string mail = "Эл. адрес: " + GetParamString(kSupportMailParam, kDefaultSupportMail);
  EXPECT_EQ(menu->ActionOf("CopyToClipboard_TechSupport_EMail")->Caption(), mail);
  // rfind with position 0 can match at the very start alone, so this checks the prefix and leaves
  // the number open.
  EXPECT_EQ(menu->ActionOf("CopyToClipboard_TechSupport_Phone")->Caption().rfind("Тел: ", 0), 0u);
  menu->ActionOf("CopyToClipboard_TechSupport_EMail")->Execute();
  std::string copied;
  ASSERT_TRUE(os::CurrentClipboard()->Get(os::kClipboardText, &copied));
  // The clipboard text includes its terminating zero, so the copy is one character longer than the
  // caption.
  EXPECT_EQ(copied, mail + '\0');
  EXPECT_FALSE(menu->DoActionExecute("CopyToClipboard_Other"));
  SavePicture(menu->Joiner->JoinedItems().front(), "tech_support_menu.png");
}

}  // namespace
