/*
 * Feeds an importer with XML files in batches: first the loose files, copied to TempDir, then the
 * contents of one archive after another. After a successful Initialize the caller repeats Next,
 * GetCurrentFileName and SetCurrentFileState; when a batch is used up, NextArchive files it by its
 * verdicts under SaveDir or ErrorDir, empties TempDir and unpacks the next archive. Unpacked XML
 * may stay in memory in held_ instead of on disk, so its content is to be read through
 * ReadImportFile. The class with signatures takes the signature files along and opens signed
 * containers.
 */
#include "guestdomain/import/import_file_source.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/base64_files.h"
#include "guestdomain/common/file_utils.h"
#include "lib/log/log_print.h"
#include "lib/progress/progress.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/file.h"
#include "platform/os/folder_sync.h"
#include "platform/os/foreign_names.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/shell/seven_zip.h"

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

void LogFailure(const std::string& Where, const std::exception& e) {
  LogPrintLine(Where + ": " + e.what());
}

// Only A to Z are changed, so masks ignore letter case for Latin letters alone and other bytes
// must match exactly.
std::string LowerAscii(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Text;
}

// The length is tested first, because the subtraction would wrap around for a text shorter than
// the tail.
bool EndsWithText(const std::string& Text, const std::string& Tail) {
  return Text.size() >= Tail.size() && SameText(Text.substr(Text.size() - Tail.size()), Tail);
}

