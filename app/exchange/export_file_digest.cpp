#include "app/exchange/export_file_digest.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <memory>

#include "app/exchange/dom_text.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/md5_digest.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/md5.h"

namespace {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ParserFree {
  void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// The first element named "ds:DigestValue" in document order.
xmlNode* FindDigestElement(xmlDoc* doc) {
  xmlNode* node = doc->children;
  while (node != nullptr) {
    if (node->type == XML_ELEMENT_NODE && node->ns != nullptr && node->ns->prefix != nullptr &&
        xmlStrEqual(node->name, BAD_CAST "DigestValue") &&
        xmlStrEqual(node->ns->prefix, BAD_CAST "ds"))
      return node;
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node->next == nullptr) node = node->parent;
    if (node != nullptr) node = node->next;
  }
  return nullptr;
}

// Takes the DOM text as it is written and feeds the MD5 with its characters
// above code 32 as UTF-16LE code units, a block of them at a time. libxml2
// hands out well-formed UTF-8 only, a byte of 32 or lower is always a whole
// character there, and a run of the text ends between characters.
class TStrippedUtf16LeDigest : public TDomTextSink {
 public:
  TStrippedUtf16LeDigest() { MD5Init(md5_); }

  std::string Finish() {
    Flush();
    MD5Update(md5_, units_, static_cast<size_t>(out_ - units_));
    MD5Final(md5_);
    return MD5DigestToString(md5_.digest);
  }

 private:
  void Take(const char* Text, size_t Size) override {
    const auto* p = reinterpret_cast<const unsigned char*>(Text);
    const auto* end = p + Size;
    while (p < end) {
      uint32_t c = *p++;
      if (c < 0x80) {
        if (c > 0x20) Unit(c);
        continue;
      }
      if (c >= 0xC0) {
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        c &= 0x3F >> more;
        for (int i = 0; i < more && p < end; ++i) c = (c << 6) | (*p++ & 0x3F);
      }
      if (c >= 0x10000) {
        c -= 0x10000;
        Unit(0xD800 | (c >> 10));
        Unit(0xDC00 | (c & 0x3FF));
      } else {
        Unit(c);
      }
    }
  }

  void Unit(uint32_t unit) {
    if (out_ == units_ + sizeof units_) {
      MD5Update(md5_, units_, sizeof units_);
      out_ = units_;
    }
    *out_++ = static_cast<unsigned char>(unit & 0xFF);
    *out_++ = static_cast<unsigned char>(unit >> 8);
  }

  MD5Context md5_;
  // A whole number of MD5 blocks, so that they are hashed in place.
  unsigned char units_[4096];
  unsigned char* out_ = units_;
};

std::string DigestOf(const xmlDoc* doc) {
  TStrippedUtf16LeDigest digest;
  WriteDomText(doc, digest);
  return digest.Finish();
}

// Where libxml2 writes the saved document: straight into the string, which
// was sized for it beforehand. A failure of memory ends the save.
struct TSaveTarget {
  std::string* text;
  bool outOfMemory = false;
};

int AppendSaved(void* context, const char* buffer, int len) {
  auto* target = static_cast<TSaveTarget*>(context);
  try {
    target->text->append(buffer, static_cast<size_t>(len));
    return len;
  } catch (const std::bad_alloc&) {
    target->outOfMemory = true;
    return -1;
  }
}

void Save(xmlDoc* doc, size_t sizeHint, std::string* out) {
  out->clear();
  out->reserve(sizeHint + 64);
  // A file without a declaration was UTF-8 (or marked by its byte order) and
  // stays without one.
  const bool declared = doc->standalone != -1;
  const char* encoding =
      declared && doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
  TSaveTarget target{out};
  xmlSaveCtxt* save =
      xmlSaveToIO(AppendSaved, nullptr, &target, encoding, declared ? 0 : XML_SAVE_NO_DECL);
  if (save == nullptr) throw EError(Format("кодировка %s не поддерживается", encoding));
  const long written = xmlSaveDoc(save, doc);
  const int flushed = xmlSaveClose(save);
  if (target.outOfMemory) throw std::bad_alloc();
  if (written < 0 || flushed < 0) throw EError("документ не удалось записать в кодировке файла");
}

void LogDigestFailure(const std::string& fileName, const std::string& reason) {
  LogMessage(
      Format("Контрольная сумма не записана в файл %s: %s", fileName.c_str(), reason.c_str()));
}

}  // namespace

int DigestExportDocument(std::string_view Bytes, std::string* Saved, std::string* Error) {
  if (Bytes.size() > static_cast<size_t>(INT_MAX)) {
    *Error = "файл слишком велик";
    return kExportDigestUnreadable;
  }
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
  if (!parser) throw std::bad_alloc();
  // Blanks stay (they are text of the document); nothing is fetched, no DTD
  // is loaded and entities stay references, so a file cannot reach outside
  // or grow without bound.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(
      parser.get(), Bytes.data(), static_cast<int>(Bytes.size()), nullptr, nullptr, options));
  if (!doc || !parser->wellFormed) {
    const xmlError& e = parser->lastError;
    std::string message;
    if (e.message == nullptr || !os::TryUtf8ToCp1251(e.message, &message))
      message = "документ не разобран";
    *Error = Format("строка %d: %s", e.line, message.c_str());
    while (!Error->empty() && Error->back() == '\n') Error->pop_back();
    return kExportDigestUnreadable;
  }
  xmlNode* element = FindDigestElement(doc.get());
  if (element == nullptr) {
    *Error = "нет элемента ds:DigestValue";
    return kExportDigestNoElement;
  }
  xmlNodeSetContent(element, nullptr);
  const std::string digest = DigestOf(doc.get());
  xmlNodeSetContent(element, BAD_CAST digest.c_str());
  Save(doc.get(), Bytes.size(), Saved);
  return kExportDigestWritten;
}

int UpdateExportFileDigest(const std::string& FileName) {
  try {
    os::FileSystem& fs = *os::CurrentFileSystem();
    // Kept between calls: an export's run of notifications reuses the two
    // buffers instead of asking the heap for them file by file.
    thread_local std::string bytes, saved;
    if (int err = os::ReadWholeFile(fs, FileName, &bytes); err != 0) {
      LogDigestFailure(FileName, os::ErrorText(err));
      return kExportDigestUnreadable;
    }
    std::string error;
    const int result = DigestExportDocument(bytes, &saved, &error);
    if (result != kExportDigestWritten) {
      LogDigestFailure(FileName, error);
      return result;
    }
    if (int err = os::ReplaceFile(fs, FileName, saved.data(), saved.size()); err != 0) {
      LogDigestFailure(FileName, os::ErrorText(err));
      return kExportDigestNotSaved;
    }
    return kExportDigestWritten;
  } catch (const std::exception& e) {
    LogDigestFailure(FileName, e.what());
    return kExportDigestFailed;
  }
}
