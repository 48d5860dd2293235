// The file source of the XML imports: it takes what arrived in an incoming
// folder (loose XML files, ZIP, 7z and RAR archives, Base64-packed archives,
// signed containers), hands the XML files to the importer one batch at a
// time through a temporary folder, and afterwards sorts every file and
// archive into the save folder (accepted) or the error folder (refused).
//
// Batches: first the loose files (copied into the temporary folder), then
// one archive at a time (its top-level ".xml" items extracted there). A
// batch is saved before the next one is opened:
// - loose files go one by one into the save or error folder;
// - an archive whose files were all accepted goes into the save folder (a
//   copy also into the error folder when some item was faulty), one whose
//   files were all refused into the error folder, and one with both into
//   both, its XML files then sorted into sub-folders named after it.
// Problems never stop the run: each becomes a line of Messages for the
// importer's protocol. An incoming file whose name the program cannot
// reach goes into the error folder under its safe form, with its line.
//
// Archive items come from outside: only plain items whose path is a bare
// file name are written, and every written path is checked to stay inside
// the temporary folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"
#include "uiframework/shell/seven_zip.h"

class tProgress;

enum TImportFileState : uint8_t { ifsUnknown, ifsSuccess, ifsError, ifsPartial };
enum TImportedFilesSaveMode : uint8_t {
  ifsmWithoutArchive,
  ifsmAllSuccess,
  ifsmAllError,
  ifsmSuccessAndError
};

// Bounds of an incoming archive, which a partner made: over any of them the
// archive is refused whole, with a protocol line naming it and the rule,
// and nothing of it is imported. Items are unpacked straight to disk, so no
// bound holds an item in memory.
struct TImportArchiveLimits {
  uint64_t MaxXmlItem = uint64_t{32} << 20;
  uint64_t MaxScanItem = uint64_t{20} << 20;
  uint64_t MaxTotal = uint64_t{512} << 20;
  uint64_t MaxItems = 10000;
  uint64_t MaxRatio = 100;
};

// The SETTINGS keys that change the bounds, every station alike: sizes in
// MiB, the count of items, the ratio as N for N:1.
inline constexpr char kImportMaxXmlItemKey[] = "import.archive.max_xml_item_mb";
inline constexpr char kImportMaxScanItemKey[] = "import.archive.max_scan_item_mb";
inline constexpr char kImportMaxTotalKey[] = "import.archive.max_total_mb";
inline constexpr char kImportMaxItemsKey[] = "import.archive.max_items";
inline constexpr char kImportMaxRatioKey[] = "import.archive.max_ratio";

// The bounds in force for the database of Connection: each setting that is
// a whole number above 0 replaces its default; any other value keeps the
// default, with a log line naming the key. Nil, a connection of no
// database, or settings that cannot be read (logged): the defaults.
TImportArchiveLimits ReadImportArchiveLimits(TObject* Connection);

// The sub-folder of the temporary folder that archive items are unpacked
// into before they are moved into place.
inline constexpr char kSpoolFolder[] = "SPOOL/";

// The identifier of an unrecognised archive format.
inline constexpr char kNullFormatClass[] = "{00000000-0000-0000-0000-000000000000}";

class TFileForImport : public TObject {
  KALO_CLASS(TFileForImport, TObject)
 public:
  explicit TFileForImport(std::string FileName) : FileName(std::move(FileName)) {}

  std::string FileName;  // full path
  TImportFileState State = ifsUnknown;
};

class TArchiveForImport : public TFileForImport {
  KALO_CLASS(TArchiveForImport, TFileForImport)
 public:
  using TFileForImport::TFileForImport;

