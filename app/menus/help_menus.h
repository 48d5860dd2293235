// The help menus: the help topics of the program's help file and the extra
// instructions, which are saved desktops of the storage folder "WDS".
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/forms/shell/menu_modules.h"

inline constexpr char kKaloHelpMenuLayout[] = "{5E17EEB7-9F42-49FF-AC89-FB5307AB6A76}";
inline constexpr char kKaloInstructionsMenuLayout[] = "{E8570BE3-762B-46A6-AECB-A467DF492861}";

struct TNamedTopic {
  const char* Action;
  int32_t Topic;
};
inline constexpr TNamedTopic kHelpTopics[] = {
    {"Help_UserInterface", 1000002},
    {"Help_WorkWithProgram", 1000001},
    {"Help_WhatsNew", 1000118},
};

struct TInstruction {
  const char* Action;
  const char* Desktop;
};
inline constexpr TInstruction kInstructions[] = {
    {"Instructions_All", "INSTR_V.WDS"},
    {"Instructions_ImportAnswerErrors", "INSTR_Z.WDS"},
    {"Instructions_KaloErrors", "INSTR_P.WDS"},
    {"Instructions_FMSInteractionSetup", "INSTR_F.WDS"},
};

// Opens the help file at a topic. The default opens the program's help file
// with the desktop, which cannot be told a topic; tests record the topic.
using THelpTopicProc = void (*)(int32_t Topic);
extern THelpTopicProc HelpTopicProc;

class TKaloHelpMenu : public TMenuDataModule {
  KALO_CLASS(TKaloHelpMenu, TMenuDataModule)
 public:
  explicit TKaloHelpMenu(TComponent* AOwner = nullptr);
  // Opens the action's topic; other names are not handled.
  bool DoActionExecute(const std::string& Name) override;
};

class TKaloInstructionsMenu : public TMenuWithConnection {
  KALO_CLASS(TKaloInstructionsMenu, TMenuWithConnection)
 public:
  explicit TKaloInstructionsMenu(TComponent* AOwner = nullptr);
  // Opens the action's desktop on a new desktop titled with the action's
  // caption; a missing or damaged desktop file raises the loader's error.
  bool DoActionExecute(const std::string& Name) override;
  // The instructions: while the held connection exists and is connected.
  bool DoActionUpdate(const std::string& Name) override;
};
