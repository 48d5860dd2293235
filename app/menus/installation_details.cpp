/*
 * Gathers the facts about the installed version as key and value pairs, writes them to a temporary
 * data file and merges that with a template through CreateRTFByTemplate. The text template feeds
 * the information log and the RTF template feeds the message box, both from the same list of
 * lines. Values that cannot be had are replaced by bracketed phrases, so one gap does not stop the
 * rest. Showing the details appends to the log first and opens the box afterwards.
 */
#include "app/menus/installation_details.h"

#include <memory>

#include "app/update/update_analysis.h"
#include "app/workspace/app_module.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/export_territory.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/process_info.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "uiframework/forms/shell/rich_message_box.h"
#include "uiframework/reports/rtf_template.h"

namespace {

constexpr char kCompanyIdKey[] = "ppo_t.company_id";

// Both templates carry the same lines; the markers are the keys between two
// "#".
constexpr const char* kTemplateLines[] = {
    "",
    "Наименование организации: #ORGANIZATION_NAME#",
    "Версия #TITLE#: #VER##VERSUFFIX# от #BUILDDATE#",
    "Дата создания последнего обновления #TITLE#: #LASTUPDATE#",
    "Расположение каталога БД: #DBPATH#",
    "Расположение рабочего каталога: #WORKDIR#",
    "Идентификатор системы в МВД: #OWNERID#",
    "Идентификатор пользователя в МВД: #USER_FMS_ID#",
    "Версия подсистемы выгрузки данных в ППО «Территория»: #VEREXPORT#",
};

// The first template line is empty, so the text starts with a line break; the log entry relies on
// it to part the time from the first detail.
std::string TextTemplate() {
  std::string text;
  for (const char* line : kTemplateLines) text += std::string(line) + "\r\n";
  return text;
}

// Arial 10 pt; Cyrillic letters of the lines are written as "\'xx" of code
// page 1251, which the template filler keeps as they are.
std::string RtfTemplate() {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20 ";
  for (const char* line : kTemplateLines) {
    // The cast to unsigned matters where char is signed: a Cyrillic byte would be negative there
    // and pass the test below 0x80. Byte 0xCD becomes \'cd, while ASCII, including the # markers,
    // goes through unchanged. The template lines hold no backslash or brace, which RTF would take
    // as markup.
    for (const char* p = line; *p != 0; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      rtf += c < 0x80 ? std::string(1, *p) : Format("\\'%.2x", c);
    }
    // The space ends the control word and is not printed; without it the next line's first letter
    // would be read as part of the word.
    rtf += "\\par ";
  }
  return rtf + "}";
}

std::string OrNoData(const std::string& Value) { return Value.empty() ? _SNoData : Value; }

void WriteFile(const std::string& Name, const std::string& Bytes) {
  const int rc = os::ReplaceFile(*os::CurrentFileSystem(), Name, Bytes.data(), Bytes.size());
  if (rc != 0) RaiseLastOSError(rc);
}

std::string ReadFile(const std::string& Name) {
  std::string bytes;
  const int rc = os::ReadWholeFile(*os::CurrentFileSystem(), Name, &bytes);
  if (rc != 0) RaiseLastOSError(rc);
  return bytes;
}

// The filled template; the temporary files go whatever happens.
std::string FillTemplate(TCustomConnection* Connection, const std::string& Template) {
  // One line for each pair after a fixed heading: key VER with value 1.2 gives "|0:VER:1.2".
  std::string data = "|WIN:\n";
  for (const auto& [key, value] : InstallationDetails(Connection))
    data += "|0:" + key + ":" + value + "\n";
  const std::string dir = GetLocalDir("TEMP");
  // Declared before the names are made, so its destructor also runs when a later step raises.
  // Names start empty and empty ones are skipped: if the second GetTempFileName raises, just the
  // first file is unlinked.
  struct TTempFiles {
    std::string names[3];
    ~TTempFiles() {
      for (const std::string& name : names)
        if (!name.empty()) os::CurrentFileSystem()->Unlink(name);
    }
  } files;
  for (std::string& name : files.names) name = GetTempFileName(dir, "det");
  WriteFile(files.names[0], data);
  WriteFile(files.names[1], Template);
  // The three files are the data, the template and the result, in that order; both inputs must be
  // written before this call.
  CreateRTFByTemplate(files.names[0], files.names[1], files.names[2]);
  // The result is read into the return value before the destructor deletes the file.
  return ReadFile(files.names[2]);
}

}  // namespace

