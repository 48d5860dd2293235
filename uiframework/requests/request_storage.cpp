/*
 * Stores requests as XML or as resources, and loads them back. Saving turns the request into a
 * tree of factory components and streams that; loading checks the class names, reads the
 * components and recovers a request from the factory. The XML form wraps the same binary component
 * stream that a resource holds directly. FitLoadedRequest then adapts a loaded request to the one
 * it replaces or joins.
 */
#include "uiframework/requests/request_storage.h"

#include <cerrno>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "core/sys/res_format.h"
#include "core/sys/resource_file.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/factory.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/object_xml.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_factories.h"

namespace {

constexpr char kRequestElement[] = "Request";
constexpr char kContainerElement[] = "Container";

std::string BytesOf(TMemoryStream& s) {
  return s.Size() == 0 ? std::string() : std::string(s.Memory(), static_cast<size_t>(s.Size()));
}

Owned<TMemoryStream> StreamOf(std::string_view bytes) {
  auto s = MakeOwned<TMemoryStream>();
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Back to the start, or the reader would begin behind the last byte written.
  s->SetPosition(0);
  return s;
}

// A root stays as it is; a limit set becomes the root of the same body
// (owned by `made`); another node raises with `message`.
TObject* AsRoot(TObject* request, Owned<TObject>& made, const char* message) {
  // The result belongs to the caller's request or to `made`, so `made` has to outlive its use. A
  // null request fails both casts and raises with the name "nil".
  if (dynamic_cast<tRootReq*>(request) != nullptr) return request;
  if (dynamic_cast<tReqLimit*>(request) != nullptr) {
    made.reset(ReqLimitToRootReq(request));
    return made.get();
  }
  const std::string name = request != nullptr ? request->ClassName() : "nil";
  throw ELog(EError(Format(message, name.c_str())), 1);
}

bool Allowed(const std::string& cls) {
  for (const std::string& name : kRequestTextClasses) {
    if (SameText(name, cls)) return true;
  }
  return false;
}

// Walks the siblings in the loop and the children by recursion; a null first child ends a branch.
// An element without a class attribute passes, but its children are still checked.
void CheckClasses(TXmlNode node) {
  for (; !node.IsNull(); node = node.NextSibling()) {
    if (!node.IsElement()) continue;
    if (node.HasAttribute("class") && !Allowed(node.Attribute("class"))) {
      throw ELog(EError(Format(_SNotAllowedInRequest, node.Attribute("class").c_str())), 1);
    }
    CheckClasses(node.FirstChild());
  }
}

// Refuses a component stream that would create a class outside the
// request classes, before any object of it is made.
void CheckStreamClasses(const std::string& bytes) {
  // The bytes are converted to XML only to read the class names; the document is dropped
  // afterwards.
  auto doc = CreateDocument("", "utf-8", kContainerElement);
  ObjectBinaryToXML(bytes, doc->DocumentElement());
  CheckClasses(doc->DocumentElement());
}

TRequestFactory* ReadRequestFactory(const std::string& bytes,
                                    const std::vector<TComponent*>& components) {
  RegisterRequestFactoryClasses();
  CheckStreamClasses(bytes);
  Owned<TMemoryStream> s = StreamOf(bytes);
  Owned<TComponent> read(LoadComponentFromStream(nullptr, s.get(), "", components));
  auto* factory = As<TRequestFactory>(read.get());
  // Raised while `read` still owns the component, so a tree of another class is freed; ownership
  // passes to the caller only after the cast has succeeded.
  if (factory == nullptr) throw EInvalidCast();
  read.release();
  return factory;
}

}  // namespace

