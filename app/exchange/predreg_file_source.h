// The file source of the pre-registration import: the framework's source
// (loose files and archives of the folder "IMPORT") plus the scans of the
// guests' documents that travel with the XML files, in the sub-folder
// "images" of "IMPORT" or of an archive.
//
// Scans are gathered into the temporary folder's "images" sub-folder per set
// of files (the loose files or one archive) and kept in a scan map by file
// name. A registration that uses a scan marks it accepted or rejected, once;
// when its file is finally rejected its accepted scans become rejected.
// After a set, the scans are sorted beside the XML files: accepted ones
// into "images" below the set's sub-folder of "SAVE", the others below the
// one of "ERROR". The set's sub-folder is the import start "yyyymmdd_hhnnss"
// for loose files and the archive's name for an archive.
//
// Scan items of an archive come from outside: only "images/<bare name>" is
// written, anything deeper, with "..", or absolute is an erroneous item.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "guestdomain/import/import_file_source.h"

inline constexpr char kScansFolder[] = "images";

// One scan file; its state is ifsUnknown (not yet used), ifsSuccess
// (accepted) or ifsError (rejected), never ifsPartial.
class TImageForImport : public TFileForImport {
  KALO_CLASS(TImageForImport, TFileForImport)
 public:
  using TFileForImport::TFileForImport;
};

// What the log tells of one processed XML file.
class TFileDependentDetails : public TObject {
  KALO_CLASS(TFileDependentDetails, TObject)
 public:
  std::string ErrorText;  // texts joined by "; "
  std::string PersonDescription;
};

class TPredRegFileSource : public TImportFileSource {
  KALO_CLASS(TPredRegFileSource, TImportFileSource)
 public:
  TPredRegFileSource(const std::string& InDirName, const std::string& SaveDirName,
                     const std::string& ErrorDirName);

  void SetCurrentFileState(bool Success) override;

  // The scan of the current set named FileName (a bare name), or nullptr.
  TImageForImport* FindScan(const std::string& FileName);
  // Marks the scan accepted or rejected and remembers it with the current
  // file. Contract: it was not marked before.
  void MarkScan(TImageForImport& Scan, bool Accepted);
  // Appends Text to the details of the current file (the archive's name
  // tells files of equal names apart) and keeps Person as its person.
  void AddFileDetails(const std::string& Text, const std::string& Person);
  // The name under which the current file's details are kept.
  std::string CurrentDetailsKey() const;

  bool ScansFolderExists() const;
  const std::map<std::string, Owned<TFileDependentDetails>>& Details() const { return details_; }

  std::string ImagesTempDir;  // with a trailing delimiter

 protected:
  int32_t DoGetArchiveItemCount(TSevenZipInArchive& Archive) override;
  // Scans have a bound of their own.
  uint64_t ItemLimit(const std::string& Name) const override;
  void SaveAllXMLs(const std::string& SubFolder) override;
  TImportedFilesSaveMode GetImportedFilesModeByCurrentState() const override;
  void DoExtractFileToImport(TSevenZipInArchive& Archive, size_t Index) override;
  void FillXMLFileList() override;
  void CopyInitialUnpackedFilesToTemp() override;
  void DeleteInitialUnpackedFiles() override;
  void MoveInitialUnpackedFilesTo(const std::string& Folder) override;

 private:
  std::string StartStamp() const;
  void SaveScans(const std::string& SubFolder);
  void RemoveEmptyIncomingScans();

  std::map<std::string, Owned<TImageForImport>> scans_;
  std::vector<TImageForImport*> currentScans_;
  std::map<std::string, Owned<TFileDependentDetails>> details_;
  std::vector<std::string> initialScans_;
};
