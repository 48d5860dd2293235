// What a binary field holds: its content type (a nine-character code that
// the main program shares), the extension that goes with it, and the
// providers that decide both for a field. Image formats are told from the
// bytes by a detector that the visual layer installs; without one nothing
// is taken for a picture.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"

inline constexpr char kContentTypeText[] = "97XMCBBBH";
inline constexpr char kContentTypeRTF[] = "F8VB9DXXP";
inline constexpr char kContentTypeImage[] = "HQ72GNHU5";
inline constexpr char kContentTypeWord[] = "2UD4MSVT9";
inline constexpr char kContentTypeExcel[] = "5OGA08XZH";
inline constexpr char kContentTypeOemPreview[] = "K7NF1NR4D";

// The image extensions a field may be stored under, upper case; the first
// names the image content type.
inline constexpr std::array<std::string_view, 38> BLOBContentExtensions_Graphic = {
    "JPG", "BMP", "GIF", "TIF",  "TIFF", "FAX", "JPE", "JPEG",  "PNG", "TGA",
    "PBM", "PGM", "PPM", "PXM",  "WMF",  "EMF", "ICO", "PCX",   "DIB", "RLE",
    "DCM", "DCX", "JPM", "WBMP", "RAW",  "NEF", "JP2", "J2K",   "J2C", "JPC",
    "HDP", "VDP", "PSD", "TARGA", "VDA", "ICB", "VST", "PIX"};

// Whether Extension (no dot, any case) is one of the image extensions.
bool IsGraphicExtension(const std::string& Extension);
// The extension of a content type: "TXT", "RTF", "JPG", "DOC", "XLS"; empty
// for any other.
std::string ContentTypeExtension(const std::string& ContentType);

// The usual upper-case extension of the picture format of Bytes (the start
// of a field); empty when they are no picture. Installed by the visual layer.
using TImageFormatDetector = std::function<std::string(const std::string& Bytes)>;
extern TImageFormatDetector ImageFormatDetectProc;

// The options of a content type, "name=value" a line; the only one read is
// "encoding" ("cp1251" when absent).
using TContentOptions = std::vector<std::string>;
std::string ContentOption(const TContentOptions& Options, const std::string& Name,
                          const std::string& Default);

class TContentTypeProvider : public TObject {
  KALO_CLASS(TContentTypeProvider, TObject)
 public:
  // The extension of the field's content type.
  virtual void GetExtention(TField* Field, std::string& Extension);
  // The content type and its options (empty when none).
  virtual void GetContentType(TField* Field, TContentOptions& Options,
                              std::string& ContentType) = 0;
  // Without the options.
  void GetContentType(TField* Field, std::string& ContentType);
};

// One content type whatever the field holds (a memo is always text).
class TSimpleContentTypeProvider : public TContentTypeProvider {
  KALO_CLASS(TSimpleContentTypeProvider, TContentTypeProvider)
 public:
  explicit TSimpleContentTypeProvider(std::string ContentType)
      : contentType_(std::move(ContentType)) {}
  using TContentTypeProvider::GetContentType;
  void GetContentType(TField* Field, TContentOptions& Options, std::string& ContentType) override;

 private:
  std::string contentType_;
};

// Told by the field's bytes: a memo is text, a picture is an image.
class TContentTypeByContentProvider : public TContentTypeProvider {
  KALO_CLASS(TContentTypeByContentProvider, TContentTypeProvider)
 public:
  using TContentTypeProvider::GetContentType;
  // Empty unless a BLOB field; "TXT" for a memo; else the detected picture
  // format's extension, or empty.
  void GetExtention(TField* Field, std::string& Extension) override;
  // "TXT" is text, "RTF" is RTF, an image extension an image; else empty.
  void GetContentType(TField* Field, TContentOptions& Options, std::string& ContentType) override;
};

// A table of stored files: the extension is the record's "Расширение".
class TFileDocumentContentTypeProvider : public TContentTypeByContentProvider {
  KALO_CLASS(TFileDocumentContentTypeProvider, TContentTypeByContentProvider)
 public:
  void GetExtention(TField* Field, std::string& Extension) override;
};

// The whole value of a BLOB field (empty for nil or a null field).
std::string ReadBlobBytes(TField* Field);
// Whether the detector finds a picture in the field's bytes.
bool IsGraphic(TBlobField* Field);
