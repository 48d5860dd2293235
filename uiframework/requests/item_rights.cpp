/*
 * Prompts for a new access level, checks the entry and applies it to a node and the branch below
 * it.
 */
#include "uiframework/requests/item_rights.h"

#include <cstdlib>

#include "core/sys/message_box.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_props.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/cnf_hnd.h"

namespace {

// The level occupies bits 8 to 15 of the flags: 0x0302 gives 3.
uint8_t LevelOf(TObject* node) { return static_cast<uint8_t>(GetReqProperty(node).Flags >> 8); }

void Lower(tRequest* node, void* data) {
  const uint8_t level = *static_cast<uint8_t*>(data);
  // Levels are never raised here: with a new level of 2, a descendant at 5 drops to 2 and one at 1
  // stays.
  if (LevelOf(node) > level) SetReqRPL(node, level);
}

}  // namespace

bool ParseAccessLevel(const std::string& Text, uint8_t& Level) {
  if (Text.empty() || Text.size() > 3) return false;
  for (char c : Text)
    if (c < '0' || c > '9') return false;
  // Three digits at most cannot overflow; 256 to 999 are refused next, with Level left untouched.
  const int value = std::atoi(Text.c_str());
  if (value > 255) return false;
  Level = static_cast<uint8_t>(value);
  return true;
}

void SetBranchLevel(TObject* Node, uint8_t Level) {
  SetReqRPL(Node, Level);
  if (GetReqProperty(Node).FirstChild != nullptr) ForBranch(Node, &Lower, &Level);
}

bool EditItemRights(TObject* Node) {
  if (UserAccessLevel >= 2 || Node == nullptr || InputQueryProc == nullptr) return false;
  std::string text = std::to_string(LevelOf(Node));
  // text is not reset after an error, so the box reopens with the refused entry.
  while (InputQueryProc("Уровень доступа", "Необходимый уровень доступа", text)) {
    uint8_t level = 0;
    if (ParseAccessLevel(text, level)) {
      SetBranchLevel(Node, level);
      return true;
    }
    MessageBox(os::AnsiToOem("Необходимо ввести число не меньше 0 и не больше 255."),
               kMbKindError | kMbOk);
  }
  return false;
}
