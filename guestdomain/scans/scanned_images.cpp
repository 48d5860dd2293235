#include "guestdomain/scans/scanned_images.h"

#include <climits>

#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "guestdomain/scans/scan_codecs.h"
#include "lib/progress/progress.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

std::string GetMIMETypeByFileFormat(int32_t Format) {
  switch (Format) {
    case kScanFormatTIFF:
      return "image/tiff";
    case kScanFormatJPEG:
      return "image/jpeg";
    case kScanFormatPNG:
      return "image/png";
    default:
      return std::string();
  }
}

TBaseScannedImagesProcess::TBaseScannedImagesProcess(tProgress* Progress, std::string ProgressText,
                                                     std::string TempDir, std::string FilePrefix)
    : TempDir(AddBackSlash(std::move(TempDir))),
      ProgressText(std::move(ProgressText)),
      FilePrefix(std::move(FilePrefix)),
      Progress(Progress) {}

void TBaseScannedImagesProcess::UpdateProgress(const std::string& Text) {
  if (Progress != nullptr)
    Progress->SetText(Format("%s\r\n%s...", ProgressText.c_str(), Text.c_str()));
}

void TBaseScannedImagesProcess::AddError(const std::string& Text, Exception* E) {
  if (E != nullptr) LogException(*E);
  std::string entry = Text;
  for (char& c : entry) {
    if (c == '\r' || c == '\n' || c == '*' || c == ':' || c == ';' || c == '>') c = ' ';
  }
  Errors = Join({Errors, entry}, ";");
}

std::string ReadScanFile(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  const int64_t size = stream.Size();
  if (size > INT32_MAX) throw EReadError(_SReadError);
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
}

void WriteScanFile(const std::string& FileName, const std::string& Bytes) {
  if (Bytes.size() > INT32_MAX) throw EWriteError(_SWriteError);
  TFileStream stream(FileName, fmCreate);
  stream.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  stream.Close();
}

int64_t ScanFileSize(const std::string& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
  return stream.Size();
}
