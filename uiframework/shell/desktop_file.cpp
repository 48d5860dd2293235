#include "uiframework/shell/desktop_file.h"

#include "core/streams/stream_routines.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

constexpr char kRootElement[] = "DeskTop";
constexpr char kContainerElement[] = "Container";
constexpr char kNotADesktop[] = "Файл не содержит описания рабочего стола.";

TObjectXMLClasses& Classes() {
  static TObjectXMLClasses classes = {TDesktopFactory::StaticClass()->name};
  return classes;
}

// The first element called Name below Node, depth first.
TXmlNode FindElement(TXmlNode Node, std::string_view Name, int depth = 0) {
  for (TXmlNode c = Node.FirstChild(); !c.IsNull() && depth < kMaxXmlDepth; c = c.NextSibling()) {
    if (!c.IsElement()) continue;
    if (c.Name() == Name) return c;
    if (TXmlNode found = FindElement(c, Name, depth + 1); !found.IsNull()) return found;
  }
  return TXmlNode();
}

}  // namespace

TDesktopFactory::TDesktopFactory(TComponent* Owner) : factory::tSComponent(Owner) {
  SetName(kDesktopFactoryName);
}

void TDesktopFactory::DefineProperties(TFiler* Filer) {
  factory::tSComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty("DockInfo", TStreamProc::Bind<&TDesktopFactory::ReadDockInfo>(this),
                              TStreamProc::Bind<&TDesktopFactory::WriteDockInfo>(this),
                              !dockInfo_.empty());
}

void TDesktopFactory::ReadDockInfo(TStream* Stream) { dockInfo_ = ReadToEnd(Stream); }

void TDesktopFactory::WriteDockInfo(TStream* Stream) { Print(Stream, dockInfo_); }

KALO_PUBLISHED(TDesktopFactory) {
  using F = TDesktopFactory;
  p.Property("Width", &F::Width, &F::SetWidth).Default(0);
  p.Property("Height", &F::Height, &F::SetHeight).Default(0);
  p.Property("Caption", &F::Caption, &F::SetCaption);
  p.Property("FocusedWindowName", &F::FocusedWindowName, &F::SetFocusedWindowName);
}

void RegisterDesktopWindowFactory(TClass Class) {
  RegisterClass(Class);
  Classes().insert(Class->name);
}

void AllowInDesktopFiles(const TObjectXMLClasses& Names) {
  Classes().insert(Names.begin(), Names.end());
}

const TObjectXMLClasses& DesktopFileClasses() {
  RegisterClass(TDesktopFactory::StaticClass());
  return Classes();
}

std::string DesktopFactoryToBinary(TComponent* Factory) {
  TMemoryStream stream;
  WriteComponentToStream(&stream, Factory);
  return std::string(stream.Memory(), static_cast<size_t>(stream.Size()));
}

TDesktopFactory* DesktopFactoryFromBinary(TStream& Stream) {
  Owned<TComponent> read(ReadAllowedComponent(Stream, DesktopFileClasses()));
  auto* factory = dynamic_cast<TDesktopFactory*>(read.get());
  if (factory == nullptr) throw EObjectXML(kNotADesktop);
  read.release();
  return factory;
}

std::string DesktopBinaryToFile(TStream& Binary) {
  std::unique_ptr<TXmlDocument> doc = CreateDocument("", "utf-8", kRootElement);
  TXmlNode container = CreateNode(doc->DocumentElement(), kContainerElement);
  ObjectBinaryToXML(Binary, container);
  Indent(doc->DocumentElement(), 2);
  return SaveWithCrLf(*doc);
}

std::string DesktopFileToBinary(const std::string& FileBytes) {
  std::unique_ptr<TXmlDocument> doc = TXmlDocument::Parse(FileBytes);
  TXmlNode container = FindElement(doc->DocumentElement(), kContainerElement);
  if (container.IsNull()) throw EObjectXML(kNotADesktop);
  return ObjectXMLToBinary(container, DesktopFileClasses());
}

void WriteDesktopFile(const std::string& Path, const std::string& Bytes) {
  const int err = os::ReplaceFile(*os::CurrentFileSystem(), Path, Bytes.data(), Bytes.size());
  if (err != 0)
    throw EFCreateError("Не удалось сохранить рабочий стол в файл " + Path + ": " +
                        os::ErrorText(err));
}
