#include "guestdomain/tools/log_collector.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "descriptions/schema/sqlite_connection.h"
#include "lib/log/secret_mask.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/shell/seven_zip.h"

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

constexpr char kDateTimeText[] = "dd/mm/yyyy hh:nn:ss";

// "name.ext" -> "ext"; "" without a dot.
std::string_view ExtensionOf(std::string_view Name) {
  const size_t dot = Name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : Name.substr(dot + 1);
}

bool HasWildcard(std::string_view Text) {
  return Text.find_first_of("*?") != std::string_view::npos;
}

// The parameter stores ("id", "param_value": the downloader's "params.db"):
// secret values become "***", URLs lose their passwords. Deleted contents
// are overwritten and the file rebuilt, so no old value stays in its pages.
void MaskParamsStore(const std::string& FileName) {
  TSQLiteConnection db(FileName, false);
  ExecSQLite(db, "PRAGMA secure_delete = ON");
  std::vector<std::string> tables;
  for (TSQLiteQuery q(db, "SELECT name FROM sqlite_master WHERE type = 'table'"); q.Next();)
    tables.push_back(q.TextAt(0));
  for (const std::string& table : tables) {
    std::string quoted = "\"";
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    if (!TSQLiteQuery(db, "SELECT * FROM " + quoted + " LIMIT 0").HasColumn("param_value"))
      continue;
    std::vector<std::pair<int64_t, std::string>> masked;
    for (TSQLiteQuery q(db, "SELECT rowid, * FROM " + quoted); q.Next();) {
      if (q.IsNull("param_value")) continue;
      const std::string value = q.Text("param_value");
      const bool secret = q.HasColumn("id") && IsSecretSettingName(q.Text("id"));
      const std::string shown = secret ? (value.empty() ? value : "***") : UrlForDisplay(value);
      if (shown != value) masked.emplace_back(q.IntAt(0), shown);
    }
    TSQLiteQuery update(db, "UPDATE " + quoted + " SET param_value = ?1 WHERE rowid = ?2");
    for (const auto& [row, value] : masked) {
      update.Reset();
      update.BindText(1, value);
      update.BindInt(2, row);
      update.Exec();
    }
  }
  ExecSQLite(db, "VACUUM");
}

