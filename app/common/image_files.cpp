/*
 * Recognises picture formats by their leading bytes, whatever the file's extension, and re-encodes
 * scans as JPEG. The stream and file variants each read a short head and leave the decision to
 * DetectImageFormat; the yes-or-no functions only test its answer. RecompressScanToJpeg uses the
 * same detection to choose a decoder.
 */
#include "app/common/image_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>

#include "descriptions/bmp_format.h"
#include "descriptions/jpeg_limit.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/stream.h"
#include "uiframework/datasets/cnf_hnd.h"

namespace {

constexpr int32_t kSignatureLength = 8;

// The length test comes first, so a short or empty head simply does not match; memcmp also
// compares the zero bytes in the TIFF signatures.
bool StartsWith(const std::string& bytes, const char* signature, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

std::string ReadAll(TStream& stream) {
  const int64_t size = stream.Size();
  // ReadBuffer takes a 32-bit count, so a larger stream is refused rather than cut by the cast.
  if (size > INT32_MAX) throw EReadError(_SReadError);
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
}

// Pictures other than JPEG and bitmaps through Qt's readers, limited to the
// pixel count the JPEG coder accepts.
RgbImage DecodeOther(const std::string& bytes) {
  // fromRawData does not copy, so bytes must outlive data, buffer and reader.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  QImage image;
  // The size is checked before the pixels are decoded, so an oversized picture is not read at all.
  // The 64-bit product matters: 70000 x 70000 is 4.9 billion, beyond 32 bits. A picture whose
  // reader cannot tell its size ends in the exception below as well.
  if (size.isValid() && static_cast<uint64_t>(size.width()) * size.height() <= kMaxPicturePixels) {
    image = reader.read();
  }
  if (image.isNull()) {
    throw ELog(EJpegFormatError("Изображение не прочитано. Некорректный формат файла."), 1);
  }
  image = image.convertToFormat(QImage::Format_RGB888);
  RgbImage out;
  out.Width = image.width();
  out.Height = image.height();
  out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height * 3);
  // QImage pads its lines to 4 bytes while Pixels is packed, so rows are copied singly: 5 pixels
  // take 15 bytes out of a 16-byte line.
  for (int y = 0; y < out.Height; ++y) {
    std::memcpy(out.Pixels.data() + static_cast<size_t>(y) * out.Width * 3, image.constScanLine(y),
                static_cast<size_t>(out.Width) * 3);
  }
  return out;
}

}  // namespace

TImageFormat DetectImageFormat(const std::string& head) {
  if (StartsWith(head, "\xFF\xD8\xFF", 3)) return ifJPEG;
  if (StartsWith(head, "\x89PNG\r\n\x1A\n", 8)) return ifPNG;
  if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4)) return ifTIFF;
  if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6)) return ifGIF;
  if (StartsWith(head, "BM", 2) && head.size() >= 6) return ifBMP;
  return ifUnknown;
}

TImageFormat DetectImageStreamFormat(TStream& stream) {
  const int64_t position = stream.Position();
  std::string head(kSignatureLength, '\0');
  // A negative result counts as nothing read, which gives ifUnknown. The caller's position is put
  // back afterwards.
  head.resize(static_cast<size_t>(std::max(0, stream.ReadAt(0, head.data(), kSignatureLength))));
  stream.SetPosition(position);
  return DetectImageFormat(head);
}

TImageFormat DetectImageFileFormat(const std::string& FileName) {
  std::ifstream file(FileName, std::ios::binary);
  std::string head(kSignatureLength, '\0');
  file.read(head.data(), kSignatureLength);
  // A file that cannot be opened gives a count of 0, hence an empty head and ifUnknown.
  head.resize(static_cast<size_t>(file.gcount()));
  return DetectImageFormat(head);
}

bool IsKnownImageFile(const std::string& FileName) {
  return DetectImageFileFormat(FileName) != ifUnknown;
}

bool IsJpegStream(TStream& Stream) { return DetectImageStreamFormat(Stream) == ifJPEG; }

// True for everything but TIFF and PNG, unrecognised content included.
bool FindImageStreamFormat(TStream& Stream) {
  const TImageFormat format = DetectImageStreamFormat(Stream);
  return format != ifTIFF && format != ifPNG;
}

bool IsConvertibleImageFile(const std::string& FileName) {
  const TImageFormat format = DetectImageFileFormat(FileName);
  return format != ifTIFF && format != ifPNG;
}

void RecompressScanToJpeg(TStream& Source, TStream& Target) {
  const std::string bytes = ReadAll(Source);
  std::string jpeg;
  switch (DetectImageFormat(bytes)) {
    case ifJPEG:
      // A JPEG keeps about its own quality, estimated from its bytes; the other formats have none
      // to go by and use the configured one.
      jpeg = EncodeJpeg(DecodeJpeg(bytes), EstimateJpegQuality(bytes));
      break;
    case ifBMP:
      jpeg = EncodeJpeg(DecodeBitmap(bytes), cnf_var_ScanJPEGQuality);
      break;
    default:
      jpeg = EncodeJpeg(DecodeOther(bytes), cnf_var_ScanJPEGQuality);
      break;
  }
  // Target is touched only after encoding succeeded, so a decoding error leaves it as it was.
  // SetSize then cuts off the rest of longer old content: 3000 bytes written over 5000 leave 3000.
  Target.SetPosition(0);
  Target.WriteBuffer(jpeg.data(), static_cast<int32_t>(jpeg.size()));
  Target.SetSize(static_cast<int64_t>(jpeg.size()));
  Target.SetPosition(0);
}

std::string WithJpgExtension(const std::string& Name) {
  const size_t slash = Name.find_last_of("/\\");
  const size_t dot = Name.rfind('.');
  // A dot counts only after the last slash: "a.b/page" becomes "a.b/page.JPG", while "a/page.tif"
  // becomes "a/page.JPG".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? Name.substr(0, dot) : Name) + ".JPG";
}
