#include "guestdomain/scans/scans_packer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "core/sys/files.h"
#include "core/text/strings.h"
#include "guestdomain/scans/scan_codecs.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/cnf_hnd.h"

namespace {

// The shorter side of a picture is never made smaller than this.
constexpr double kMinSide = 500;
// The merging gives up after this many attempts: budgets that move back
// and forth between pages must not keep the export waiting for ever.
constexpr int kMaxMergeAttempts = 50;

constexpr char kMaxCompression[] = "Достигнут максимальный уровень сжатия";

std::string ReadStream(TStream& stream) {
  const int64_t size = stream.Size();
  if (size > INT32_MAX) throw EReadError(_SReadError);
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
}

void WriteStream(TStream& stream, const std::string& bytes) {
  stream.SetPosition(0);
  stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.SetSize(static_cast<int64_t>(bytes.size()));
}

// A file deleted when the holder goes.
struct TemporaryFile {
  std::string Name;
  ~TemporaryFile() { SDeleteFile(Name); }
};

int ScanQuality() { return std::clamp<int>(cnf_var_ScanJPEGQuality, 1, 100); }

std::string ErrorText(const char* format, int32_t scanNo, const std::string& file, Exception& e) {
  return Format(format, scanNo, file.c_str(), e.ClassName().c_str(), e.Message().c_str());
}

}  // namespace

TScannedImagesPacker::TScannedImagesPacker(tProgress* Progress, std::string ProgressText,
                                           std::string TempDir, std::string FilePrefix,
                                           int64_t MaxTotalSize, int64_t MaxImageSize,
                                           int32_t MaxPages)
    : TBaseScannedImagesProcess(Progress, std::move(ProgressText), std::move(TempDir),
                                std::move(FilePrefix)),
      MaxTotalSize(MaxTotalSize),
      MaxImageSize(MaxImageSize),
      MaxPages(MaxPages) {}

void TScannedImagesPacker::AddScan(const TScannedImageTempFile& File) {
  if (File.Format == kScanFormatUnknown) {
    AddError(Format("Формат скана №%d в файле %s не поддерживается, возможно, файл повреждён.",
                    File.ScanNo, File.FileName.c_str()));
    return;
  }
  auto copy = MakeOwned<TScannedImageTempFile>(File);
  if (File.Format != kScanFormatTIFF && File.Format != kScanFormatJPEG &&
      File.Format != kScanFormatPNG) {
    bool converted = false;
    try {
      converted = ConvertFileToJpeg(*copy);
    } catch (Exception& e) {
      LogException(e);
    }
    if (!converted) {
      AddError(Format("Не удаётся сконвертировать скан №%d в файл %s формата JPEG", File.ScanNo,
                      File.FileName.c_str()));
      return;
    }
  }
  Files.push_back(std::move(copy));
}

bool TScannedImagesPacker::ConvertFileToJpeg(TScannedImageTempFile& File) {
  const std::string source = File.FileName + ".tmp";
  RenameFileE(File.FileName, source);
  const TemporaryFile original{source};
  if (!ConvertToJpeg(File.ScanNo, File.Format, File.FileName, source)) return false;
  File.Format = kScanFormatJPEG;
  return true;
}

bool TScannedImagesPacker::ConvertToJpeg(int32_t ScanNo, int32_t Format, const std::string& Target,
                                         const std::string& Source) {
  try {
    WriteScanFile(Target, EncodeJpeg(DecodeScan(ReadScanFile(Source), Format), ScanQuality()));
    return true;
  } catch (Exception& e) {
    AddError(ErrorText("Ошибка конвертации скана №%d в файл %s формата JPEG. Исключение %s - %s",
                       ScanNo, Target, e),
             &e);
    return false;
  }
}

