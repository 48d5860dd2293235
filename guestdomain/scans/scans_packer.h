// Fits the downloaded scans of a registration to what the state system
// accepts: up to MaxPages scans merged into one multi-page TIFF of at most
// MaxTotalSize bytes, every further scan a JPEG of at most MaxImageSize
// bytes (a single scan: at most MaxTotalSize). Pictures are made smaller by
// lowering the JPEG quality in steps of 20 down to 40, then by shrinking
// them by a third and starting again from the configured quality, never
// below 500 pixels on the shorter side.
//
// After Execute, Errors is empty on success (no scan refused by AddScan
// either) and Files lists the files to
// send, the merged TIFF first.
#pragma once

#include "guestdomain/scans/scanned_images.h"

class TStream;

class TScannedImagesPacker : public TBaseScannedImagesProcess {
  KALO_CLASS(TScannedImagesPacker, TBaseScannedImagesProcess)
 public:
  TScannedImagesPacker(tProgress* Progress, std::string ProgressText, std::string TempDir,
                       std::string FilePrefix, int64_t MaxTotalSize, int64_t MaxImageSize,
                       int32_t MaxPages);

  // Takes a copy of File: TIFF, JPEG and PNG as they are, another known
  // format converted to JPEG in place; an unknown format is an error entry.
  void AddScan(const TScannedImageTempFile& File);
  // Runs AdjustImageSizes; the entries of AddScan are kept.
  void Execute();
  void AdjustImageSizes();
  // False when an error entry was added; converts a non-JPEG file first.
  bool AdjustSingleImageSize(TScannedImageTempFile& File, int64_t Limit);
  // Merges the JPEG files into TempDir + FilePrefix + "result.tif" within
  // MaxTotalSize and deletes them. Raises EImageProcessCannotMerge when the
  // budget cannot be met (the files are kept then).
  void AdjustMultiPageImageSize(const std::vector<TScannedImageTempFile*>& Pages,
                                std::string& ResultFile);
  // Source decoded in Format and written to Target as JPEG with the
  // configured quality; false with an error entry on failure.
  bool ConvertToJpeg(int32_t ScanNo, int32_t Format, const std::string& Target,
                     const std::string& Source);
  // DoAdjustJPEGSize from file to file; false with the error entry.
  bool AdjustJPEGSize(const std::string& Source, const std::string& Target, int64_t Limit,
                      int32_t ScanNo);
  // DoAdjustJPEGSize from file to file; exceptions pass on.
  void TryAdjustJPEGSize(const std::string& Source, const std::string& Target, int& Quality,
                         int64_t Limit);
  // Writes Source (read from its start) into Target (from its start, cut
  // after the new end) as a JPEG smaller than Limit; a source within the
  // limit is copied unchanged. Returns the JPEG quality used. Raises
  // EImageProcessCannotResample when even the smallest picture allowed
  // does not fit.
  int DoAdjustJPEGSize(TStream& Source, TStream& Target, int64_t Limit);

  int64_t MaxTotalSize;
  int64_t MaxImageSize;
  int32_t MaxPages;

 private:
  // Converts File to JPEG through its ".tmp" name (deleted afterwards) and
  // marks it JPEG. False when ConvertToJpeg failed (its entry is added);
  // a file that cannot be renamed raises.
  bool ConvertFileToJpeg(TScannedImageTempFile& File);
};
