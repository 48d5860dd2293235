/*
 * Converts a report to the XML text of a report file and back. Saving wraps the report in a
 * factory, writes that as a binary component stream, turns the stream into XML below the container
 * element and hands the text to a stream or a file. Loading runs the same steps backwards, with a
 * fixed class list deciding what may be created. The loader object connects this to report
 * identifiers: its event handler is installed from construction to destruction and passes file
 * identifiers to the same loading path.
 */
#include "dbui/reportsupp/report_file.h"

#include <filesystem>

#include "core/bus/bus.h"
#include "core/streams/stream_routines.h"
#include "dbui/reportsupp/report_factory.h"
#include "dbui/reportsupp/report_id.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

constexpr char kRootElement[] = "Report";
constexpr char kContainerElement[] = "Container";

// The report of a report file's bytes; LoadError is the text raised when
// the bytes hold no report factory.
TfrxReport* LoadReport(const std::string& Bytes, TCustomConnection* Connection,
                       const std::string& LoadError) {
  std::unique_ptr<TXmlDocument> doc;
  try {
    doc = TXmlDocument::Parse(Bytes);
  } catch (EDOMParseError&) {
    // A parse failure is turned into the caller's text, so broken XML and a missing container
    // reach the user as the same kind of error.
    throw ELoadReportError(LoadError);
  }
  TXmlNode container;
  for (TXmlNode c = doc->DocumentElement().FirstChild(); !c.IsNull(); c = c.NextSibling()) {
    // Indented files have blank text nodes between elements; the IsElement test passes over them.
    if (c.IsElement() && c.Name() == kContainerElement) {
      container = c;
      break;
    }
  }
  if (container.IsNull()) throw ELoadReportError(LoadError);
  const std::string binary = ObjectXMLToBinary(container, ReportFactoryClasses());
  TMemoryStream stream;
  Print(&stream, binary);
  // Print leaves the position behind the last byte written, so the reader would find nothing
  // without this rewind.
  stream.SetPosition(0);
  // The factory is freed on return and on the throw below, so the report has to be taken out of it
  // by ExtractReport first.
  Owned<TComponent> read(ReadAllowedComponent(stream, ReportFactoryClasses()));
  auto* factory = As<tReportFactory>(read.get());
  if (factory == nullptr) throw ELoadReportError(LoadError);
  return ExtractReport(factory, Connection);
}

// A location names its folders: a ".." part would lead out of them.
void CheckLocation(const std::string& Location) {
  // Whole path parts are compared: "a/../b.frm" is refused, while "a..b.frm" is an ordinary name
  // and passes.
  for (const auto& part : std::filesystem::path(Location))
    if (part == "..") throw ELog(EError(Format(_SBadReportLocation, Location.c_str())), 1);
}

}  // namespace

std::string ReportFileBytes(TfrxReport* Report) {
  TMemoryStream binary;
  {
    // The inner block frees the factory as soon as it is written, before the XML is built.
    Owned<tReportFactory> factory(CreateReportFactory(Report));
    WriteComponentToStream(&binary, factory.get());
  }
  binary.SetPosition(0);
  std::unique_ptr<TXmlDocument> doc = CreateDocument("", "utf-8", kRootElement);
  TXmlNode container = CreateNode(doc->DocumentElement(), kContainerElement);
  ObjectBinaryToXML(binary, container);
  Indent(doc->DocumentElement(), 2);
  return SaveWithCrLf(*doc);
}

void SaveReportToStream(TfrxReport* Report, TStream* Stream) {
  if (Stream == nullptr) throw ESaveReportError(_SNoSaveStream);
  Print(Stream, ReportFileBytes(Report));
}

void SaveReportToFile(TfrxReport* Report, const std::string& FileName) {
  if (FileName.empty()) throw ESaveReportError(_SNoSaveFile);
  // The bytes are complete before the file is touched, so a report that fails to serialize leaves
  // the old file as it was.
  const std::string bytes = ReportFileBytes(Report);
  const int err = os::ReplaceFile(*os::CurrentFileSystem(), FileName, bytes.data(), bytes.size());
  if (err != 0)
    throw EFCreateError(Format(_SSaveFileFailed, FileName.c_str(), os::ErrorText(err).c_str()));
}

TfrxReport* LoadReportFromStream(TStream* Stream, TCustomConnection* Connection) {
  const std::string name = Stream != nullptr ? Stream->ClassName() : std::string("nil");
  const std::string bytes = Stream != nullptr ? ReadToEnd(Stream) : std::string();
  return LoadReport(bytes, Connection, Format(_SLoadFromStreamFailed, name.c_str()));
}

tFileReportLoader::tFileReportLoader(TCustomConnection* Connection) : connection_(Connection) {
  InstallAppEventHandler(kEvCreateReportById,
                         TComEventHandler::Bind<&tFileReportLoader::hnd_CreateReportById>(this));
}

tFileReportLoader::~tFileReportLoader() {
  RemoveAppEventHandler(kEvCreateReportById,
                        TComEventHandler::Bind<&tFileReportLoader::hnd_CreateReportById>(this));
}

TfrxReport* tFileReportLoader::LoadReportFromFile(const std::string& FileName) {
  std::string bytes;
  if (const int err = os::ReadWholeFile(*os::CurrentFileSystem(), FileName, &bytes); err != 0)
    throw EFOpenError(Format("Не удалось открыть файл %s: %s", FileName.c_str(),
                             os::ErrorText(err).c_str()));
  return LoadReport(bytes, connection_, Format(_SLoadFromFileFailed, FileName.c_str()));
}

void tFileReportLoader::hnd_CreateReportById(TComEvent& Event) {
  auto* data = static_cast<tEvent_CreateReportById*>(Event.Data);
  const tReportId id = ParseReportId(data->Id);
  // Other kinds return with Handled unset, which leaves the event to their own handlers.
  if (!SameText(id.Kind, kReportKindFile)) return;
  CheckLocation(id.Location);
  data->Report = LoadReportFromFile(id.Location);
  Event.Handled = true;
}