  // The format by the first bytes: "PK" 03 04 or "PK" 05 06 ZIP, "7z" BC AF
  // 27 1C 7z, "Rar!" 1A 07 RAR; kNullFormatClass for anything else, a
  // shorter file or a missing one.
  std::string FindFileFormat() const;
  // The archive opens and every item reads to its end. A failure is written
  // to the program log. Opened, when given, receives the read archive, so
  // that counting its items needs no second read. With Limits only the
  // items' headers are read and checked against them; a broken limit gives
  // false with the rule in BrokenRule.
  bool IsCorrect(Owned<TSevenZipInArchive>* Opened = nullptr,
                 const TArchiveLimits* Limits = nullptr, std::string* BrokenRule = nullptr) const;
  // A ".b64" file is decoded into its name without ".b64" (SourceFile keeps
  // the old name); false, after logging, when it does not decode. Other
  // files: true.
  bool TryConvertBase64IfNeed(const std::string& TempDir);
  // Deletes SourceFile when there is one; false, after logging, on failure.
  bool DeleteSourceFile();

  std::string Format = kNullFormatClass;  // class GUID of the format
  std::string SourceFile;                 // the ".b64" file, empty otherwise
};

class TImportFileSource : public TSBaseClass {
  KALO_CLASS(TImportFileSource, TSBaseClass)
 public:
  // Each folder is a sub-folder of the start directory, created with its
  // parents (failure: contract violation); the temporary folder is
  // "TEMP/IMP_TEMP".
  TImportFileSource(const std::string& InDirName, const std::string& SaveDirName,
                    const std::string& ErrorDirName);
  ~TImportFileSource() override;

  // Lists the archives and the loose files, prepares the first batch and
  // counts the files. False when there is nothing to import (the loose files
  // then go to the error folder) or the temporary folder cannot be cleared.
  // Progress may be nil and must outlive the source.
  virtual bool Initialize(tProgress* Progress, TDateTime StartTime);
  // The next file of the current batch, else the next archive's batch
  // (saving the finished one first); false when nothing is left.
  bool Next();
  // Records the importer's verdict on the current file.
  virtual void SetCurrentFileState(bool Success);

  bool GetIsCurrentArchive() const;
  // Contract: a current archive / a current file exists.
  std::string GetCurrentArchiveName() const;
  std::string GetCurrentFileName() const;
  // Adds the message and marks the current archive partial.
  void AddArchiveError(const std::string& Text);
  void SaveImportedFiles();
  void MoveUnknownFileTo(size_t Index, const std::string& Folder);

  const std::vector<std::string>& Messages() const { return messages_; }
  // A line for the importer's protocol.
  void AddMessage(const std::string& Text) { messages_.push_back(Text); }

  // The bytes of a file of the batch (a name GetCurrentFileName gave), from
  // memory when it is held (see HoldXmlItems), else read from the file (a
  // failure raises the OS error).
  std::string ReadImportFile(const std::string& FileName) const;
  // The file is held or exists as a file.
  bool ImportFileExists(const std::string& FileName) const;

  std::vector<std::string> FileMasks{"*.xml"};
  TImportArchiveLimits Limits;
  // For importers that read each file only through ReadImportFile: the
  // archives' XML items are held in memory (within kHeldXmlBytes together)
  // instead of being written into the temporary folder, and are written
  // there only when their batch moves its files into the save and error
  // folders. They are no loss to a crash: the temporary folder is emptied
  // before every batch. Off: every item is a file of the temporary folder.
  bool HoldXmlItems = false;
  static constexpr uint64_t kHeldXmlBytes = uint64_t{16} << 20;
  std::string InDir, SaveDir, ErrorDir, TempDir;  // with a trailing delimiter

 protected:
  virtual int32_t DoGetArchiveItemCount(TSevenZipInArchive& Archive);
  // The bound of one archive item by its name.
  virtual uint64_t ItemLimit(const std::string& Name) const;
  // The reader's form of Limits.
  TArchiveLimits ArchiveLimits() const;
  // A reader of the format that unpacks every item to a file of the
  // temporary folder's spool within the limits.
  Owned<TSevenZipInArchive> LimitedReader(const std::string& Format);
  // LimitedReader of the format that has read FileName.
  Owned<TSevenZipInArchive> LimitedReaderOver(const std::string& Format,
                                              const std::string& FileName);
  // The file into / copied into the folder under its own name, replacing a
  // file there; false with a message on failure.
  virtual bool MoveFileToDirectory(const std::string& FileName, const std::string& Folder);
  virtual bool CopyFileToDirectory(const std::string& FileName, const std::string& Folder);
  virtual bool CheckDeleteFile(const std::string& FileName);
  virtual void SaveAllXMLs(const std::string& SubFolder);
  virtual TImportedFilesSaveMode GetImportedFilesModeByCurrentState() const;
  virtual void DoSaveImportedFiles(TImportedFilesSaveMode Mode);
  // One item into the temporary folder when it is a plain ".xml" file with a
  // bare name; otherwise or on a write failure an archive error.
  virtual void DoExtractFileToImport(TSevenZipInArchive& Archive, size_t Index);
  virtual void DoExtractAllFilesToImport(TSevenZipInArchive& Archive);
  virtual void FillXMLFileList();
  virtual void CopyInitialUnpackedFilesToTemp();
  virtual void DeleteInitialUnpackedFiles();
  virtual void MoveInitialUnpackedFilesTo(const std::string& Folder);