void SaveRequestFactoryToXML(TComponent* Factory, TStream& Stream) {
  TMemoryStream binary;
  WriteComponentToStream(&binary, Factory);
  auto doc = CreateDocument("", "utf-8", kRequestElement);
  // The loader looks for this element directly below the document element, so both names and their
  // nesting must stay in step with LoadRequestFromXMLStream.
  TXmlNode container = CreateNode(doc->DocumentElement(), kContainerElement);
  ObjectBinaryToXML(BytesOf(binary), container);
  Indent(doc->DocumentElement(), 2);
  std::string bytes = doc->Save();
  Stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void SaveRequestToXML(TObject* Request, TStream& Stream) {
  Owned<TObject> made;
  TObject* root = AsRoot(Request, made, _SBadRequestKind);
  RegisterRequestFactoryClasses();
  Owned<TComponent> tree(factory::CreateFactoryByObject(root, nullptr, ""));
  SaveRequestFactoryToXML(tree.get(), Stream);
}

void SaveRequestToXML(TObject* Request, const std::string& FileName) {
  TMemoryStream s;
  SaveRequestToXML(Request, s);
  // The whole text is built in memory first, so a request that cannot be saved raises before the
  // file is touched.
  std::string bytes = BytesOf(s);
  if (int err = os::ReplaceFile(*os::CurrentFileSystem(), FileName, bytes.data(), bytes.size())) {
    throw EOSError(FileName, err);
  }
}

tRootReq* LoadRequestFromXMLStream(TCustomConnection* Connection, TStream& Stream) {
  // Takes everything from the current position to the end, so nothing else can follow the request
  // in the stream.
  std::string bytes(static_cast<size_t>(Stream.Size() - Stream.Position()), '\0');
  if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  auto doc = TXmlDocument::Parse(bytes);
  TXmlNode container = doc->DocumentElement().ChildElement(kContainerElement);
  if (container.IsNull()) throw ELog(EError(_SBadRequestFile), 1);
  RegisterRequestFactoryClasses();
  // The class list is applied here to the XML and once more in ReadRequestFactory to the binary
  // made from it.
  std::string binary = ObjectXMLToBinary(container, kRequestTextClasses);
  Owned<TRequestFactory> factory(ReadRequestFactory(binary, {}));
  return SafeRecoverRequest(Connection, factory.get(), true);
}

tRootReq* SafeRecoverRequest(TCustomConnection* Connection, TRequestFactory* Factory, bool Log) {
  Owned<tRootReq> request(RecoverRequest(Factory, Connection, false));
  // Read after RecoverRequest, which runs on this factory. An empty list hands the request over as
  // it is; otherwise the lines are logged on demand, and a request left without a table is
  // dropped, so the caller must expect null.
  const std::vector<std::string>& list = Factory->MismatchList();
  if (list.empty()) return request.release();
  if (Log) {
    std::string text = _SRequestLoadErrors;
    for (const std::string& line : list) text += "\r\n" + line;
    LogMessage(text);
  }
  if (request != nullptr && request->GetTable() == nullptr) request.reset();
  return request.release();
}

void GetDefaultName(std::string& FileName, std::string& Title, TObject* Request) {
  TObject* table = GetReqProperty(Request).Table;
  tASubd* db = mdbapi::GetOwnDataBase(table);
  std::string folder = mdbapi::GetDBPath(db);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // With folder "/data" and database name "ab" this gives "/data/ab.WRQ"; an empty folder gets no
  // slash and leaves "ab.WRQ". Both results are cut to 255 bytes, not characters.
  FileName = (folder + mdbapi::GetName(db) + ".WRQ").substr(0, 255);
  Title = ("Запрос (" + mdbapi::GetLongName(table) + ")").substr(0, 255);
}

void SaveComponentToResFile(TComponent* Component, const std::string& FileName,
                            const std::string& ResName) {
  TResourceFile file;
  os::FileStat stat;
  int err = os::CurrentFileSystem()->Stat(FileName, &stat);
  if (err == 0) {
    // An existing file is loaded first so that its other resources survive the save. A missing
    // file starts an empty one; another error raises, as going on would overwrite contents that
    // could not be read.
    file.LoadFromFile(FileName);
  } else if (err != ENOENT) {
    throw EOSError(FileName, err);
  }
  const TResId type = TResId::Number(kResTypeRcData), name = TResId::Named(ResName);
  // An entry of that name is reused whatever its language; only a new one gets language 0.
  TResourceEntry* entry = file.FindEntry(type, name, kResAnyLanguage);
  if (entry == nullptr) entry = file.AddEntry(type, name, 0);
  TMemoryStream s;
  WriteComponentToStream(&s, Component);
  entry->Data() = BytesOf(s);
  file.SaveToFile(FileName);
}

TComponent* LoadComponentFromResFile(TComponent* Owner, const std::string& FileName,
                                     const std::string& ResName,
                                     const std::vector<TComponent*>& Components) {
  TResourceFile file;
  file.LoadFromFile(FileName);
  TResourceEntry* entry =
      file.FindEntry(TResId::Number(kResTypeRcData), TResId::Named(ResName), kResAnyLanguage);
  if (entry == nullptr) {
    throw ELog(EError(Format(_SResourceNotFound, ResName.c_str(), FileName.c_str())), 1);
  }
  RegisterRequestFactoryClasses();
  // Must come before the load, which creates the objects that the stream names.
  CheckStreamClasses(entry->Data());
  Owned<TMemoryStream> s = StreamOf(entry->Data());
  Owned<TComponent> read(LoadComponentFromStream(nullptr, s.get(), "", Components));
  // Inserted while `read` still owns the component, so a failing insert frees it. With an owner
  // the component belongs to it afterwards, without one to the caller.
  if (Owner != nullptr) Owner->InsertComponent(read.get());
  return read.release();
}

void SaveObjectToResFile(TObject* Object, const std::string& FileName, const std::string& ResName) {
  RegisterRequestFactoryClasses();
  Owned<TComponent> tree(factory::CreateFactoryByObject(Object, nullptr, ""));
  SaveComponentToResFile(tree.get(), FileName, ResName);
}

tRootReq* LoadRequestFromResFile(TCustomConnection* Connection, const std::string& FileName,
                                 const std::string& ResName,
                                 const std::vector<TComponent*>& Components) {
  Owned<TComponent> read(LoadComponentFromResFile(nullptr, FileName, ResName, Components));
  auto* factory = As<TRequestFactory>(read.get());
  if (factory == nullptr) throw EInvalidCast();
  // Unlike SafeRecoverRequest, this neither logs the mismatches nor drops a request without a
  // table. The factory is freed on return.
  return RecoverRequest(factory, Connection, false);
}

void PutRequest(TObject* Request, const std::string& FileName, const std::string& ResName) {
  Owned<TObject> made;
  SaveObjectToResFile(AsRoot(Request, made, _SBadRequestKind), FileName, ResName);
}

// Takes ownership of Loaded at once, so each raise before the release frees it. Existing is only
// read: attaching works on a copy. Without an existing request, or with nothing loaded, Loaded
// comes back unchanged.
TObject* FitLoadedRequest(TObject* Existing, tRootReq* Loaded, bool Attach, bool LoadedOperation) {
  Owned<tRootReq> loaded(Loaded);
  if (Existing == nullptr || loaded == nullptr) return loaded.release();
  tReqProperty existing = GetReqProperty(Existing);
  if (auto* root = dynamic_cast<tRootReq*>(Existing)) loaded->SetFieldInfo(root->FieldInfo());
  if (loaded->Invalid()) MessageBox(os::AnsiToOem(_SRequestPartlyOpened), kMbKindError | kMbOk);
  ValidateRequest(loaded.get());
  ReSetRequest(loaded.get());
  // Tables are compared by pointer. A failed transfer is no error: the request is validated again
  // against its new state, the user is told, and the work goes on.
  if (existing.Table != loaded->GetTable() && !TransferToTable(loaded.get(), existing.Table)) {
    ValidateRequest(loaded.get());
    MessageBox(os::AnsiToOem(_SRequestNotFullyUsable), kMbKindError | kMbOk);
  }
  if (Attach) {
    const ReqLogicOp op = LoadedOperation ? GetReqProperty(loaded.get()).LogicOp : existing.LogicOp;
    TObject* copy = CopyReq(Existing);
    // Released before the call because AttachRequest frees both requests on failure; keeping
    // ownership here would free the loaded one twice.
    TObject* attached = loaded.release();
    AttachRequest(attached, copy, op);  // frees both on failure
    ReSetRequest(copy);
    return copy;
  }
  if (dynamic_cast<tRootReq*>(Existing) != nullptr) return loaded.release();
  if (dynamic_cast<tReqLimit*>(Existing) != nullptr) {
    // The loaded root stays owned here and is freed on return; the caller gets the limit set made
    // from it, under the parent of the existing one.
    return RootReqToReqLimit(loaded.get(), existing.Parent);
  }
  throw ELog(EError(Format(_SBadLoadTarget, Existing->ClassName().c_str())), 1);
}

TObject* LoadRequest(TCustomConnection* Connection, TObject* Existing, bool Attach,
                     const std::string& FileName, const std::string& ResName,
                     const std::vector<TComponent*>& Components) {
  // The false makes an attached request join with the logical operation of Existing, not with its
  // own.
  return FitLoadedRequest(Existing, LoadRequestFromResFile(Connection, FileName, ResName, Components),
                          Attach, false);
}
