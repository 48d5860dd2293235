// `tDBExtractor`: rebuilds a database from a backup made by tDBArchiver, in
// full (descriptor, tables, binary data, service files, further files) or
// only the items asked for. Every name the archive carries is checked before
// it is written: a restore writes only below its target folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dbui/archive/archiver.h"
#include "dbui/backup/backup_volumes.h"
#include "platform/rtl/object.h"

class TSubd;
class tProgress;

// On the tDBExtractor: the restore starts (data: the TSubd, after it was
// opened) and is done (data: the tExtractor).
inline constexpr std::string_view kEvDBExtractorStart = "AU4G1HAIW";
inline constexpr std::string_view kEvDBExtractorDone = "A3GBMJ940";

inline constexpr char kMsgOldSchemaFormat[] =
    "Схема данных из архива имеет устаревший формат (до изменения диапазона дат).\r"
    "Разархивация из текущей версии программы невозможна.";

class tDBExtractor : public TSBaseClass {
  KALO_CLASS(tDBExtractor, TSBaseClass)
 public:
  // ArchiveName is the base name B of the volume files.
  tDBExtractor(const std::string& ArchiveName, const std::string& Password);
  ~tDBExtractor() override;

  // The full restore into TargetFolder (which must exist), after every
  // volume's check sum was verified. Progress may be nil.
  void Extract(const std::string& TargetFolder, tProgress* Progress);
  // Only the items asked for: "[group]" a whole group, "[group].member" one
  // member, any other text a resource; each written as a file of its name.
  void ExtractItems(const std::string& TargetFolder, const std::vector<std::string>& Items,
                    tProgress* Progress);
  // The same with the items as the lines of a text file.
  void ExtractItems(const std::string& TargetFolder, const std::string& ItemListFileName,
                    tProgress* Progress);

  bool MultiVolumed() const { return extractor_->MultiVolumed(); }
  void SetMultiVolumed(bool Value) { extractor_->SetMultiVolumed(Value); }
  tExtractor* Extractor() const { return extractor_.get(); }

 private:
  std::string ExtractDBD(const std::string& TargetFolder);
  void ExtractTables(TSubd* Database);
  void ExtractBinData(TSubd* Database);
  void ExtractDeskMenu(const std::string& TargetFolder);
  void ExtractFiles(const std::string& TargetFolder);
  void ExtractResource(const std::string& TargetFolder, const std::string& Name);
  // Every member, or those named in Members (any case).
  void ExtractGroup(const std::string& TargetFolder, const std::string& Name,
                    const std::vector<std::string>& Members);

  Owned<tExtractor> extractor_;
  Owned<tBackupVolumeFiles> volumes_;
  tProgress* progress_ = nullptr;
};