  bool CheckClearTemp();
  void StepProgress();
  // Writes Data as the temporary folder + SubFolder + Name when the name is
  // a bare file name whose path stays inside that folder; raises otherwise.
  // SubFolder is empty or a bare folder name with a trailing delimiter,
  // created when missing.
  std::string WriteTempFile(const std::string& Name, const std::string& Data,
                            const std::string& SubFolder = std::string());
  // The same for an archive item: its spooled file is moved into place.
  std::string PlaceTempItem(const std::string& Name, const TSevenZipInArchive::Item& Item,
                            const std::string& SubFolder = std::string());
  TArchiveForImport& CurrentArchive();

  tProgress* Progress = nullptr;
  std::vector<Owned<TArchiveForImport>> Archives;
  std::vector<Owned<TFileForImport>> XMLFiles;
  std::vector<Owned<TFileForImport>> InitialFiles;
  int32_t TotalCount = 0;
  int32_t CurrentFileIndex = -1;
  int32_t CurrentArchiveIndex = -1;
  TDateTime StartTime = 0;

 private:
  // The checked path of Name in SubFolder of the temporary folder.
  std::string TempTarget(const std::string& Name, const std::string& SubFolder) const;
  void CheckArchivesAndCountFiles();
  bool NextArchive();
  void ExtractFilesToImport();

  // Writes the held files into the temporary folder.
  void LandHeldFiles();

  std::vector<std::string> messages_;
  // The held items of the current batch by their temporary file name.
  std::map<std::string, std::string> held_;
  // Some file was written into the temporary folder since it was emptied.
  bool filesPlaced_ = false;
};

// Signed deliveries: a file's detached signature (the same name followed by
// ".p7s") travels with it, and an archive of exactly a data item and its
// ".sig" is a container whose data item, when it is an archive, is what is
// imported.
class TImportFileSourceWithSignatures : public TImportFileSource {
  KALO_CLASS(TImportFileSourceWithSignatures, TImportFileSource)
 public:
  using TImportFileSource::TImportFileSource;

 protected:
  bool MoveFileToDirectory(const std::string& FileName, const std::string& Folder) override;
  bool CopyFileToDirectory(const std::string& FileName, const std::string& Folder) override;
  bool CheckDeleteFile(const std::string& FileName) override;
  void DoExtractAllFilesToImport(TSevenZipInArchive& Archive) override;
};

// The files of Folder matching one of Masks (letter case ignored), mask by
// mask; unless SkipWriteCheck, only those free for exclusive access now.
std::vector<std::string> ListImportFiles(const std::string& Folder,
                                         const std::vector<std::string>& Masks,
                                         bool SkipWriteCheck);
// Moves each file of Folder whose name the disk holds in a form that no
// name of the program can reach (not UTF-8, or characters that 1251 lacks)
// and whose safe form (os::SafeFileName) matches one of Masks into Target
// under that safe form, never over an existing file; one report line a
// file, saying where it went or that it could not be moved.
std::vector<std::string> MoveForeignImportFiles(const std::string& Folder,
                                                const std::vector<std::string>& Masks,
                                                const std::string& Target);
// True for a bare file name that may be written into a folder: no folder
// part, not "." or "..", not empty.
bool IsBareFileName(const std::string& Name);
