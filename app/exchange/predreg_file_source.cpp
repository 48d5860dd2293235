/*
 * Carries the scans through the same stages as the XML files, by adding a scan step to the base
 * class's handling. Loose scans are copied and archived ones extracted into ImagesTempDir,
 * FillXMLFileList then indexes them, and registrations claim them through FindScan and MarkScan.
 * SetCurrentFileState settles the claims of one XML file, and SaveAllXMLs finally moves the scans
 * by their state. The list of current claims points into the scan map, so a file must be settled
 * before the map is cleared.
 */
#include "app/exchange/predreg_file_source.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "platform/os/file.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/shell/seven_zip.h"

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

// The size check keeps the subtraction from wrapping round on names shorter than the extension.
bool IsXmlName(const std::string& Name) {
  return Name.size() >= 4 && SameText(Name.substr(Name.size() - 4), ".xml");
}

// The part of an archive item's path below "images", or "" when the item
// does not lie in that folder; "images" itself gives "/".
std::string BelowScansFolder(const std::string& ItemName) {
  const size_t n = sizeof(kScansFolder) - 1;
  if (ItemName.size() < n || !SameText(ItemName.substr(0, n), kScansFolder)) return std::string();
  if (ItemName.size() == n) return "/";
  // Without this check "images2/a.jpg" would pass as a scan; "images/a.jpg" gives "a.jpg" and
  // "Images\b\c.jpg" gives "b\c.jpg", which the caller then refuses as not bare.
  const char delimiter = ItemName[n];
  if (delimiter != '/' && delimiter != '\\') return std::string();
  const std::string rest = ItemName.substr(n + 1);
  return rest.empty() ? "/" : rest;
}

bool FolderExists(const std::string& Folder) {
  os::FileStat stat;
  return Fs().Stat(DeleteBackSlash(Folder), &stat) == 0 && stat.type == os::FileType::kDirectory;
}

}  // namespace

TPredRegFileSource::TPredRegFileSource(const std::string& InDirName, const std::string& SaveDirName,
                                       const std::string& ErrorDirName)
    : TImportFileSource(InDirName, SaveDirName, ErrorDirName),
      ImagesTempDir(TempDir + kScansFolder + "/") {}

std::string TPredRegFileSource::StartStamp() const {
  return FormatDateTime("yyyymmdd_hhnnss", StartTime);
}

bool TPredRegFileSource::ScansFolderExists() const { return FolderExists(ImagesTempDir); }

// Scans are left out of the count, so it can be lower than the number of items in the archive.
int32_t TPredRegFileSource::DoGetArchiveItemCount(TSevenZipInArchive& Archive) {
  int32_t count = 0;
  for (const auto& item : Archive.Items())
    if (!item.Folder && IsBareFileName(item.Name) && IsXmlName(item.Name)) ++count;
  return count;
}

uint64_t TPredRegFileSource::ItemLimit(const std::string& Name) const {
  return BelowScansFolder(Name).empty() ? Limits.MaxXmlItem : Limits.MaxScanItem;
}

void TPredRegFileSource::DoExtractFileToImport(TSevenZipInArchive& Archive, size_t Index) {
  const TSevenZipInArchive::Item& item = Archive.Items()[Index];
  const std::string scan = BelowScansFolder(item.Name);
  if (scan.empty()) {
    TImportFileSource::DoExtractFileToImport(Archive, Index);
    return;
  }
  // Not an error: archives may list the folder as an item of its own, and there is nothing to
  // write for it.
  if (scan == "/") return;  // the folder item itself
  const std::string archiveName = ExtractFileName(CurrentArchive().FileName);
  if (item.Folder || item.Link || !IsBareFileName(scan)) {
    AddArchiveError(Format("В архиве \"%s\" обнаружен ошибочный элемент \"%s\".",
                           archiveName.c_str(), item.Name.c_str()));
    return;
  }
  // A scan that cannot be extracted becomes an archive error instead of an exception, so it does
  // not by itself end the work on the archive.
  try {
    PlaceTempItem(scan, item, std::string(kScansFolder) + "/");
  } catch (const std::exception& e) {
    AddArchiveError(Format(
        "Ошибка извлечения файла \"%s\" из подкаталога \"%s\" архива \"%s\". Возможно, архив "
        "повреждён: %s.",
        item.Name.c_str(), kScansFolder, archiveName.c_str(), e.what()));
  }
}

void TPredRegFileSource::FillXMLFileList() {
  TImportFileSource::FillXMLFileList();
  // Both are reset together because currentScans_ points to objects that scans_ owns.
  scans_.clear();
  currentScans_.clear();
  for (const std::string& path : ListImportFiles(ImagesTempDir, {"*"}, true))
    scans_[ExtractFileName(path)] = MakeOwned<TImageForImport>(path);
}

void TPredRegFileSource::CopyInitialUnpackedFilesToTemp() {
  TImportFileSource::CopyInitialUnpackedFilesToTemp();
  initialScans_.clear();
  const std::string incoming = InDir + kScansFolder + "/";
  const std::vector<std::string> names = ListImportFiles(incoming, {"*"}, false);
  if (names.empty()) return;
  // When the folder cannot be made, initialScans_ stays empty, so the later delete and move steps
  // leave the incoming scans where they are.
  if (!SCreateDir(ImagesTempDir)) return;
  for (const std::string& name : names) {
    initialScans_.push_back(name);
    CopyFileToDirectory(name, ImagesTempDir);
  }
}