int TScannedImagesPacker::DoAdjustJPEGSize(TStream& Source, TStream& Target, int64_t Limit) {
  const std::string source = ReadStream(Source);
  int quality = EstimateJpegQuality(source);
  if (static_cast<int64_t>(source.size()) <= Limit) {
    WriteStream(Target, source);
    return quality;
  }
  const RgbImage original = DecodeJpeg(source);
  const double width = original.Width;
  const double height = original.Height;
  double scale = static_cast<double>(Limit) * 200 / (width * height * 3);
  bool resample = scale <= 1;
  if (!resample) scale = 1;
  bool minReached = false;
  RgbImage resampled;
  const RgbImage* image = &original;
  std::string out;
  do {
    quality -= 20;
    if (quality < 40 || resample) {
      if (minReached) throw EImageProcessCannotResample("Достигнут минимальный размер изображения");
      if (width * scale < kMinSide || height * scale < kMinSide) {
        minReached = true;
        scale = kMinSide / std::min(width, height);
      }
      // Always from the original: shrinking a shrunk copy again would blur
      // it twice.
      const double newWidth = std::max(1.0, std::round(width * scale));
      const double newHeight = std::max(1.0, std::round(height * newWidth / width));
      if (newWidth * newHeight > static_cast<double>(kMaxPicturePixels)) {
        throw EImageProcessCannotResample("Достигнут минимальный размер изображения");
      }
      resampled = ResampleScan(original, static_cast<int>(newWidth), static_cast<int>(newHeight));
      image = &resampled;
      quality = ScanQuality();
      scale -= scale / 3;
    }
    resample = quality < 40;
    out = EncodeJpeg(*image, std::max(quality, 1));
  } while (static_cast<int64_t>(out.size()) >= Limit);
  WriteStream(Target, out);
  return quality;
}

void TScannedImagesPacker::TryAdjustJPEGSize(const std::string& Source, const std::string& Target,
                                             int& Quality, int64_t Limit) {
  TFileStream source(Source, fmOpenRead | fmShareDenyWrite);
  TFileStream target(Target, fmCreate);
  Quality = DoAdjustJPEGSize(source, target, Limit);
  target.Close();
}

bool TScannedImagesPacker::AdjustJPEGSize(const std::string& Source, const std::string& Target,
                                          int64_t Limit, int32_t ScanNo) {
  try {
    int quality = 0;
    TryAdjustJPEGSize(Source, Target, quality, Limit);
    return true;
  } catch (Exception& e) {
    AddError(ErrorText("Скан №%d не удаётся сжать до размера, требуемого программным "
                       "обеспечением УВМ. Возможно, приложенный файл не является сканом страницы "
                       "или разворота документа. Попробуйте отсканировать документ заново и "
                       "повторите экспорт. Если ошибка повторяется, обратитесь к разработчику. "
                       "Временный файл %s. Исключение %s - %s",
                       ScanNo, Source, e),
             &e);
    return false;
  }
}

bool TScannedImagesPacker::AdjustSingleImageSize(TScannedImageTempFile& File, int64_t Limit) {
  UpdateProgress("Упаковка изображения");
  try {
    if (ScanFileSize(File.FileName) <= Limit) return true;
    if (File.Format != kScanFormatJPEG && !ConvertFileToJpeg(File)) return false;
    const std::string source = File.FileName + ".tmp";
    RenameFileE(File.FileName, source);
    const bool done = AdjustJPEGSize(source, File.FileName, Limit, File.ScanNo);
    DeleteFileE(source);
    return done;
  } catch (Exception& e) {
    AddError(
        ErrorText("Не удаётся изменить размер скана №%d, временный файл %s. Исключение %s - %s",
                  File.ScanNo, File.FileName, e),
        &e);
    return false;
  }
}

