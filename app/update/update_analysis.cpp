#include "app/update/update_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "app/update/global_install_parameters.h"
#include "app/update/inst_seven_zip_utils.h"
#include "app/update/status_line_guard.h"
#include "app/update/update_signature.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

// The names of Folder's files that match one of the masks, sorted, once each.
std::vector<std::string> PackageNames(const std::string& Folder, const std::string& Mask) {
  std::vector<os::DirEntry> entries;
  os::CurrentFileSystem()->ListDir(Folder, &entries);
  std::set<std::string> names;
  for (const os::DirEntry& e : entries)
    if (e.type == os::FileType::kFile &&
        (MatchesFileMask(e.name, Mask) || MatchesFileMask(e.name, kRegionPackageMask)))
      names.insert(e.name);
  return {names.begin(), names.end()};
}

std::string IniValue(const TIniPairs& pairs, const std::string& key) {
  for (const auto& [k, v] : pairs)
    if (SameText(k, key)) return TrimSp(v);
  return {};
}

// Dates of packages and of the database come from texts with whole seconds;
// equal means equal to the millisecond.
int64_t DateKey(TDateTime value) { return std::llround(value * 86400000.0); }

// One package's "params.ini"; nullptr for a package older than the database
// (logged, Skipped set).
Owned<TUpdateFile> ReadPackage(const std::string& Folder, const std::string& Name,
                               const std::string& DatabaseText, TDateTime Database,
                               const std::string& ProgramFile, bool& Skipped) {
  const std::string temp = GetLocalDir("TEMP") + "/" + kUpdateParamsFile;
  os::CurrentFileSystem()->Unlink(temp);
  CheckPublisherSignature(AddBackSlash(Folder) + Name);
  if (!ExtractFileFrom7z(AddBackSlash(Folder) + Name, kUpdateParamsFile, temp))
    throw EError(Format(_SNoParamsInPackage, Name.c_str(), kUpdateParamsFile));
  const TIniPairs params = ReadIniSection(temp, kUpdateParamsSection);
  os::CurrentFileSystem()->Unlink(temp);

  if (const std::string minVersion = IniValue(params, "MinVersion"); !minVersion.empty()) {
    const TFileVersionInfo version =
        ProgramFile.empty() ? ProjectVersionInfo() : GetFileVerInfo(ProgramFile);
    if (IsProgramVersionLower(minVersion, version.Major, version.Minor, version.Release,
                              version.Build))
      throw EError(Format(_SProgramTooOld, Name.c_str(), minVersion.c_str(), version.Major,
                          version.Minor, version.Release, version.Build));
  }
  const std::string dateText = IniValue(params, "update.date_time");
  TDateTime date = 0, prev = 0;
  if (dateText.empty()) throw EError(Format(_SNoUpdateDate, Name.c_str()));
  if (!TryUpdateTimeText(dateText, date))
    throw EError(Format(_SBadUpdateDate, Name.c_str(), dateText.c_str()));
  const std::string prevText = IniValue(params, "prev_update.date_time");
  if (!prevText.empty() && !TryUpdateTimeText(prevText, prev))
    throw EError(Format(_SBadPrevUpdateDate, Name.c_str(), prevText.c_str()));

  if (!DatabaseText.empty() && Database > date) {
    LogUpdateLine(Format(_SOldUpdateSkipped, Name.c_str(), dateText.c_str(), DatabaseText.c_str()));
    Skipped = true;
    return nullptr;
  }
  return MakeOwned<TUpdateFile>(Name, date, prev);
}

}  // namespace

TUpdateFiles AnalyseUpdates(TCustomConnection* Connection, const std::string& Folder,
                            const std::string& Mask, bool RaiseWhenNone,
                            const std::string& ProgramFile) {
  StatusLineGuard status(_SAnalyseUpdatesStatus);
  const std::vector<std::string> names = PackageNames(Folder, Mask);
  const std::string databaseText = ReadSettingText(Connection, kDatabaseUpdateDateSetting);
  TDateTime database = 0;
  if (!databaseText.empty() && !TryUpdateTimeText(databaseText, database)) {
    LogUpdateLine(Format(_SBadSettingDate, kDatabaseUpdateDateSetting, databaseText.c_str()));
    return {};
  }

  TUpdateFiles list;
  bool skipped = false;
  for (const std::string& name : names)
    if (Owned<TUpdateFile> update =
            ReadPackage(Folder, name, databaseText, database, ProgramFile, skipped))
      list.push_back(std::move(update));
  if (list.empty() && RaiseWhenNone)
    throw EError(Format(skipped ? _SNoNewUpdates : _SNoUpdates, Folder.c_str()));

  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a->UpdateDateTime < b->UpdateDateTime;
  });
  std::set<int64_t> dates;
  for (const auto& update : list) dates.insert(DateKey(update->UpdateDateTime));
  for (const auto& update : list) {
    const TDateTime prev = update->PrevUpdateDateTime;
    if (prev != 0 && !dates.count(DateKey(prev)) &&
        (databaseText.empty() || DateKey(prev) != DateKey(database)))
      throw EError(Format(_SUpdateChainBroken, update->FileName.c_str()));
  }
  return list;
}

bool HasAcceptableUpdates(TCustomConnection* Connection, const std::string& Folder,
                          const std::string& Mask, const std::string& ProgramFile) {
  return !AnalyseUpdates(Connection, Folder, Mask, false, ProgramFile).empty();
}

bool IsProgramVersionLower(const std::string& MinVersion, int Major, int Minor, int Release,
                           int Build) {
  int wanted[4];
  try {
    std::string rest = MinVersion;
    for (int& number : wanted) {
      const size_t dot = rest.find('.');
      number = StrToInt(rest.substr(0, dot));
      rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    }
  } catch (const EConvertError& e) {
    throw EConvertError(Format(_SBadMinVersion, MinVersion.c_str()) + e.Message());
  }
  const int have[4] = {Major, Minor, Release, Build};
  return std::lexicographical_compare(have, have + 4, wanted, wanted + 4);
}