std::string ExportPackageVersion() {
  if (!pyEngineExists()) return _SNoData;
  try {
    // The import binds the version to v, and str(v) then yields text even if the package keeps
    // something other than a string there. An empty version also ends up as the no-data phrase.
    TPEContext context;
    context.ExecString(Format("from %s import %s as v",
                              global_PythonExportTerritoryPackageName.c_str(), "__version__"));
    return OrNoData(context.EvalStringAsStr("str(v)"));
  } catch (...) {
    // Any failure of the interpreter or the package means the version is
    // unknown; the details are still worth showing.
    return _SNoData;
  }
}

std::vector<std::pair<std::string, std::string>> InstallationDetails(
    TCustomConnection* Connection) {
  const bool connected = Connection != nullptr && Connection->Connected();
  // Read is called just when the connection is open, so the lambdas below may use Connection
  // without testing it for null. An open database with an empty value gives the no-data phrase, a
  // closed one the phrase asking for a connection.
  const auto fromDb = [&](auto Read) { return connected ? OrNoData(Read()) : _SNeedsDatabase; };
  const TFileVersionInfo version = ProjectVersionInfo();
  const std::vector<std::string> args = os::CommandLineArgs();
  // The keys must match the markers between # in kTemplateLines; a marker without a pair here
  // would have no value to take.
  return {
      {"ORGANIZATION_NAME",
       fromDb([&] { return ReadStringSettingFromDB(Connection, kCompanyNameKey); })},
      {"BUILDDATE", OrNoData(version.BuildDate)},
      {"TITLE", OrNoData(version.ProjectTitle)},
      {"VER", OrNoData(version.FileVersion)},
      // A missing suffix is no gap in the version text.
      {"VERSUFFIX", version.VersionSuffix},
      {"DBPATH", args.size() > 1 ? OrNoData(ExtractFilePath(PathWithDrive(args[1])))
                                 : std::string(_SNeedsCommandLine)},
      {"LASTUPDATE",
       fromDb([&] { return ReadStringSettingFromDB(Connection, kDatabaseUpdateDateSetting); })},
      {"OWNERID", fromDb([&] { return GetProgramSettings(Connection).OwnerId; })},
      {"VEREXPORT", ExportPackageVersion()},
      {"WORKDIR", OrNoData(StartDirectory)},
      {"USER_FMS_ID", fromDb([&] { return ReadStringSettingFromDB(Connection, kCompanyIdKey); })},
  };
}

std::string InstallationDetailsText(TCustomConnection* Connection) {
  return FillTemplate(Connection, TextTemplate());
}

std::string InfoLogFileName() {
  return AddBackSlash(StartDirectory) + Format("%s_info.txt", ProjectName().c_str());
}

void AppendInstallationDetailsToInfoLog(TCustomConnection* Connection) {
  // In this format nn stands for minutes, as mm is the month. The whole entry is converted from
  // code page 1251 in one go, so the file receives UTF-8 alone.
  const std::string entry = os::Cp1251ToUtf8(FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) +
                                             InstallationDetailsText(Connection) + "\r\n");
  std::unique_ptr<os::File> file;
  // Each step runs only if the one before returned 0, so rc holds the first error when it is
  // raised. Close is checked too, since a write error may surface only there. Append mode keeps
  // earlier entries.
  int rc = os::CurrentFileSystem()->Open(
      InfoLogFileName(), os::kOpenWrite | os::kOpenCreate | os::kOpenAppend, 0644, &file);
  size_t done = 0;
  if (rc == 0) rc = file->Write(entry.data(), entry.size(), &done);
  if (rc == 0) rc = file->Close();
  if (rc != 0) RaiseLastOSError(rc);
}

void ShowInstallationDetails(TCustomConnection* Connection) {
  // A failure to write the log raises here, and the box is then not shown. The details are
  // gathered anew for the box.
  AppendInstallationDetailsToInfoLog(Connection);
  ShowRichMessageBox(FillTemplate(Connection, RtfTemplate()),
                     Format(_SInstallationDetailsTitle, ProjectName().c_str()), 15);
}

TKaloInstallationDetailsMenu::TKaloInstallationDetailsMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, KaloAppModule(), kInstallationDetailsMenuLayout,
                          "\rInstallationDetails\r", "TKaloInstallationDetailsMenu") {}

bool TKaloInstallationDetailsMenu::DoActionExecute(const std::string& Name) {
  if (Name != "InstallationDetails") return TMenuWithConnection::DoActionExecute(Name);
  ShowInstallationDetails(get_Connection());
  return true;
}

namespace {
const bool kRegistered = (RegisterClass(TKaloInstallationDetailsMenu::StaticClass()), true);
}  // namespace