// What goes to support carries no secret: a settings store or a text file
// copied is masked in place. False when that failed; the copy must go then.
bool MaskSecretsOfCopy(const std::string& Copy) {
  const std::string_view ext = ExtensionOf(Copy);
  try {
    if (SameText(ext, "db")) {
      MaskParamsStore(Copy);
      return true;
    }
    if (!SameText(ext, "ini") && !SameText(ext, "cnf") && !SameText(ext, "txt") &&
        !SameText(ext, "log"))
      return true;
    std::string bytes;
    if (os::ReadWholeFile(Fs(), Copy, &bytes) != 0) return false;
    const std::string masked = MaskSettingsText(bytes);
    if (masked == bytes) return true;
    return os::ReplaceFile(Fs(), Copy, masked.data(), masked.size()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

// Every file below Folder, named relative to it with "/".
void FilesBelow(const std::string& Folder, const std::string& Prefix,
                std::vector<std::pair<std::string, std::string>>& Files) {
  std::vector<os::DirEntry> entries;
  if (Fs().ListDir(Folder, &entries) != 0) return;
  for (const os::DirEntry& entry : entries) {
    if (entry.type == os::FileType::kDirectory) {
      FilesBelow(Folder + entry.name + "/", Prefix + entry.name + "/", Files);
    } else if (entry.type == os::FileType::kFile) {
      Files.emplace_back(Prefix + entry.name, Folder + entry.name);
    }
  }
}

}  // namespace

TAbstractLogCollector::TAbstractLogCollector() : StartTime(Now()) {}

void TAbstractLogCollector::Started() {
  PrintToLog(Format(_SLogCollectStarted, FormatDateTime(kDateTimeText, StartTime).c_str()));
}

std::string TAbstractLogCollector::StartDateTimeString() const {
  return FormatDateTime("yyyymmddhhnnss", StartTime);
}

void TAbstractLogCollector::Execute() {
  struct RemoveCollectDir {
    const std::string& dir;
    ~RemoveCollectDir() {
      if (dir.empty() || !PathExists(dir)) return;
      RemoveDirTree(dir);
      Fs().RemoveDir(DeleteBackSlash(dir));
    }
  } removeCollectDir{CollectDir};
  CollectFiles();
  CreateArchive();
  ShowFinalMessage();
}

void TAbstractLogCollector::CollectFiles() {
  for (const std::string& mask : GetFileMasks()) AddFilesByMask(mask);
  CollectExternalFiles();
}

void TAbstractLogCollector::AddFilesByMask(const std::string& Mask) {
  const std::string sub = ExtractFilePath(Mask);
  const std::string fileMask = ExtractFileName(Mask);
  SCreateDirE(CollectDir + sub);
  const std::string_view maskExt = ExtensionOf(fileMask);
  const bool exactExt = !HasWildcard(maskExt);
  std::vector<os::DirEntry> entries;
  if (Fs().ListDir(SourceDir + sub, &entries) != 0) return;
  for (const os::DirEntry& entry : entries) {
    if (entry.type != os::FileType::kFile) continue;
    if (!MatchesFileMask(os::LowerCase1251(entry.name), os::LowerCase1251(fileMask))) continue;
    if (exactExt && !SameText(ExtensionOf(entry.name), maskExt)) continue;
    const std::string source = SourceDir + sub + entry.name;
    if (!LogFileName.empty() && PathWithDrive(source) == PathWithDrive(LogFileName)) continue;
    TryAddFile(source, CollectDir + sub + entry.name);
  }
}

void TAbstractLogCollector::TryAddFile(const std::string& Source, const std::string& Target) {
  if (int err = os::CopyFile(Fs(), Source, Target, false); err != 0) {
    PrintToLog(Format(_SLogFileNotAdded, Source.c_str(), err));
    return;
  }
  if (!MaskSecretsOfCopy(Target)) {
    Fs().Unlink(Target);
    PrintToLog(Format(_SLogFileNotMasked, Source.c_str()));
    return;
  }
  PrintToLog(Format(_SLogFileAdded, Source.c_str()));
}

void TAbstractLogCollector::CreateArchive() {
  SCreateDirE(ArchiveDir);
  Owned<TSevenZipOutArchive> archive = CreateArchiveInterface();
  pending_.clear();
  FilesBelow(CollectDir, "", pending_);
  if (!LogFileName.empty() && SFileExistsE(LogFileName))
    pending_.emplace_back(ExtractFileName(LogFileName), LogFileName);
  ArchiveFileName = Format("%sLogs%s.7z", ArchiveDir.c_str(), StartDateTimeString().c_str());
  PrintToLog(Format(_SLogArchiving, FormatDateTime(kDateTimeText, Now()).c_str(),
                    ArchiveFileName.c_str()));
  DoCreateArchive(archive.get());
  PrintToLog(_SLogArchived);
}

void TAbstractLogCollector::DoCreateArchive(TSevenZipOutArchive* Archive) {
  for (size_t i = 0; i < pending_.size(); ++i) {
    std::string bytes;
    if (int err = os::ReadWholeFile(Fs(), pending_[i].second, &bytes); err != 0)
      RaiseLastOSError(err);
    Archive->AddItem(pending_[i].first, bytes);
    if (OnArchiveStep) OnArchiveStep(i + 1, pending_.size());
  }
  Archive->SaveToFile(ArchiveFileName);
}

void ExecuteLogsCollector(TLogCollectorClass Class) {
  Owned<TAbstractLogCollector> collector = Class();
  collector->Execute();
}

TLogCollectorClass GetLogCollectorClass() {
  TEvent_GetLogCollectorClass data;
  SendEvent(GetAppEventList(), kEvGetLogCollectorClass, &data);
  Contract(data.Class != nullptr, "Нет класса сборщика протоколов");
  return data.Class;
}
