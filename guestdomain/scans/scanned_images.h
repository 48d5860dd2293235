// The scans of one registration on their way into a notification: the
// temporary files they are written to, and the base of the two steps that
// make them (TScannedImagesDownloader, scans_downloader.h) and fit them to
// the sizes the state system accepts (TScannedImagesPacker,
// scans_packer.h).
//
// No step raises to its caller for a bad picture: each problem becomes one
// entry of Errors (the exception, if any, goes to the program log) and the
// caller decides what to do with the text. Only a temporary folder that
// cannot be made, or files that cannot be opened, raise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/rtl/exception.h"

class tProgress;

// A picture that cannot be brought within the limits.
class EImageProcessError : public Exception {
  KALO_EXCEPTION(EImageProcessError, Exception)
 public:
  using Exception::Exception;
};
// Shrinking reached the smallest picture allowed.
class EImageProcessCannotResample : public EImageProcessError {
  KALO_EXCEPTION(EImageProcessCannotResample, EImageProcessError)
 public:
  using EImageProcessError::EImageProcessError;
};
// The pages cannot be merged within the budget.
class EImageProcessCannotMerge : public EImageProcessError {
  KALO_EXCEPTION(EImageProcessCannotMerge, EImageProcessError)
 public:
  using EImageProcessError::EImageProcessError;
};

// 1 "image/tiff", 3 "image/jpeg", 8 "image/png", anything else empty.
std::string GetMIMETypeByFileFormat(int32_t Format);

class TScannedImageTempFile : public TObject {
  KALO_CLASS(TScannedImageTempFile, TObject)
 public:
  TScannedImageTempFile(int32_t ScanNo, int32_t Format, std::string FileName)
      : ScanNo(ScanNo), Format(Format), FileName(std::move(FileName)) {}
  TScannedImageTempFile(const TScannedImageTempFile& Other)
      : TObject(), ScanNo(Other.ScanNo), Format(Other.Format), FileName(Other.FileName) {}

  int32_t ScanNo;        // the key of the scan's record
  int32_t Format;        // image format number (scan_codecs.h)
  std::string FileName;  // full name
};

class TBaseScannedImagesProcess : public TSBaseClass {
  KALO_CLASS(TBaseScannedImagesProcess, TSBaseClass)
 public:
  // Progress is not owned and may be nil; TempDir gets a trailing
  // delimiter.
  TBaseScannedImagesProcess(tProgress* Progress, std::string ProgressText, std::string TempDir,
                            std::string FilePrefix);

  // "<ProgressText>\r\n<Text>..." as the progress text.
  void UpdateProgress(const std::string& Text);
  // Logs E when given; appends Text to Errors after ";" with every CR, LF,
  // "*", ":", ";" and ">" made a blank, so that the text stays one entry of
  // the list the export package splits.
  void AddError(const std::string& Text, Exception* E = nullptr);

  std::string Errors;
  std::string TempDir;
  std::string ProgressText;
  std::string FilePrefix;
  tProgress* Progress;
  std::vector<Owned<TScannedImageTempFile>> Files;
};

// The whole file as bytes; raises the file stream's open and read errors.
std::string ReadScanFile(const std::string& FileName);
// Writes Bytes as the whole file (created or emptied first); raises the
// file stream's errors.
void WriteScanFile(const std::string& FileName, const std::string& Bytes);
// The file's size in bytes; raises EFOpenError when it cannot be opened.
int64_t ScanFileSize(const std::string& FileName);
