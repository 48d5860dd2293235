// The description of the installed version: the hotel, the program's
// version and build, the database and work folders, the identifiers of the
// state system and the version of the outside export package. It is shown
// in a rich message box and appended to the program's information log
// ("<program>_info.txt" in the start directory), which the log collector
// also writes at each collection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "uiframework/forms/shell/menu_modules.h"

class TCustomConnection;

inline constexpr char kInstallationDetailsMenuLayout[] = "{A03642BC-6A6A-4A05-9243-C4E49B449416}";
inline constexpr char _SNoData[] = "[Нет данных]";
inline constexpr char _SNeedsDatabase[] = "[Требуется соединение с базой данных]";
inline constexpr char _SNeedsCommandLine[] = "[Требуется параметр командной строки]";
inline constexpr char _SInstallationDetailsTitle[] = "Параметры установленной версии %s";

// (key, value) in the order of the template; an empty value is "[Нет
// данных]"; with Connection nil or closed the database's values say that a
// connection is needed.
std::vector<std::pair<std::string, std::string>> InstallationDetails(TCustomConnection* Connection);
// The "__version__" of the export package, read in a fresh Python context;
// "[Нет данных]" on any failure.
std::string ExportPackageVersion();
// The text template filled with Details (the information log's entry).
std::string InstallationDetailsText(TCustomConnection* Connection);
// "<start directory>/<program name>_info.txt".
std::string InfoLogFileName();
// Appends the time ("dd/mm/yyyy hh:nn:ss"), the filled text template and a
// line end to the information log (UTF-8, created when missing); a failure
// raises EOSError.
void AppendInstallationDetailsToInfoLog(TCustomConnection* Connection);
// Appends to the information log, then shows the RTF template filled the same
// way in a rich message box.
void ShowInstallationDetails(TCustomConnection* Connection);

class TKaloInstallationDetailsMenu : public TMenuWithConnection {
  KALO_CLASS(TKaloInstallationDetailsMenu, TMenuWithConnection)
 public:
  explicit TKaloInstallationDetailsMenu(TComponent* AOwner = nullptr);
  // "InstallationDetails": ShowInstallationDetails on the held connection.
  bool DoActionExecute(const std::string& Name) override;
};
