/*
 * Looks up the name of a menu action in a constant table and acts on the row it finds: a help
 * action passes its topic number to HelpTopicProc, an instruction action loads a saved desktop on
 * the held connection. The same tables supply the known-actions text handed to the base
 * constructors, so lookup and declaration cannot drift apart. Static initialisers register the
 * tool bar's help slot and both menu classes.
 */
#include "app/menus/help_menus.h"

#include "app/menus/known_actions.h"
#include "app/workspace/app_module.h"
#include "app/workspace/help_file.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/workspace_slots.h"
#include "guestdomain/forms/desktop_file.h"
#include "platform/classes/actions.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/process.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace {

void OpenHelpFile(int32_t) {
  const std::string file = KaloHelpFile();
  if (os::OpenDocument(file) != 0)
    throw EError(Format("Не удалось открыть справку \"%s\".", file.c_str()));
}

// N is deduced from the array, so one lookup serves tables of different row types and lengths. The
// match is exact and case-sensitive; the result points into the constant table and needs no
// freeing.
template <class Row, size_t N>
const Row* FindRow(const Row (&Rows)[N], const std::string& Name) {
  for (const Row& row : Rows)
    if (Name == row.Action) return &row;
  return nullptr;
}

}  // namespace

// The slot and the menu read this variable at each call, so a replacement set later takes effect
// for both.
THelpTopicProc HelpTopicProc = &OpenHelpFile;

namespace {
// The tool bar's help button opens the topic of the user interface.
const bool kHelpSlotRegistered =
    (RegisterCommandSlot(kUserInterfaceHelpSlot,
                         [] { HelpTopicProc(FindRow(kHelpTopics, "Help_UserInterface")->Topic); }),
     true);
}  // namespace

TKaloHelpMenu::TKaloHelpMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, KaloAppModule(), kKaloHelpMenuLayout, KnownActionsOf(kHelpTopics),
                      "TKaloHelpMenu") {}

bool TKaloHelpMenu::DoActionExecute(const std::string& Name) {
  const TNamedTopic* row = FindRow(kHelpTopics, Name);
  if (row == nullptr) return false;
  HelpTopicProc(row->Topic);
  return true;
}

TKaloInstructionsMenu::TKaloInstructionsMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, KaloAppModule(), kKaloInstructionsMenuLayout,
                          KnownActionsOf(kInstructions), "TKaloInstructionsMenu") {}

bool TKaloInstructionsMenu::DoActionExecute(const std::string& Name) {
  const TInstruction* row = FindRow(kInstructions, Name);
  if (row == nullptr) return false;
  TAction* action = ActionOf(Name);
  LoadNewDesktopFromFile(get_Connection(), row->Desktop,
                         action != nullptr ? action->Caption() : std::string());
  return true;
}

bool TKaloInstructionsMenu::DoActionUpdate(const std::string& Name) {
  // Names outside the table keep the base class's rule; the table's own names need an open
  // connection, because executing them loads a desktop through it.
  if (FindRow(kInstructions, Name) == nullptr) return TMenuWithConnection::DoActionUpdate(Name);
  TCustomConnection* connection = get_Connection();
  return connection != nullptr && connection->Connected();
}

namespace {
const bool kRegistered =
    (RegisterClasses({TKaloHelpMenu::StaticClass(), TKaloInstructionsMenu::StaticClass()}), true);
}  // namespace