// Drops the last extension only: "a.b.zip" gives "a.b". A name that merely starts with a dot, such
// as ".zip", stays whole and so never becomes empty.
std::string NameWithoutExt(const std::string& FileName) {
  std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

// A folder that cannot be listed looks like an empty one. The result follows the order of the
// masks, and a name that matches two of them appears twice.
std::vector<std::string> ListImportFiles(const std::string& Folder,
                                         const std::vector<std::string>& Masks,
                                         bool SkipWriteCheck) {
  std::vector<os::DirEntry> entries;
  std::vector<std::string> result;
  if (Fs().ListDir(DeleteBackSlash(Folder), &entries) != 0) return result;
  for (const std::string& mask : Masks) {
    const std::string lowerMask = LowerAscii(mask);
    for (const os::DirEntry& entry : entries) {
      if (entry.type != os::FileType::kFile) continue;
      if (!MatchesFileMask(LowerAscii(entry.name), lowerMask)) continue;
      const std::string path = AddBackSlash(Folder) + entry.name;
      // A file that fails the write check is left out of this run and stays in the folder.
      if (SkipWriteCheck || IsFileAccessibleForWrite(path)) result.push_back(path);
    }
  }
  return result;
}

std::vector<std::string> MoveForeignImportFiles(const std::string& Folder,
                                                const std::vector<std::string>& Masks,
                                                const std::string& Target) {
  std::vector<std::string> names;
  std::vector<std::string> reports;
  if (os::ListForeignFiles(DeleteBackSlash(Folder), &names) != 0) return reports;
  // Sorted so that the reports come in a stable order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // The masks are compared with the converted name, which is also the name the file gets in the
    // target folder.
    const std::string safe = os::SafeFileName(name);
    const bool wanted = std::any_of(Masks.begin(), Masks.end(), [&](const std::string& mask) {
      return MatchesFileMask(LowerAscii(safe), LowerAscii(mask));
    });
    if (!wanted) continue;
    std::string report = Format(
        "Файл \"%s\" не принят: его имя не в кодировке UTF-8 или содержит символы, которых нет в "
        "кодировке Windows-1251.",
        safe.c_str());
    // A target folder that cannot be created counts as a failed move. The file then stays where it
    // is, and the report says so.
    const int err = SCreateDir(Target) ? os::MoveForeignFile(DeleteBackSlash(Folder), name,
                                                             AddBackSlash(Target) + safe)
                                       : -1;
    if (err == 0) {
      report += Format(" Файл перемещён в каталог \"%s\" под именем \"%s\".", Target.c_str(),
                       safe.c_str());
    } else {
      report += Format(" Не удаётся переместить файл в каталог \"%s\".", Target.c_str());
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

// Keeps a name taken from an archive inside the folder it is joined to: "sub/a.xml", "..\a.xml"
// and "C:a.xml" are refused, while "..a.xml" passes as an ordinary name.
bool IsBareFileName(const std::string& Name) {
  return !Name.empty() && Name != "." && Name != ".." &&
         Name.find_first_of("/\\") == std::string::npos && Name.find(':') == std::string::npos;
}

// ---- TArchiveForImport ----

std::string TArchiveForImport::FindFileFormat() const {
  // The leading bytes decide the format, not the extension, so a decoded or misnamed file is still
  // recognised. A file that cannot be opened or read counts as no archive.
  std::unique_ptr<os::File> file;
  unsigned char head[6] = {};
  if (Fs().Open(FileName, os::kOpenRead, 0, &file) != 0 || os::ReadAll(*file, 0, head, 6) != 0)
    return kNullFormatClass;
  const auto starts = [&](const char* sig, size_t n) {
    // Compared as unsigned bytes, since signature bytes such as 0xBC would be negative in a signed
    // char and never match.
    return std::equal(head, head + n, reinterpret_cast<const unsigned char*>(sig));
  };
  // The second signature is that of a ZIP without entries, which can then be reported as empty
  // instead of damaged.
  if (starts("PK\x03\x04", 4) || starts("PK\x05\x06", 4)) return kZipFormatClass;
  if (starts("7z\xBC\xAF\x27\x1C", 6)) return kSevenZipFormatClass;
  if (starts("Rar!\x1A\x07", 6)) return kRarFormatClass;
  return kNullFormatClass;
}

// Tries to open the archive. BrokenRule is filled only when a limit was broken, so false with an
// empty rule means any other failure. On success the open reader can be handed over through
// Opened, which spares the caller a second opening.
bool TArchiveForImport::IsCorrect(Owned<TSevenZipInArchive>* Opened, const TArchiveLimits* Limits,
                                  std::string* BrokenRule) const {
  try {
    auto reader = CreateInArchiveWrapper(Format);
    if (Limits != nullptr) {
      reader->SetLimits(*Limits);
      // With limits given, only the headers are read here; the data is measured against the limits
      // during extraction.
      reader->SetHeadersOnly(true);
    }
    reader->OpenFile(FileName);
    if (Opened != nullptr) *Opened = std::move(reader);
    return true;
  } catch (const EArchiveLimitError& e) {
    LogFailure("TArchiveForImport.IsCorrect(" + FileName + ")", e);
    if (BrokenRule != nullptr) *BrokenRule = e.Rule;
    return false;
  } catch (const std::exception& e) {
    LogFailure("TArchiveForImport.IsCorrect(" + FileName + ")", e);
    return false;
  }
}

bool TArchiveForImport::TryConvertBase64IfNeed(const std::string& TempDir) {
  if (!EndsWithText(FileName, ".b64")) return true;
  // "a.zip.b64" is decoded to "a.zip" in the same folder. FileName changes only after success, so
  // after a failure it still names the encoded file, which the caller then moves away.
  const std::string decoded = FileName.substr(0, FileName.size() - 4);
  try {
    FileFromBase64(FileName, decoded, TempDir);
  } catch (const std::exception& e) {
    LogFailure("TArchiveForImport.TryConvertBase64IfNeed(" + FileName + ")", e);
    return false;
  }
  SourceFile = FileName;
  FileName = decoded;
  return true;
}

// Removes the encoded original of a decoded archive; with no original there is nothing to do,
// which counts as success.
bool TArchiveForImport::DeleteSourceFile() {
  if (SourceFile.empty()) return true;
  try {
    DeleteFileE(SourceFile);
    return true;
  } catch (const std::exception& e) {
    LogFailure("TArchiveForImport.DeleteSourceFile(" + SourceFile + ")", e);
    return false;
  }
}

TImportArchiveLimits ReadImportArchiveLimits(TObject* Connection) {
  TImportArchiveLimits limits;
  auto* connection = As<TCustomConnection>(Connection);
  // Without a connection of the expected class the default limits apply.
  if (connection == nullptr) return limits;
  const auto read = [&](const char* key, uint64_t unit, uint64_t& bound) {
    const std::string text = ReadStringSettingFromDB(connection, key);
    // An unset limit keeps its default silently; a value that is no positive integer also keeps
    // it, but is logged.
    if (text.empty()) return;
    int32_t value = 0;
    if (TryReadIntegerSettingFromDB(connection, key, value) && value > 0) {
      // Widened before the multiplication: a setting of 5 with the unit 2^20 gives 5242880 bytes,
      // and even the largest int32_t value times 2^20 fits into 64 bits.
      bound = uint64_t(value) * unit;
    } else {
      LogMessage(
          Format("Параметр %s = \"%s\" не является целым числом больше нуля; "
                 "действует значение по умолчанию %llu",
                 key, text.c_str(), static_cast<unsigned long long>(bound / unit)));
    }
  };
  // Limits read before an exception stay in force; the remaining ones keep their defaults.
  try {
    read(kImportMaxXmlItemKey, uint64_t{1} << 20, limits.MaxXmlItem);
    read(kImportMaxScanItemKey, uint64_t{1} << 20, limits.MaxScanItem);
    read(kImportMaxTotalKey, uint64_t{1} << 20, limits.MaxTotal);
    read(kImportMaxItemsKey, 1, limits.MaxItems);
    read(kImportMaxRatioKey, 1, limits.MaxRatio);
  } catch (Exception& e) {
    // Settings that cannot be read leave the bounds as they are made.
    LogException(e);
  }
  return limits;
}

// ---- TImportFileSource ----

TImportFileSource::TImportFileSource(const std::string& InDirName, const std::string& SaveDirName,
                                     const std::string& ErrorDirName)
    : InDir(InitializeExchangeSubDirectory(InDirName)),
      SaveDir(InitializeExchangeSubDirectory(SaveDirName)),
      ErrorDir(InitializeExchangeSubDirectory(ErrorDirName)),
      TempDir(InitializeStartSubDirectory("TEMP/IMP_TEMP")) {}

TImportFileSource::~TImportFileSource() = default;

bool TImportFileSource::Initialize(tProgress* ProgressModel, TDateTime Start) {
  Progress = ProgressModel;
  StartTime = Start;
  Archives.clear();
  const std::vector<std::string> archiveMasks = {"*.zip", "*.7z", "*.rar", "*.b64"};
  // Files that no name of the program can reach are never skipped unseen.
  std::vector<std::string> masks = archiveMasks;
  masks.insert(masks.end(), FileMasks.begin(), FileMasks.end());
  for (const std::string& report : MoveForeignImportFiles(InDir, masks, ErrorDir))
    AddMessage(report);
  for (const std::string& name : ListImportFiles(InDir, archiveMasks, false))
    Archives.push_back(MakeOwned<TArchiveForImport>(name));
  CurrentArchiveIndex = -1;
  // Must come before the copying, since XML files left in TempDir by an earlier run would
  // otherwise be imported with the first batch.
  if (!CheckClearTemp()) return false;
  CopyInitialUnpackedFilesToTemp();
  // The list has to be filled before the archives are counted, because the total starts from its
  // size.
  FillXMLFileList();
  CheckArchivesAndCountFiles();
  // Loose files can exist although the total is zero, when FileMasks admits names that are not
  // "*.xml". They are moved away so that the next run does not meet them again.
  if (TotalCount <= 0) {
    MoveInitialUnpackedFilesTo(ErrorDir);
    return false;
  }
  if (Progress != nullptr) {
    Progress->SetMin(0);
    Progress->SetMax(TotalCount);
  }
  return true;
}

void TImportFileSource::CheckArchivesAndCountFiles() {
  TotalCount = static_cast<int32_t>(XMLFiles.size());
  // The index advances only past an archive that is kept; erasing a refused one brings the next
  // archive to the same index.
  for (size_t i = 0; i < Archives.size();) {
    TArchiveForImport& archive = *Archives[i];
    const std::string shownName = ExtractFileName(archive.FileName);
    std::string refusal;
    if (!archive.TryConvertBase64IfNeed(TempDir)) {
      refusal = Format(
          "Файл \"%s\" не принят. Произошла ошибка при декодировании файла. Обратитесь к "
          "разработчику!",
          shownName.c_str());
    } else {
      archive.Format = archive.FindFileFormat();
      // Minus one means that the archive could not be opened, zero that it opened but holds
      // nothing.
      int32_t count = -1;
      Owned<TSevenZipInArchive> reader;
      std::string broken;
      const TArchiveLimits limits = ArchiveLimits();
      if (archive.Format != kNullFormatClass && archive.IsCorrect(&reader, &limits, &broken))
        count = DoGetArchiveItemCount(*reader);
      const std::string name = ExtractFileName(archive.FileName);
      // A broken limit is tested first, because the count is then still -1 and would be reported
      // as damage. The encoded original is deleted only once its decoded archive has opened.
      if (!broken.empty())
        refusal = Format(_SArchiveRefused, name.c_str(), broken.c_str());
      else if (count < 0 || !archive.DeleteSourceFile())
        refusal = Format("Архив \"%s\" имеет неверный формат или повреждён.", name.c_str());
      else if (count == 0)
        refusal = Format("Архив \"%s\" не содержит принимаемых файлов.", name.c_str());
      else
        TotalCount += count;
    }
    if (refusal.empty()) {
      ++i;
      continue;
    }
    AddMessage(refusal);
    // After a refusal both the archive and its encoded original may be in the incoming folder, or
    // the original may be deleted already, so each is looked for before it is moved.
    bool exists = false;
    if (SFileExists(archive.FileName, exists) && exists)
      MoveFileToDirectory(archive.FileName, ErrorDir);
    if (!archive.SourceFile.empty() && SFileExists(archive.SourceFile, exists) && exists)
      MoveFileToDirectory(archive.SourceFile, ErrorDir);
    Archives.erase(Archives.begin() + static_cast<ptrdiff_t>(i));
  }
}

int32_t TImportFileSource::DoGetArchiveItemCount(TSevenZipInArchive& Archive) {
  // Counts all items, also those the extraction will refuse: the number sizes the progress bar and
  // is not the number of files to import.
  return static_cast<int32_t>(Archive.Items().size());
}

uint64_t TImportFileSource::ItemLimit(const std::string&) const { return Limits.MaxXmlItem; }

TArchiveLimits TImportFileSource::ArchiveLimits() const {
  TArchiveLimits limits;
  limits.MaxItems = Limits.MaxItems;
  limits.MaxTotal = Limits.MaxTotal;
  limits.MaxRatio = Limits.MaxRatio;
  // The function refers to this object, so a reader given these limits must not outlive the file
  // source.
  limits.MaxItemSize = [this](const std::string& Name) { return ItemLimit(Name); };
  return limits;
}

Owned<TSevenZipInArchive> TImportFileSource::LimitedReader(const std::string& Format) {
  auto reader = CreateInArchiveWrapper(Format);
  reader->SetLimits(ArchiveLimits());
  // The spool lies below TempDir, so emptying TempDir removes it too. It may be gone after such a
  // clearing and is therefore created anew for each reader.
  const std::string spool = TempDir + kSpoolFolder;
  SCreateDirE(spool);
  reader->SetSpoolFolder(spool);
  if (HoldXmlItems) reader->SetHeldBytes(kHeldXmlBytes);
  return reader;
}

// FillXMLFileList leaves the index at -1, so the first call moves to file 0. An empty or used-up
// list goes on to the next archive.
bool TImportFileSource::Next() {
  if (CurrentFileIndex + 1 < static_cast<int32_t>(XMLFiles.size())) {
    ++CurrentFileIndex;
    StepProgress();
    return true;
  }
  return NextArchive();
}

bool TImportFileSource::NextArchive() {
  // Saved before the index moves on, because the finished files belong to the archive it still
  // names, or to the loose files while it is -1.
  SaveImportedFiles();
  for (;;) {
    // The index stays on the last archive, so with archives a further call would try to save that
    // one again. The caller has to stop at the first false.
    if (CurrentArchiveIndex + 1 >= static_cast<int32_t>(Archives.size())) {
      CheckClearTemp();
      return false;
    }
    ++CurrentArchiveIndex;
    // Leftovers would mix with the next archive's files, so the run ends here, and this archive
    // and the later ones stay in the incoming folder.
    if (!CheckClearTemp()) return false;
    ExtractFilesToImport();
    FillXMLFileList();
    if (!XMLFiles.empty()) break;
    // An archive that gave no file has neither success nor error, which counts as all errors, so
    // it goes to ErrorDir and the loop tries the next one.
    SaveImportedFiles();
  }
  // The first file is handed out right here, without passing through the index step of Next.
  CurrentFileIndex = 0;
  StepProgress();
  return true;
}

void TImportFileSource::ExtractFilesToImport() {
  TArchiveForImport& archive = CurrentArchive();
  if (Progress != nullptr)
    Progress->SetText(Format("Обработка архива \"%s\".", archive.FileName.c_str()));
  const std::string name = ExtractFileName(archive.FileName);
  try {
    // The temporary reader lives until the end of this statement, so its items stay valid for the
    // whole extraction.
    DoExtractAllFilesToImport(*LimitedReaderOver(archive.Format, archive.FileName));
    return;
  } catch (const EArchiveLimitError& e) {
    // The check read only the headers; the data itself broke a limit.
    LogFailure("TImportFileSource.ExtractFilesToImport(" + archive.FileName + ")", e);
    AddArchiveError(Format(_SArchiveRefused, name.c_str(), e.Rule.c_str()));
  } catch (const std::exception& e) {
    // A failure now (damage the headers did not show, a file changed under
    // us) refuses the archive as damaged.
    LogFailure("TImportFileSource.ExtractFilesToImport(" + archive.FileName + ")", e);
    AddArchiveError(Format("Архив \"%s\" имеет неверный формат или повреждён.", name.c_str()));
  }
  // Nothing of a refused archive is imported, not even what came before the
  // fault.
  CheckClearTemp();
}

Owned<TSevenZipInArchive> TImportFileSource::LimitedReaderOver(const std::string& Format,
                                                               const std::string& FileName) {
  Owned<TSevenZipInArchive> reader = LimitedReader(Format);
  // Opened without the headers-only mode of the check, so the item data is available and is
  // measured as well.
  reader->OpenFile(FileName);
  return reader;
}

void TImportFileSource::DoExtractAllFilesToImport(TSevenZipInArchive& Archive) {
  for (size_t i = 0; i < Archive.Items().size(); ++i) {
    DoExtractFileToImport(Archive, i);
    StepProgress();
  }
}

std::string TImportFileSource::TempTarget(const std::string& Name,
                                          const std::string& SubFolder) const {
  // The name comes from an archive, so a bad one raises an ordinary error. SubFolder is chosen by
  // the program and is therefore checked by contract: empty, or one bare name followed by a slash.
  if (!IsBareFileName(Name)) throw EError(Format("Недопустимое имя файла \"%s\".", Name.c_str()));
  Contract(SubFolder.empty() ||
           (SubFolder.back() == '/' && IsBareFileName(SubFolder.substr(0, SubFolder.size() - 1))));
  const std::string folder = TempDir + SubFolder;
  if (!SubFolder.empty()) SCreateDirE(folder);
  const std::string target = folder + Name;
  // The names are bare, so the target's folder is the one asked for;
  // checked again here because the write must never land elsewhere.
  Contract(ExtractFilePath(target) == folder);
  return target;
}

std::string TImportFileSource::WriteTempFile(const std::string& Name, const std::string& Data,
                                             const std::string& SubFolder) {
  const std::string target = TempTarget(Name, SubFolder);
  // Set before the file is opened, because even a failed attempt may leave a file that
  // PlaceTempItem has to reckon with.
  filesPlaced_ = true;
  // The temporary folder is emptied before and after each batch, so its
  // files need no sync: a crash loses nothing that the archive does not hold.
  std::unique_ptr<os::File> file;
  int err = Fs().Open(target, os::kOpenWrite | os::kOpenCreate | os::kOpenTruncate, 0644, &file);
  if (err == 0) err = os::WriteAll(*file, 0, Data.data(), Data.size());
  if (file) {
    // Closing can report a write error too; it counts unless an earlier error is already known.
    const int closeErr = file->Close();
    if (err == 0) err = closeErr;
  }
  if (err != 0) {
    // A half-written file is removed, since FillXMLFileList would otherwise list it for import.
    Fs().Unlink(target);
    RaiseLastOSError(err);
  }
  return target;
}

std::string TImportFileSource::PlaceTempItem(const std::string& Name,
                                             const TSevenZipInArchive::Item& Item,
                                             const std::string& SubFolder) {
  // An empty DataFile means that the content is in Data: it is then held in memory or written out.
  // Otherwise the item already is a spooled file and only has to be renamed into place.
  if (Item.DataFile.empty()) {
    // Only XML placed directly in TempDir can be held, since FillXMLFileList adds all held entries
    // to the batch.
    if (!HoldXmlItems || !SubFolder.empty() || !EndsWithText(Name, ".xml"))
      return WriteTempFile(Name, Item.Data, SubFolder);
    const std::string target = TempTarget(Name, SubFolder);
    // A later item of the same name replaces an earlier one, as its file
    // would.
    if (filesPlaced_ && held_.find(target) == held_.end()) Fs().Unlink(target);
    held_[target] = Item.Data;
    return target;
  }
  const std::string target = TempTarget(Name, SubFolder);
  filesPlaced_ = true;
  if (const int err = Fs().Rename(Item.DataFile, target, true); err != 0) RaiseLastOSError(err);
  // The other direction of the same rule: a spooled file replaces an earlier held item of its
  // name.
  held_.erase(target);
  return target;
}

void TImportFileSource::DoExtractFileToImport(TSevenZipInArchive& Archive, size_t Index) {
  const TSevenZipInArchive::Item& item = Archive.Items()[Index];
  const std::string archiveName = ExtractFileName(CurrentArchive().FileName);
  // Folders, links, names with a path such as "sub/a.xml" and other extensions such as "a.txt" are
  // reported and skipped. The archive is marked as partial, and its other items are still
  // extracted.
  if (item.Folder || item.Link || !IsBareFileName(item.Name) || !EndsWithText(item.Name, ".xml")) {
    AddArchiveError(Format("В архиве \"%s\" обнаружен ошибочный элемент \"%s\".",
                           archiveName.c_str(), item.Name.c_str()));
    return;
  }
  // A failure here costs only this item, unlike an exception from the reader, which discards the
  // whole archive.
  try {
    PlaceTempItem(item.Name, item);
  } catch (const std::exception& e) {
    AddArchiveError(
        Format("Ошибка извлечения файла \"%s\" из архива \"%s\". Возможно, архив повреждён: %s.",
               item.Name.c_str(), archiveName.c_str(), e.what()));
  }
}

void TImportFileSource::FillXMLFileList() {
  XMLFiles.clear();
  for (const std::string& name : ListImportFiles(TempDir, {"*.xml"}, true))
    XMLFiles.push_back(MakeOwned<TFileForImport>(name));
  // PlaceTempItem keeps a held name off the disk, so no file gets into the list twice.
  for (const auto& [name, data] : held_) XMLFiles.push_back(MakeOwned<TFileForImport>(name));
  CurrentFileIndex = -1;
}

void TImportFileSource::CopyInitialUnpackedFilesToTemp() {
  InitialFiles.clear();
  for (const std::string& name : ListImportFiles(InDir, FileMasks, false)) {
    // The originals stay in the incoming folder and are remembered here; SaveImportedFiles deletes
    // them after the copies have been saved.
    InitialFiles.push_back(MakeOwned<TFileForImport>(name));
    CopyFileToDirectory(name, TempDir);
  }
}

void TImportFileSource::DeleteInitialUnpackedFiles() {
  for (const auto& file : InitialFiles) CheckDeleteFile(file->FileName);
  // With the list empty, the saving of later batches passes over this step.
  InitialFiles.clear();
}

void TImportFileSource::MoveInitialUnpackedFilesTo(const std::string& Folder) {
  for (size_t i = InitialFiles.size(); i-- > 0;) MoveUnknownFileTo(i, Folder);
}

void TImportFileSource::MoveUnknownFileTo(size_t Index, const std::string& Folder) {
  const std::string name = InitialFiles.at(Index)->FileName;
  // Only a successful move is announced here, since a failed one has already added its own
  // message.
  if (MoveFileToDirectory(name, Folder))
    AddMessage(Format("Необработанный файл \"%s\" перемещён в каталог \"%s\".",
                      ExtractFileName(name).c_str(), Folder.c_str()));
}

bool TImportFileSource::MoveFileToDirectory(const std::string& FileName,
                                            const std::string& Folder) {
  try {
    const std::string target = AddBackSlash(Folder) + ExtractFileName(FileName);
    // When renaming fails, for example across volumes, the file is copied and then deleted. The
    // deletion comes last, so a failed copy leaves the original in place.
    if (Fs().Rename(FileName, target, true) != 0) {
      CheckMoveFileTo(FileName, Folder, false);
      DeleteFileE(FileName);
    } else {
      // The folder entry is flushed so that the move also survives a crash.
      os::SyncFolderOfE(target);
    }
    return true;
  } catch (const std::exception&) {
    AddMessage(Format("Не удаётся переместить файл \"%s\" в каталог \"%s\".", FileName.c_str(),
                      Folder.c_str()));
    return false;
  }
}

bool TImportFileSource::CopyFileToDirectory(const std::string& FileName,
                                            const std::string& Folder) {
  // The same call as in the fallback of MoveFileToDirectory, but without the deletion, so the
  // source stays.
  try {
    CheckMoveFileTo(FileName, Folder, false);
    return true;
  } catch (const std::exception&) {
    AddMessage(Format("Не удаётся скопировать файл \"%s\" в каталог \"%s\".", FileName.c_str(),
                      Folder.c_str()));
    return false;
  }
}

bool TImportFileSource::CheckDeleteFile(const std::string& FileName) {
  if (SDeleteFile(FileName) == 0) return true;
  AddMessage(Format("Не удаётся удалить файл \"%s\".", FileName.c_str()));
  return false;
}

bool TImportFileSource::CheckClearTemp() {
  // Held files and files on disk form one batch, so both are dropped together, even when clearing
  // the folder then fails.
  held_.clear();
  filesPlaced_ = false;
  if (RemoveDirTree(TempDir)) return true;
  AddMessage(Format(
      "Не удаётся очистить временный каталог \"%s\". Возможно, файлы заняты другим приложением.",
      TempDir.c_str()));
  return false;
}

void TImportFileSource::LandHeldFiles() {
  for (const auto& [target, data] : held_) {
    try {
      // Writes to the same path that XMLFiles already holds, so SaveAllXMLs can move the file like
      // any other.
      WriteTempFile(ExtractFileName(target), data);
    } catch (const std::exception& e) {
      // The file is then missing where it is moved from, which the move
      // reports.
      LogFailure("TImportFileSource.LandHeldFiles(" + target + ")", e);
    }
  }
  held_.clear();
}

std::string TImportFileSource::ReadImportFile(const std::string& FileName) const {
  // The key is the full path as GetCurrentFileName gives it; a bare name would miss the held
  // entry.
  if (const auto it = held_.find(FileName); it != held_.end()) return it->second;
  std::string bytes;
  if (const int err = os::ReadWholeFile(Fs(), FileName, &bytes); err != 0) RaiseLastOSError(err);
  return bytes;
}

bool TImportFileSource::ImportFileExists(const std::string& FileName) const {
  if (held_.count(FileName) != 0) return true;
  bool exists = false;
  return SFileExists(FileName, exists) && exists;
}

void TImportFileSource::StepProgress() {
  if (Progress != nullptr) Progress->SetCurrent(Progress->Current() + 1);
}

// False while the index is -1, that is during the batch of loose files.
bool TImportFileSource::GetIsCurrentArchive() const {
  return CurrentArchiveIndex >= 0 && CurrentArchiveIndex < static_cast<int32_t>(Archives.size());
}

TArchiveForImport& TImportFileSource::CurrentArchive() {
  Contract(GetIsCurrentArchive());
  return *Archives[static_cast<size_t>(CurrentArchiveIndex)];
}

std::string TImportFileSource::GetCurrentArchiveName() const {
  Contract(GetIsCurrentArchive());
  return Archives[static_cast<size_t>(CurrentArchiveIndex)]->FileName;
}

std::string TImportFileSource::GetCurrentFileName() const {
  Contract(CurrentFileIndex >= 0 && CurrentFileIndex < static_cast<int32_t>(XMLFiles.size()));
  return XMLFiles[static_cast<size_t>(CurrentFileIndex)]->FileName;
}

void TImportFileSource::SetCurrentFileState(bool Success) {
  // A verdict needs a current file, so it can be given only after Next returned true.
  Contract(CurrentFileIndex >= 0 && CurrentFileIndex < static_cast<int32_t>(XMLFiles.size()));
  XMLFiles[static_cast<size_t>(CurrentFileIndex)]->State = Success ? ifsSuccess : ifsError;
}

void TImportFileSource::AddArchiveError(const std::string& Text) {
  AddMessage(Text);
  // The mark matters when all extracted files succeed: the archive is then also copied to
  // ErrorDir. An archive must be current, which the contract of CurrentArchive checks.
  CurrentArchive().State = ifsPartial;
}

TImportedFilesSaveMode TImportFileSource::GetImportedFilesModeByCurrentState() const {
  if (!GetIsCurrentArchive()) return ifsmWithoutArchive;
  size_t success = 0, error = 0;
  for (const auto& file : XMLFiles) {
    // Each file of an archive must have its verdict before the batch is saved. Loose files have
    // returned above and are not checked.
    Contract(file->State == ifsSuccess || file->State == ifsError);
    (file->State == ifsSuccess ? success : error)++;
  }
  // Three successes give ifsmAllSuccess, two successes and one error ifsmSuccessAndError, and no
  // success at all ifsmAllError, also for an empty list.
  if (success > 0 && error == 0) return ifsmAllSuccess;
  if (success > 0) return ifsmSuccessAndError;
  return ifsmAllError;
}

void TImportFileSource::SaveImportedFiles() {
  // Worked out first, because it reads the file states that are cleared below.
  const TImportedFilesSaveMode mode = GetImportedFilesModeByCurrentState();
  // The files of a batch that is saved whole with its archive are not kept.
  if (mode == ifsmAllSuccess || mode == ifsmAllError)
    held_.clear();
  else
    LandHeldFiles();
  DoSaveImportedFiles(mode);
  XMLFiles.clear();
  CurrentFileIndex = -1;
  // The originals go last, when their copies have been moved to SaveDir or ErrorDir.
  if (!InitialFiles.empty()) DeleteInitialUnpackedFiles();
}

void TImportFileSource::DoSaveImportedFiles(TImportedFilesSaveMode Mode) {
  if (Mode == ifsmWithoutArchive) {
    // Loose files go straight into SaveDir or ErrorDir, without a sub-folder.
    SaveAllXMLs(std::string());
    return;
  }
  TArchiveForImport& archive = CurrentArchive();
  switch (Mode) {
    case ifsmAllSuccess:
      // Copied before the move, which takes the archive out of the incoming folder.
      if (archive.State == ifsPartial) CopyFileToDirectory(archive.FileName, ErrorDir);
      MoveFileToDirectory(archive.FileName, SaveDir);
      break;
    case ifsmAllError:
      MoveFileToDirectory(archive.FileName, ErrorDir);
      break;
    default:
      // For a mixed "a.zip" the whole archive ends in both folders, and its single files are
      // sorted into a sub-folder "a" of each. Copying again has to come before moving.
      CopyFileToDirectory(archive.FileName, SaveDir);
      MoveFileToDirectory(archive.FileName, ErrorDir);
      SaveAllXMLs(NameWithoutExt(archive.FileName));
      break;
  }
}

void TImportFileSource::SaveAllXMLs(const std::string& SubFolder) {
  for (const auto& file : XMLFiles) {
    // A file without a verdict is not moved and goes with the next clearing of TempDir.
    if (file->State != ifsSuccess && file->State != ifsError) continue;
    std::string folder = file->State == ifsSuccess ? SaveDir : ErrorDir;
    if (!SubFolder.empty()) folder = AddBackSlash(folder + SubFolder);
    if (!SCreateDir(folder)) {
      AddMessage(Format("Не удаётся переместить файл \"%s\" в каталог \"%s\".",
                        file->FileName.c_str(), folder.c_str()));
      // A folder that cannot be created costs a message for this file; the others are still tried.
      continue;
    }
    MoveFileToDirectory(file->FileName, folder);
  }
}

// ---- TImportFileSourceWithSignatures ----

namespace {
constexpr char kSignatureExt[] = ".p7s";
// The extension is added to the full name, so the signature of "a.xml" is "a.xml.p7s".
bool SignatureExists(const std::string& FileName) {
  bool exists = false;
  return SFileExists(FileName + kSignatureExt, exists) && exists;
}
}  // namespace

bool TImportFileSourceWithSignatures::MoveFileToDirectory(const std::string& FileName,
                                                          const std::string& Folder) {
  const bool signature = SignatureExists(FileName);
  // When the file itself cannot be moved, its signature stays beside it. True means that the file
  // and any signature have both arrived.
  if (!TImportFileSource::MoveFileToDirectory(FileName, Folder)) return false;
  return !signature || TImportFileSource::MoveFileToDirectory(FileName + kSignatureExt, Folder);
}

bool TImportFileSourceWithSignatures::CopyFileToDirectory(const std::string& FileName,
                                                          const std::string& Folder) {
  // This also brings the signature next to the copy in TempDir, where it is not taken for an
  // import file because only "*.xml" is listed there.
  if (!TImportFileSource::CopyFileToDirectory(FileName, Folder)) return false;
  return !SignatureExists(FileName) ||
         TImportFileSource::CopyFileToDirectory(FileName + kSignatureExt, Folder);
}

bool TImportFileSourceWithSignatures::CheckDeleteFile(const std::string& FileName) {
  const bool signature = SignatureExists(FileName);
  // The signature is deleted only after its file, so a file that could not be deleted keeps it.
  if (!TImportFileSource::CheckDeleteFile(FileName)) return false;
  return !signature || TImportFileSource::CheckDeleteFile(FileName + kSignatureExt);
}

void TImportFileSourceWithSignatures::DoExtractAllFilesToImport(TSevenZipInArchive& Archive) {
  const auto& items = Archive.Items();
  int dataIndex = -1;
  // A signed container has exactly two items, one named like the other plus ".sig", such as
  // "data.zip" and "data.zip.sig". The loop tries both orders and ignores letter case.
  if (items.size() == 2) {
    for (int i = 0; i < 2 && dataIndex < 0; ++i)
      if (SameText(items[static_cast<size_t>(i)].Name + ".sig",
                   items[static_cast<size_t>(1 - i)].Name))
        dataIndex = i;
  }
  // The data item is a name from outside: it obeys the rule of ordinary
  // items, so a container cannot write beside or above the temporary folder.
  if (dataIndex < 0 || items[static_cast<size_t>(dataIndex)].Folder ||
      items[static_cast<size_t>(dataIndex)].Link ||
      !IsBareFileName(items[static_cast<size_t>(dataIndex)].Name)) {
    // Whatever is not such a pair is extracted as an ordinary archive.
    TImportFileSource::DoExtractAllFilesToImport(Archive);
    return;
  }
  const auto& data = items[static_cast<size_t>(dataIndex)];
  // The data item is looked at where it was unpacked; it stays there for the
  // ordinary road unless it is the container's archive.
  std::string inner;
  try {
    // Data held in memory is written out first, because the format check and the reader need a
    // file. The variable inner is set only in that case, so the clean-up below leaves a spooled
    // file for the ordinary extraction.
    const std::string unpacked =
        data.DataFile.empty() ? (inner = WriteTempFile(data.Name, data.Data)) : data.DataFile;
    TArchiveForImport container(unpacked);
    container.Format = container.FindFileFormat();
    if (container.Format != kNullFormatClass) {
      Owned<TSevenZipInArchive> reader = LimitedReaderOver(container.Format, unpacked);
      // Deleted before the inner items are placed, so that an item with the container's own name
      // is not lost to a later deletion.
      SDeleteFile(unpacked);
      TImportFileSource::DoExtractAllFilesToImport(*reader);
      return;
    }
  } catch (const EArchiveLimitError&) {
    // The container's archive breaks a limit: the whole delivery is refused.
    if (!inner.empty()) SDeleteFile(inner);
    // Reaches ExtractFilesToImport, which reports the broken rule and empties TempDir.
    throw;
  } catch (const std::exception& e) {
    LogFailure("TImportFileSourceWithSignatures.DoExtractAllFilesToImport(" + data.Name + ")", e);
  }
  // Reached when the data item is no archive or could not be opened as one. The written copy is
  // removed, and the ordinary extraction then judges both items by their names.
  if (!inner.empty()) SDeleteFile(inner);
  TImportFileSource::DoExtractAllFilesToImport(Archive);
}