void TScannedImagesPacker::AdjustMultiPageImageSize(
    const std::vector<TScannedImageTempFile*>& Pages, std::string& ResultFile) {
  const size_t n = Pages.size();
  std::vector<int64_t> budget(n);
  int64_t total = 0;
  size_t largest = 0;
  for (size_t i = 0; i < n; ++i) {
    budget[i] = ScanFileSize(Pages[i]->FileName);
    total += budget[i];
    if (budget[i] > budget[largest]) largest = i;
  }
  double ratio =
      static_cast<double>(MaxTotalSize) / static_cast<double>(std::max<int64_t>(total, 1));
  const std::string result = TempDir + FilePrefix + "result.tif";
  bool largestSucceeded = false;
  for (int attempt = 1;; ++attempt) {
    if (attempt > kMaxMergeAttempts) throw EImageProcessCannotMerge(kMaxCompression);
    TJpegTiffWriter tiff;
    std::vector<bool> failed(n, false);
    for (size_t i = 0; i < n; ++i) {
      std::string text =
          Format("Слияние в TIFF (файл %d из %d)", static_cast<int>(i + 1), static_cast<int>(n));
      if (attempt > 1) text = Format("Попытка %d, %s", attempt, text.c_str());
      UpdateProgress(text);
      // The page's limited copy goes whatever happens to it.
      const TemporaryFile page{Pages[i]->FileName + "_page"};
      int quality = 0;
      try {
        TryAdjustJPEGSize(Pages[i]->FileName, page.Name, quality,
                          static_cast<int64_t>(static_cast<double>(budget[i]) * ratio));
      } catch (EImageProcessCannotResample&) {
        failed[i] = true;
      }
      if (i == largest) {
        if (attempt == 1) {
          largestSucceeded = !failed[i];
        } else if (largestSucceeded == failed[i]) {
          throw EImageProcessCannotMerge(kMaxCompression);
        }
      }
      if (!failed[i]) tiff.AppendPage(DecodeJpeg(ReadScanFile(page.Name)), quality);
    }
    if (tiff.PageCount() == 0) throw EImageProcessCannotMerge(kMaxCompression);
    int64_t freed = 0;
    size_t failedCount = 0;
    for (size_t i = 0; i < n; ++i) {
      if (failed[i]) {
        ++failedCount;
      } else {
        freed += budget[i] / 5;
        budget[i] -= budget[i] / 5;
      }
    }
    if (failedCount > 0) {
      for (size_t i = 0; i < n; ++i) {
        if (failed[i]) budget[i] += freed / static_cast<int64_t>(failedCount);
      }
      continue;
    }
    WriteScanFile(result, tiff.Finish());
    ratio *= 0.9;
    if (ScanFileSize(result) <= MaxTotalSize) break;
  }
  for (TScannedImageTempFile* page : Pages) DeleteFileE(page->FileName);
  ResultFile = result;
}

void TScannedImagesPacker::Execute() {
  // The entries AddScan made stay: emptying them would send the export
  // off without the scans that could not be taken, and without a word.
  AdjustImageSizes();
}

void TScannedImagesPacker::AdjustImageSizes() {
  if (Files.empty()) return;
  if (Files.size() == 1) {
    AdjustSingleImageSize(*Files[0], MaxTotalSize);
    return;
  }
  const int count = static_cast<int>(Files.size());
  int merged = std::min(count, std::max<int32_t>(MaxPages, 0));
  for (int i = 0; i < merged; ++i) {
    TScannedImageTempFile& file = *Files[i];
    if (file.Format == kScanFormatJPEG) continue;
    UpdateProgress(Format("Преобразование в JPEG (файл %d из %d)", i + 1, merged));
    bool converted = false;
    try {
      converted = ConvertFileToJpeg(file);
    } catch (Exception& e) {
      LogException(e);
    }
    if (!converted) {
      AddError(Format("Не удаётся преобразовать скан №%d в файл %s формата JPEG", file.ScanNo,
                      file.FileName.c_str()));
      return;
    }
  }
  if (merged > 0) {
    std::vector<TScannedImageTempFile*> pages;
    for (int i = 0; i < merged; ++i) pages.push_back(Files[i].get());
    try {
      std::string result;
      AdjustMultiPageImageSize(pages, result);
      Files[0]->FileName = result;
      Files[0]->Format = kScanFormatTIFF;
    } catch (EImageProcessError&) {
      SDeleteFile(TempDir + FilePrefix + "result.tif");
      merged = 0;
    } catch (Exception& e) {
      std::vector<std::string> numbers, names;
      for (TScannedImageTempFile* page : pages) {
        numbers.push_back(std::to_string(page->ScanNo));
        names.push_back(page->FileName);
      }
      AddError(Format("Не удаётся объединить сканы №№ %s в многостраничный TIFF. Закройте другие "
                      "программы и запустите экспорт снова. Если ошибка повторяется, обратитесь "
                      "к разработчику. Временные файлы %s. Исключение %s - %s",
                      Join(numbers, ", ").c_str(), Join(names, ", ").c_str(), e.ClassName().c_str(),
                      e.Message().c_str()),
               &e);
      return;
    }
  }
  for (int i = merged; i < count; ++i) {
    UpdateProgress(Format("Преобразование в JPEG (файл %d из %d)", i + 1, count));
    if (!AdjustSingleImageSize(*Files[i], MaxImageSize)) return;
  }
  if (merged > 1) Files.erase(Files.begin() + 1, Files.begin() + merged);
}
