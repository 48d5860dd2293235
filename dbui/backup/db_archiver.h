// `tDBArchiver`: the backup of a whole engine database into one archive. The
// first item is the schema description (named by the database in upper
// case); then three groups: "TABLES" (one member per table: a 32-bit count
// and the records of one snapshot of all tables in RecIO form), "BINDATA"
// (one member per table with binary data: a 64-bit size and the bytes for
// each snapshot record that had data, read live from the store) and
// "DESKMENU" (service files: a 32-bit length, the relative path, the
// bytes). Further files may follow. Stations go on working meanwhile.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dbui/archive/archiver.h"
#include "dbui/backup/archive_error_list.h"
#include "dbui/backup/backup_volumes.h"
#include "platform/rtl/object.h"

class TSubd;
class TAKsTable;
class tProgress;

// Application-wide, before the tables stage and again before the binary
// data: handlers add the tables the backup leaves out.
inline constexpr std::string_view kEvDBArchiverGetExcludedTables = "7J2B9G4WH";
struct TEvent_DBArchiver_GetExcludedTables {
  std::vector<std::string> ExcludedTables;
};
// On the tDBArchiver: the backup starts (data: the TSubd) and its three
// stages are done (data: the tArchiver).
inline constexpr std::string_view kEvDBArchiverStart = "20ME3BMA0";
inline constexpr std::string_view kEvDBArchiverDone = "B5CPZUNSO";
// On the progress object: the byte totals so far (tEvent_Archiver_Progress),
// at most once a second.
inline constexpr std::string_view kEvProgressCompressionTotals = "BQSD59FAG";

class tDBArchiver : public TSBaseClass {
  KALO_CLASS(tDBArchiver, TSBaseClass)
 public:
  // ArchiveName is the base name B of the volume files; VolumeSize 0 makes
  // one volume.
  tDBArchiver(const std::string& ArchiveName, int64_t VolumeSize, const std::string& Password,
              bool EncryptContent, uint8_t Method);
  ~tDBArchiver() override;

  // The backup of Database (Method 255: the archiver's own; any other for
  // this call only). Progress may be nil.
  void Archivate(TSubd* Database, uint8_t Method, tProgress* Progress);
  // Further files from a list file: "[name]" opens a group ("[]" ends it),
  // any other line is a file, a member of the open group or a resource.
  void ArchivateFileList(const std::string& ListFileName, uint8_t Method, tProgress* Progress);
  // Every file matching each mask becomes a resource named by its name.
  void ArchivateFiles(const std::vector<std::string>& Masks, uint8_t Method, tProgress* Progress);
  void Finish();
  std::string GetResultFileName() const;
  // The list errors go to (nil: errors are dropped); not owned.
  void SetErrorList(TArchiveErrorList* List) { errors_ = List; }
  void AddError(const std::string& Text);
  void SetAfterFinishProc(TArchiverAfterFinishProc Proc) { archiver_->SetAfterFinish(Proc); }
  bool MultiVolumed() const { return archiver_->MultiVolumed(); }
  tArchiver* Archiver() const { return archiver_.get(); }

 private:
  class MethodScope;
  void ArchivateDescriptor(TSubd* Database);
  void ArchivateTables(TSubd* Database);
  void ArchivateBinData(TSubd* Database);
  void ArchivateServiceFiles(TSubd* Database);
  std::vector<std::string> ServiceFileNames(TSubd* Database);
  void ArchivateServiceFile(tGroupArchiver* Group, const std::string& Name);
  std::vector<std::string> ExcludedTables();
  void AddFile(tGroupArchiver* Group, const std::string& Name, const std::string& FileName);
  void hnd_ArchiverProgress(TComEvent& event);

  Owned<tArchiver> archiver_;
  Owned<tBackupVolumeFiles> volumes_;
  tProgress* progress_ = nullptr;
  TArchiveErrorList* errors_ = nullptr;
  uint64_t lastUpdate_ = 0;
  std::string folder_;  // the database folder with its trailing "/"
  // The snapshot of the tables stage, by table name, read again by the
  // binary-data stage so that its data follow the same records in order.
  std::map<std::string, Owned<TAKsTable>> snapshot_;
  std::vector<std::string> snapshotOrder_;
};