void TPredRegFileSource::RemoveEmptyIncomingScans() {
  // Fails, as wanted, while the folder still holds a file.
  Fs().RemoveDir(InDir + kScansFolder);
}

void TPredRegFileSource::DeleteInitialUnpackedFiles() {
  TImportFileSource::DeleteInitialUnpackedFiles();
  for (const std::string& name : initialScans_) CheckDeleteFile(name);
  initialScans_.clear();
  // Must come after the deletions, since a folder that still holds files is not removed.
  RemoveEmptyIncomingScans();
}

void TPredRegFileSource::MoveInitialUnpackedFilesTo(const std::string& Folder) {
  const std::string target = AddBackSlash(Folder + StartStamp());
  // With nothing left over, no stamped folder is made. Otherwise scans go to
  // "<Folder><stamp>/images/" and the base class gets the stamped folder as its target, which
  // keeps both kinds together.
  if (!InitialFiles.empty() || !initialScans_.empty()) {
    const std::string scans = target + kScansFolder + "/";
    if (!initialScans_.empty() && SCreateDir(scans)) {
      for (const std::string& name : initialScans_)
        if (MoveFileToDirectory(name, scans))
          AddMessage(Format("Необработанный файл \"%s\" перемещён в каталог \"%s\".",
                            ExtractFileName(name).c_str(), scans.c_str()));
    }
    initialScans_.clear();
    if (SCreateDir(target)) TImportFileSource::MoveInitialUnpackedFilesTo(target);
  }
  RemoveEmptyIncomingScans();
  CheckClearTemp();
}

TImageForImport* TPredRegFileSource::FindScan(const std::string& FileName) {
  const auto found = scans_.find(FileName);
  return found == scans_.end() ? nullptr : found->second.get();
}

// The state outlives the XML file that set it, so a scan can be claimed once in the whole set.
// Callers must look at State before marking, or a second claim breaks the contract.
void TPredRegFileSource::MarkScan(TImageForImport& Scan, bool Accepted) {
  Contract(Scan.State == ifsUnknown, "TPredRegFileSource: скан уже обработан");
  Scan.State = Accepted ? ifsSuccess : ifsError;
  currentScans_.push_back(&Scan);
}

void TPredRegFileSource::SetCurrentFileState(bool Success) {
  TImportFileSource::SetCurrentFileState(Success);
  // A failed file takes its accepted scans down with it, while a success leaves rejected ones
  // rejected. Clearing the list afterwards keeps the next file's failure from reaching these
  // scans.
  if (!Success)
    for (TImageForImport* scan : currentScans_) scan->State = ifsError;
  currentScans_.clear();
}

// "1.xml" in the archive "a.zip" is kept as "a.zip/1.xml"; a loose file is kept under its current
// name unchanged.
std::string TPredRegFileSource::CurrentDetailsKey() const {
  const std::string file = GetCurrentFileName();
  return GetIsCurrentArchive() ? GetCurrentArchiveName() + "/" + ExtractFileName(file) : file;
}

void TPredRegFileSource::AddFileDetails(const std::string& Text, const std::string& Person) {
  Owned<TFileDependentDetails>& details = details_[CurrentDetailsKey()];
  if (!details) details = MakeOwned<TFileDependentDetails>();
  if (!Text.empty()) details->ErrorText += (details->ErrorText.empty() ? "" : "; ") + Text;
  // Texts add up ("A", then "B" gives "A; B"), but the person is replaced by each call, even by an
  // empty one.
  details->PersonDescription = Person;
}

TImportedFilesSaveMode TPredRegFileSource::GetImportedFilesModeByCurrentState() const {
  const TImportedFilesSaveMode mode = TImportFileSource::GetImportedFilesModeByCurrentState();
  // Only a full success can be lowered: if every XML file was accepted but one scan was never
  // claimed, the result is ifsmSuccessAndError.
  if (mode != ifsmAllSuccess) return mode;
  // Scans that no accepted registration took must stay in "ERROR".
  for (const auto& [name, scan] : scans_)
    if (scan->State != ifsSuccess) return ifsmSuccessAndError;
  return mode;
}

void TPredRegFileSource::SaveAllXMLs(const std::string& SubFolder) {
  // The name is settled once and handed to both steps, so the XML files and their scans land under
  // the same sub-folder.
  const std::string sub = SubFolder.empty() ? StartStamp() : SubFolder;
  TImportFileSource::SaveAllXMLs(sub);
  SaveScans(sub);
}

void TPredRegFileSource::SaveScans(const std::string& SubFolder) {
  for (const auto& [name, scan] : scans_) {
    const bool accepted = scan->State == ifsSuccess;
    const std::string folder =
        AddBackSlash((accepted ? SaveDir : ErrorDir) + SubFolder) + kScansFolder + "/";
    // A failure here concerns one scan: it is reported, the file stays in the temporary folder and
    // the loop goes on.
    if (!SCreateDir(folder)) {
      AddMessage(Format("Не удаётся переместить файл \"%s\" в каталог \"%s\".",
                        scan->FileName.c_str(), folder.c_str()));
      continue;
    }
    // Only scans that no registration claimed are reported; accepted and rejected ones move
    // without a message.
    if (MoveFileToDirectory(scan->FileName, folder) && scan->State == ifsUnknown)
      AddMessage(Format("Необработанный файл \"%s\" перемещён в каталог \"%s\".", name.c_str(),
                        folder.c_str()));
  }
  scans_.clear();
}
