/*
 * Opens the import or export log of the exchange at the start of its latest session.
 * DoActionExecute picks the file by action name, reads it whole, lets SessionStartPosition find
 * the byte offset and passes file and offset to the matching global opener.
 */
#include "app/menus/show_log_menu.h"

#include <regex>

#include "app/workspace/app_module.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/export/export_run.h"
#include "guestdomain/import/answer_importer.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/exception.h"

int64_t SessionStartPosition(const std::string& Text) {
  static const std::regex header(
      "^\\s+(Дата:\\s\\d{2}\\/\\d{2}\\/\\d{4},\\sВремя:\\s\\d{2}:\\d{2}:\\d{2})\\s*$",
      std::regex::ECMAScript | std::regex::multiline);
  int64_t position = 0;
  std::string taken;
  // Consecutive equal headers count as one session and its first one gives the position: headers
  // at 10:00:00, 10:00:00, 11:30:00, 11:30:00 yield the third. Text without a header yields 0, the
  // start of the file.
  for (auto it = std::sregex_iterator(Text.begin(), Text.end(), header);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[1].str() == taken) continue;
    taken = (*it)[1].str();
    // The offset is that of the captured date text, since the leading \s+ may also span blank
    // lines before it.
    position = (*it).position(1);
  }
  return position;
}

TShowLogMenu::TShowLogMenu(TComponent* AOwner)
    : TMenuDataModule(AOwner, KaloAppModule(), kShowLogMenuLayout,
                      "\rShowImportFromTerritoryLog\rShowExportToTerritoryLog\r", "TShowLogMenu") {}

bool TShowLogMenu::DoActionExecute(const std::string& Name) {
  const bool import = Name == "ShowImportFromTerritoryLog";
  if (!import && Name != "ShowExportToTerritoryLog") return false;
  const std::string file = ExchangeRoot() + (import ? "IMP_TER.TXT" : "EXP_TER.TXT");
  std::string text;
  if (os::ReadWholeFile(*os::CurrentFileSystem(), file, &text) != 0) {
    // A log that cannot be read is reported to the user, yet the action still counts as handled.
    MessageBox(os::AnsiToOem(import ? _SImportLogNotFound : _SExportLogNotFound),
               kMbKindError | kMbOk);
    return true;
  }
  const int64_t position = SessionStartPosition(text);
  // Without an installed opener nothing is shown, and the result is true all the same.
  if (import) {
    if (global_OpenImportLogOnPosition != nullptr) global_OpenImportLogOnPosition(file, position);
  } else if (global_OpenExportLogOnPosition) {
    global_OpenExportLogOnPosition(file, position);
  }
  return true;
}

namespace {
const bool kRegistered = (RegisterClass(TShowLogMenu::StaticClass()), true);
}  // namespace
