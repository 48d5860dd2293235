/*
 * Reads the signer's folder and file names from the database settings, looks for both files and
 * then compares the program's version with the lowest one allowed. Each step can end the check,
 * and at most one help text is shown per call. The help is an RTF resource whose placeholders are
 * filled with the same folder and names that were checked.
 */
#include "guestdomain/forms/signer_check.h"

#include <string>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/forms/rtf_placeholders.h"
#include "lib/system/win_helpers.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/forms/shell/rich_message_box.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/shell/versions.h"

namespace {

// An empty setting counts as a missing one, so a default cannot be switched off by storing an
// empty text.
std::string SettingOr(TCustomConnection* Connection, const char* Key, const std::string& Default) {
  const std::string value = ReadStringSettingFromDB(Connection, Key);
  return value.empty() ? Default : value;
}

// The download page as a link, or the advice to ask when none is set.
std::string DownloadLinkRtf(const std::string& Page) {
  if (Page.empty()) return RtfEscape("адрес страницы можно узнать у администратора");
  const std::string escaped = RtfEscape(Page);
  // An RTF field has two parts: the instruction holds the link's target, the result holds the
  // underlined text the reader sees. Both use the escaped address, as a brace or backslash in it
  // would break the markup.
  return "{\\field{\\*\\fldinst HYPERLINK \"" + escaped + "\"}{\\fldrslt \\ul " + escaped + "}}";
}

std::string VersionText(const tVSFixedFileInfo& Info) {
  return Format("%u.%u.%u.%u", Info.FileVersionMS >> 16, Info.FileVersionMS & 0xFFFF,
                Info.FileVersionLS >> 16, Info.FileVersionLS & 0xFFFF);
}

}  // namespace

void CheckForSignerExists(TCustomConnection* Connection) {
  // The closing separator is needed because file names are appended to the folder directly below.
  const std::string folder = AddBackSlash(SettingOr(
      Connection, kSignerFolderKey, AddBackSlash(GetStorageDir("", Connection)) + "SIGNER"));
  const std::string executable =
      SettingOr(Connection, kSignerExecutableKey, kDefaultSignerExecutable);
  const std::string library = SettingOr(Connection, kSignerLibraryKey, kDefaultSignerLibrary);
  const auto show = [&](const char* Help) {
    const std::string rtf = FilledRtfResource(
        Help, {{"%%files%%", RtfEscape(executable + ", " + library)},
               {"%%path%%", RtfEscape(folder)},
               {"%%url%%",
                DownloadLinkRtf(ReadStringSettingFromDB(Connection, kSignerDownloadPageKey))}});
    ShowRichMessageBox(rtf, "Внимание!", RichFlags({rmbfAllowSelect, rmbfAdjustHeight}));
  };
  for (const std::string& file : {executable, library}) {
    bool exists = false;
    // A failed lookup is treated like a missing file. The first one missing ends the check, since
    // the help names both files anyway.
    if (!SFileExists(folder + file, exists) || !exists) {
      show("rtf_HowToInstallSigner");
      return;
    }
  }
  const std::string lowest = ReadStringSettingFromDB(Connection, kSignerLowVersionKey);
  if (lowest.empty()) return;
  tVSFixedFileInfo info;
  const bool read = VersionFixedFileInfo(folder + executable, info);
  if (!read)
    LogMessage(Format("\r\nНе удалось получить версию %s.", (folder + executable).c_str()));
  // A version equal to the lowest passes. One that could not be read is handled as an old one: it
  // is logged with an empty version and the update help is shown.
  if (read && CompareVersions(VersionText(info), lowest) >= 0) return;
  LogMessage(Format("Обнаружена старая версия %s: %s, пользователь предупрежден.",
                    (folder + executable).c_str(), read ? VersionText(info).c_str() : ""));
  show("rtf_HowToUpdateSigner");
}
