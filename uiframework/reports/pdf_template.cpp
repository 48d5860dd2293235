#include "uiframework/reports/pdf_template.h"

#include <mutex>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/xml_dom.h"

std::function<TXfdfMergeProc()> LoadFormFillingLibrary;

namespace {

std::mutex gLoadLock;
bool gLoaded = false;
TXfdfMergeProc gMerge;

std::string XmlEscaped(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The line with its value escaped: the text from the first "<value>" to
// the last "</value>" of the line (a report prints one field a line), so
// that a value holding "</value>" or "</field>" cannot end it and add a
// field of its own.
std::string WithEscapedValues(const std::string& Line) {
  static const std::string open = "<value>", close = "</value>";
  const size_t start = Line.find(open);
  const size_t end = start != std::string::npos ? Line.rfind(close) : std::string::npos;
  if (end == std::string::npos || end < start + open.size()) return Line;
  const size_t from = start + open.size();
  return Line.substr(0, from) + XmlEscaped(Line.substr(from, end - from)) + Line.substr(end);
}

}  // namespace

void InitiTextInterface() {
  std::lock_guard<std::mutex> lock(gLoadLock);
  if (gLoaded) return;
  gLoaded = true;
  if (LoadFormFillingLibrary) gMerge = LoadFormFillingLibrary();
  if (!gMerge) throw EError(_SITextInitError);
}

void DestroyiTextToolsInterface() {
  std::lock_guard<std::mutex> lock(gLoadLock);
  gLoaded = false;
  gMerge = nullptr;
}

int xfdf_merge(const std::string& Template, const std::string& Result, const std::string& Xfdf,
               bool Flag) {
  InitiTextInterface();
  if (!gMerge) return 0;
  return gMerge(os::Cp1251ToUtf8(Template), os::Cp1251ToUtf8(Result), os::Cp1251ToUtf8(Xfdf), Flag);
}

std::string XfdfDocument(const std::string& DataBytes, const std::string& Template) {
  std::string doc =
      "<?xml version='1.0' encoding='utf-8'?>\r\n"
      "<xfdf xmlns='http://ns.adobe.com/xfdf/' xml:space='preserve'>\r\n<fields>\r\n";
  for (size_t at = 0; at < DataBytes.size();) {
    size_t end = DataBytes.find('\n', at);
    if (end == std::string::npos) end = DataBytes.size();
    std::string line = DataBytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    doc += os::Cp1251ToUtf8(WithEscapedValues(os::OemToAnsi(line))) + "\r\n";
  }
  doc += "</fields>\r\n<f href='" + os::Cp1251ToUtf8(XmlEscaped(Template)) + "'/>\r\n</xfdf>\r\n";
  try {
    TXmlDocument::Parse(doc);
  } catch (const Exception& e) {
    throw EError(Format(_SXfdfNotWellFormed, e.Message().c_str()));
  }
  return doc;
}

void CreatePDFByTemplate(const std::string& DataFile, const std::string& Template,
                         const std::string& Result, bool Flag) {
  const std::string xfdf = GetTempFileName(std::string(), "xfd");
  if (SFileExistsE(Result)) DeleteFileE(Result);
  try {
    std::string data;
    {
      TFileStream in(DataFile, fmOpenRead | fmShareDenyWrite);
      data.resize(static_cast<size_t>(in.GetSize()));
      if (!data.empty()) in.ReadBuffer(data.data(), static_cast<int32_t>(data.size()));
    }
    const std::string doc = XfdfDocument(data, Template);
    {
      TFileStream out(xfdf, fmCreate);
      out.WriteBuffer(doc.data(), static_cast<int32_t>(doc.size()));
      out.Close();
    }
    xfdf_merge(Template, Result, xfdf, Flag);
  } catch (...) {
    SDeleteFile(xfdf);
    throw;
  }
  SDeleteFile(xfdf);
}
