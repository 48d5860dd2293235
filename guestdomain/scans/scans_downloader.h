// Writes the scans of a registration from their table into temporary files
// for the export, in the order in which they were entered; a TIFF scan of
// several pages becomes one JPEG file per page.
#pragma once

#include "guestdomain/scans/scanned_images.h"

class TCustomConnection;
class TDataSet;

class TScannedImagesDownloader : public TBaseScannedImagesProcess {
  KALO_CLASS(TScannedImagesDownloader, TBaseScannedImagesProcess)
 public:
  // Connection is not owned.
  TScannedImagesDownloader(tProgress* Progress, std::string ProgressText, std::string TempDir,
                           std::string FilePrefix, TCustomConnection* Connection);

  // Empties Files and Errors, creates TempDir (a failure raises), selects
  // the records of Table that satisfy Condition, sorted by "ДатаПост." and
  // "ВремяПост.", and downloads each. False when none was found.
  bool DownloadAll(const std::string& Table, const std::string& Condition);
  // The blob "Binary" of Row's current record into TempDir +
  // CreateTempFileName; TIFF pages to "<file>_<n>.jpg" with the configured
  // scan quality. Problems become entries of Errors.
  void DownloadFile(TDataSet* Row);
  // The value of the table's primary key in Row's current record.
  int32_t GetFileId(TDataSet* Row);
  // FilePrefix + key + ".dat".
  std::string CreateTempFileName(TDataSet* Row);

  TCustomConnection* Connection;
};
