/*
 * Decides a field's content type and extension through provider classes. In the base class the
 * extension follows from the type; the by-content provider reverses this and derives the type from
 * the extension. The stored-file provider therefore overrides only the extension lookup and still
 * gets a matching type.
 */
#include "uiframework/input/blob_content.h"

#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"

// Empty until installed, so the callers here test it before the call.
TImageFormatDetector ImageFormatDetectProc;

bool IsGraphicExtension(const std::string& Extension) {
  const std::string upper = os::UpperCase1251(Extension);
  for (std::string_view e : BLOBContentExtensions_Graphic)
    if (e == upper) return true;
  return false;
}

std::string ContentTypeExtension(const std::string& ContentType) {
  if (ContentType == kContentTypeText) return "TXT";
  if (ContentType == kContentTypeRTF) return "RTF";
  if (ContentType == kContentTypeImage) return std::string(BLOBContentExtensions_Graphic[0]);
  if (ContentType == kContentTypeWord) return "DOC";
  if (ContentType == kContentTypeExcel) return "XLS";
  return {};
}

// The first matching line wins and case counts. For "encoding", the line "encoding=cp866" gives
// "cp866", "encoding2=x" is passed over, and "encoding=" gives an empty value, not Default.
std::string ContentOption(const TContentOptions& Options, const std::string& Name,
                          const std::string& Default) {
  for (const std::string& line : Options)
    if (line.size() > Name.size() && line.compare(0, Name.size(), Name) == 0 &&
        line[Name.size()] == '=')
      return line.substr(Name.size() + 1);
  return Default;
}

// A class whose GetContentType calls GetExtention must override this too, or the two would call
// each other without end.
void TContentTypeProvider::GetExtention(TField* Field, std::string& Extension) {
  std::string type;
  GetContentType(Field, type);
  Extension = ContentTypeExtension(type);
}

void TContentTypeProvider::GetContentType(TField* Field, std::string& ContentType) {
  TContentOptions options;
  GetContentType(Field, options, ContentType);
}

void TSimpleContentTypeProvider::GetContentType(TField*, TContentOptions& Options,
                                                std::string& ContentType) {
  Options.clear();
  ContentType = contentType_;
}

std::string ReadBlobBytes(TField* Field) {
  auto* blob = dynamic_cast<TBlobField*>(Field);
  if (blob == nullptr || blob->IsNull()) return {};
  TMemoryStream stream;
  blob->SaveToStream(&stream);
  // Built with an explicit length, so zero bytes inside the value are kept.
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

bool IsGraphic(TBlobField* Field) {
  return ImageFormatDetectProc && !ImageFormatDetectProc(ReadBlobBytes(Field)).empty();
}

void TContentTypeByContentProvider::GetExtention(TField* Field, std::string& Extension) {
  Extension.clear();
  if (dynamic_cast<TBlobField*>(Field) == nullptr) return;
  // A memo is settled by its field type, before any bytes are read.
  if (Field->DataType() == ftMemo) {
    Extension = "TXT";
    return;
  }
  if (ImageFormatDetectProc) Extension = os::UpperCase1251(ImageFormatDetectProc(ReadBlobBytes(Field)));
}

void TContentTypeByContentProvider::GetContentType(TField* Field, TContentOptions& Options,
                                                   std::string& ContentType) {
  Options.clear();
  std::string extension;
  // A virtual call: in the stored-file provider it reads the record's column instead of the bytes.
  GetExtention(Field, extension);
  const std::string upper = os::UpperCase1251(extension);
  if (upper == "TXT")
    ContentType = kContentTypeText;
  else if (upper == "RTF")
    ContentType = kContentTypeRTF;
  else if (!upper.empty() && IsGraphicExtension(upper))
    ContentType = kContentTypeImage;
  else
    ContentType.clear();
}

// The bytes are not consulted: without a dataset or that column the extension stays empty.
void TFileDocumentContentTypeProvider::GetExtention(TField* Field, std::string& Extension) {
  Extension.clear();
  if (Field == nullptr || Field->DataSet() == nullptr) return;
  if (TField* ext = Field->DataSet()->FindField("Расширение")) Extension = ext->AsString();
}
