/*
 * Turns component streams into live component trees and resolves the references that lead out of
 * them. The load functions obtain a stream, wrap it in a TComponentReader and call ReadComponent,
 * which brackets the read with BeginReading and EndReading. Those two maintain the thread-local
 * state: the current reading context, the suspended ones and the root being fixed up.
 * CloneComponent sends a tree through the same reader from a memory stream it has just written.
 * GlobalNameSpace stays null on a thread until StartComponentLoader has run there.
 */
#include "descriptions/components/component_utils.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/bus/bus.h"
#include "core/refs/safe_ref.h"
#include "core/sys/guid_string.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

// One reading context: the reader that opened it, the readers active in it
// (the opener first) and the roots read by nested readers, announced when
// the opener ends.
struct TReadingContext {
  // The opener enters the reader list here, so BeginReading does not push it again. The destructor
  // matches BeginGlobalLoading, so deleting the context closes the global loading after a failed
  // read too.
  explicit TReadingContext(TComponentReader* reader) : opener(reader), readers{reader} {
    BeginGlobalLoading();
  }
  ~TReadingContext() { EndGlobalLoading(); }
  TComponentReader* opener;
  std::vector<TComponentReader*> readers;
  std::vector<std::pair<std::string, Owned<TSafeRef>>> roots;
};

thread_local TNameSpace* gGlobalNameSpace = nullptr;
thread_local int gLoaderStarts = 0;
// Null while this thread reads nothing. The context belongs to the reader that opened it, whose
// EndReading deletes it.
thread_local TReadingContext* gContext = nullptr;
// Contexts set aside by nested readers that open their own, used as a stack: BeginReading pushes,
// the end of the nested read pops.
thread_local std::vector<TReadingContext*> gSuspended;
// The root whose references the global fix-up resolves right now.
thread_local TComponent* gFixupRoot = nullptr;

void Announce(const std::string& name, TComponent* root) {
  TEvent_PrepareComponent data{name, root};
  SendEvent(GetAppEventList(), kEvPrepareComponent, &data);
}

// "External.<name>" references of the root being fixed up name components
// inside that root.
void hnd_ResolveReference(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ResolveReference*>(event.Data);
  // Outside the fix-up in EndReading gFixupRoot is null and the request is left to other handlers.
  // With RootName "External" and Name "Panel1.Edit1" the search is for Panel1.Edit1 below
  // gFixupRoot.
  if (gFixupRoot == nullptr || data->Instance == gFixupRoot ||
      AnsiCompareText(data->RootName, "External") != 0) {
    return;
  }
  if (TComponent* found = FindNestedComponent(gFixupRoot, data->Name)) {
    data->Result = found;
    event.Handled = true;
  }
}

// The walk starts at the component itself, so the root counts as owned by itself; a copy therefore
// treats references to its own root as internal.
bool OwnedBy(const TComponent* component, const TComponent* root) {
  for (const TComponent* c = component; c != nullptr; c = c->Owner()) {
    if (c == root) return true;
  }
  return false;
}

}  // namespace

// --- name spaces ---

void TNameSpace::Add(TComponent* component, const std::string& key) {
  if (component == nullptr) return;
  // The entries hold bare pointers, so every component entered needs this handler; without it a
  // lookup would touch a freed component.
  InstallEventHandler(component, kEvBeforeFree,
                      TComEventHandler::Bind<&TNameSpace::hnd_ComponentFree>(this));
  // Duplicates are accepted: one component may stand under several keys, and for equal keys the
  // later entry is tried first.
  entries_.push_back({key, component});
}

// These entries get an empty key, so each answers to the name its component has at the time of the
// lookup.
void TNameSpace::Add(const std::vector<TComponent*>& components) {
  for (TComponent* c : components) Add(c);
}

// With a component entered twice, the earlier entry goes and the later one stays. The free handler
// is left installed, since remaining entries still depend on it.
void TNameSpace::Delete(TComponent* component) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [component](const Entry& e) { return e.component == component; });
  if (it != entries_.end()) entries_.erase(it);
}

void TNameSpace::Delete(const std::vector<TComponent*>& components) {
  for (TComponent* c : components) Delete(c);
}

// Drops all entries of the component, where Delete drops one. The dying object is only compared by
// address.
void TNameSpace::hnd_ComponentFree(TComEvent& event) {
  auto* freed = static_cast<TObject*>(event.Data);
  std::erase_if(entries_, [freed](const Entry& e) { return e.component == freed; });
}

TComponent* TNameSpace::FindInstance(const std::string& name) {
  TEvent_NameSpace_FindInstance data{name, nullptr};
  SendEventEx(this, kEvNameSpaceFindInstance, &data,
              ProcToEventHandler(this, &TNameSpace::default_FindInstance));
  return data.Result;
}

void TNameSpace::default_FindInstance(void* self, TComEvent& event) {
  auto* space = static_cast<TNameSpace*>(self);
  auto* data = static_cast<TEvent_NameSpace_FindInstance*>(event.Data);
  // "Form1.Panel1.Edit1" splits into head "Form1" and tail "Panel1.Edit1". Without a dot the head
  // is the whole name and the tail is empty, which selects the entry's component itself.
  size_t dot = data->Name.find('.');
  std::string head = data->Name.substr(0, dot);
  std::string tail = dot == std::string::npos ? std::string() : data->Name.substr(dot + 1);
  // Testing before the decrement lets the unsigned index run from size - 1 down to 0 without
  // wrapping.
  for (size_t i = space->entries_.size(); i-- > 0;) {
    const Entry& e = space->entries_[i];
    std::string key = SameText(e.key, kExternal) ? std::string() : e.key;
    if (key.empty()) key = e.component->Name();
    TComponent* found = nullptr;
    // A matching key does not end the search: when the tail leads nowhere, found stays null and
    // the earlier entries get their turn.
    if (!SameText(head, key)) {
      found = FindNestedComponent(e.component, data->Name);
    } else {
      found = tail.empty() ? e.component : FindNestedComponent(e.component, tail);
    }
    if (found != nullptr) {
      data->Result = found;
      return;
    }
  }
}

TNameSpace* GlobalNameSpace() { return gGlobalNameSpace; }

void StartComponentLoader() {
  // Two starts bring the count to 2; the first stop takes it to 1 and changes nothing, the second
  // reaches 0 and tears down.
  if (gLoaderStarts++ > 0) return;
  gGlobalNameSpace = new TNameSpace;
  InstallAppEventHandler(kEvResolveReference, ProcToEventHandler(&hnd_ResolveReference));
}

void StopComponentLoader() {
  // A stop without a start returns before the decrement, so the count cannot go below zero.
  if (gLoaderStarts == 0 || --gLoaderStarts > 0) return;
  RemoveAppEventHandler(kEvResolveReference, ProcToEventHandler(&hnd_ResolveReference));
  FreeAndNil(gGlobalNameSpace);
}

// --- reader ---

TComponentReader::TComponentReader(TStream* stream)
    : nameSpace_(MakeOwned<TNameSpace>()), stream_(stream) {}

TComponentReader::~TComponentReader() = default;

TReader* TComponentReader::get_Reader() {
  // Callers may ask for the TReader before reading, as CloneComponent does to set a parent and add
  // a handler; ReadComponent then continues with that same object.
  if (!reader_) {
    reader_ = MakeOwned<TReader>(stream_, 4096);
    InstallEventHandler(
        reader_.get(), kEvReaderFindComponentInstance,
        TComEventHandler::Bind<&TComponentReader::hnd_Reader_FindComponentInstance>(this));
  }
  return reader_.get();
}

void TComponentReader::hnd_Reader_FindComponentInstance(TComEvent& event) {
  auto* data = static_cast<TEvent_Reader_FindComponentInstance*>(event.Data);
  std::string rest;
  // "External.Form1.Edit1" passes in any letter case and leaves "Form1.Edit1" in rest. Other names
  // stay unhandled here.
  if (!HasPrefix(data->Name, std::string(kExternal) + ".", rest)) return;
  TComponent* found = nullptr;
  if (gContext != nullptr) {
    auto& readers = gContext->readers;
    auto it = std::find(readers.begin(), readers.end(), this);
    // Starts at this reader and goes outwards. With readers {A, B, C} and B asking, i starts at 2,
    // so B and then A are searched and C is not. A reader missing from the list starts at 0 and
    // searches none.
    for (size_t i = it == readers.end() ? 0 : static_cast<size_t>(it - readers.begin()) + 1;
         found == nullptr && i-- > 0;) {
      found = readers[i]->NameSpace()->FindInstance(rest);
    }
  }
  // Readers of suspended contexts are not searched above, so for an isolated reader the global
  // name space is the only step beyond its own context.
  if (found == nullptr && gGlobalNameSpace != nullptr) found = gGlobalNameSpace->FindInstance(rest);
  if (found != nullptr) {
    data->Instance = found;
    event.Handled = true;
  }
}

TComponent* TComponentReader::ReadComponent(TComponent* instance, const std::string& layoutName) {
  BeginReading();
  TComponent* root = nullptr;
  try {
    root = get_Reader()->ReadRootComponent(instance);
  } catch (...) {
    // A null root skips fix-up and announcement but still takes the reader out and restores the
    // suspended context.
    EndReading(nullptr, std::string());
    throw;
  }
  // Stands outside the try block, so an exception from the fix-up or an announcement does not
  // cause a second EndReading.
  EndReading(root, layoutName);
  return root;
}

void TComponentReader::ReadContent(TComponent* owner, const std::string& layoutName) {
  if (owner == nullptr) {
    throw EComponentReader_InavlidContentsContainer("Не задан владелец загружаемых компонентов.");
  }
  TReader* r = get_Reader();
  // The calls follow the layout of the stream: signature, prefix, class, name, properties,
  // children. Each part has to be consumed for the next to be read correctly.
  r->ReadSignature();
  TFilerFlags flags;
  int position = 0;
  r->ReadPrefix(flags, position);
  r->ReadStr();  // the root's class
  r->ReadStr();  // and name
  while (!r->EndOfList()) {
    r->ReadStr();
    r->SkipValue();
  }
  r->ReadListEnd();
  // The context opens only after the header has been passed, so an error up to here needs no
  // EndReading.
  BeginReading();
  try {
    r->SetRoot(owner);
    r->SetOwner(owner);
    auto& readers = gContext->readers;
    auto self = std::find(readers.begin(), readers.end(), this);
    // The reader just before this one in the list: with {A, B} and B reading, it is A. The opener
    // stands first and has none.
    TComponentReader* enclosing =
        self == readers.begin() || self == readers.end() ? nullptr : *(self - 1);
    bool ownReferences = Isolated || enclosing == nullptr;
    // The reference lists end with the read, however it ends.
    struct References {
      TReader* reader;
      bool own;
      // The object lives in the try block, so this runs before EndReading on both paths: at the
      // end of the block, or during unwinding before the catch body.
      ~References() {
        if (own) {
          reader->EndReferences();
        } else {
          reader->SetMasterReader(nullptr);
        }
      }
    } references{r, ownReferences};
    if (ownReferences) {
      r->BeginReferences();
    } else {
      r->SetMasterReader(enclosing->get_Reader());
    }
    while (!r->EndOfList()) r->ReadComponent(nullptr);
    r->ReadListEnd();
    // A reader that joined leaves this to the enclosing one, because its references may name
    // components the outer stream has yet to deliver.
    if (ownReferences) r->FixupReferences();
  } catch (...) {
    EndReading(nullptr, std::string());
    throw;
  }
  // The owner takes the place of a root here, so the fix-up and the announcement concern the
  // existing object that received the children.
  EndReading(owner, layoutName);
}

void TComponentReader::BeginReading() {
  if (gContext != nullptr && !Isolated) {
    gContext->readers.push_back(this);
    return;
  }
  // Reached by an isolated reader, or by any reader when no context is open; the latter becomes an
  // opener even with Isolated false.
  if (gContext != nullptr) gSuspended.push_back(gContext);
  gContext = new TReadingContext(this);
}

void TComponentReader::EndReading(TComponent* root, const std::string& layoutName) {
  TReadingContext* ctx = gContext;
  if (ctx == nullptr) return;
  // Has to precede the readers.empty() test below, which tells the outermost reader from a nested
  // one.
  std::erase(ctx->readers, this);
  // The context this reader opened goes (and the one it suspended comes
  // back) however the rest ends.
  struct ContextEnd {
    TReadingContext* ctx;
    ~ContextEnd() {
      // Null for a reader that only joined; the context then stays current for its opener.
      if (ctx == nullptr) return;
      delete ctx;
      gContext = nullptr;
      if (!gSuspended.empty()) {
        gContext = gSuspended.back();
        gSuspended.pop_back();
      }
    }
  } end{ctx->opener == this ? ctx : nullptr};
  if (root != nullptr) {
    struct FixupRoot {
      // gFixupRoot is set just for GlobalFixupReferences and cleared even when that raises; a
      // stale root would let hnd_ResolveReference answer later requests.
      explicit FixupRoot(TComponent* root) { gFixupRoot = root; }
      ~FixupRoot() { gFixupRoot = nullptr; }
    };
    {
      FixupRoot fixing(root);
      GlobalFixupReferences();
    }
    // The outermost reader announces at once. A nested one stores its root, since references into
    // the outer tree may still be open.
    if (ctx->readers.empty()) {
      Announce(layoutName, root);
    } else if (std::none_of(ctx->roots.begin(), ctx->roots.end(), [&](const auto& r) {
                 // The same root under the same layout name is stored once; under two layout names
                 // it is stored, and later announced, twice.
                 return r.first == layoutName && r.second->get_Instance() == root;
               })) {
      // The root may be freed before the opener ends, hence the safe reference and the null test
      // in the announcement loop.
      ctx->roots.emplace_back(layoutName, Owned<TSafeRef>(new TSafeRef(root)));
    }
  }
  // Only the opener gets here with a context. If its own read failed, neither step runs and the
  // stored roots are dropped with the context.
  if (end.ctx != nullptr && root != nullptr) {
    NotifyGlobalLoading();
    for (auto& [name, ref] : ctx->roots) {
      if (auto* component = ref->InstanceAs<TComponent>()) Announce(name, component);
    }
  }
}

Owned<TComponentReader> CreateComponentReader(TStream* stream) {
  Owned<TComponentReader> reader = MakeOwned<TComponentReader>(stream);
  // Comes before any reading, so a handler can still fill the name space or change Isolated.
  SendEvent(GetAppEventList(), kEvComponentReaderCreated, reader.get());
  return reader;
}

// --- loading ---

TComponent* LoadComponentFromStream(TComponent* instance, TStream* stream,
                                    const std::string& layoutName,
                                    const std::vector<TComponent*>& extra) {
  Owned<TComponentReader> reader = CreateComponentReader(stream);
  // Makes the extra components reachable from the stream as "EXTERNAL.<component name>".
  reader->NameSpace()->Add(extra);
  return reader->ReadComponent(instance, layoutName);
}

namespace {

Owned<TStream> StreamOfBytes(const std::string& bytes) {
  Owned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position behind the last byte; the reader must start at the first.
  stream->SetPosition(0);
  return Owned<TStream>(stream.release());
}

void DefaultComponentStream(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  std::string bytes;
  if (FindAnyModuleResource(RT_RCDATA, data->LayoutId, &bytes)) {
    // Ownership passes into the event data, and GetComponentStream wraps the pointer again. If no
    // resource is found, Result stays null and becomes an exception there.
    data->Result = StreamOfBytes(bytes).release();
  }
}

}  // namespace

Owned<TStream> ModuleResourceStream(TModuleHandle module, const std::string& resourceName) {
  std::string bytes;
  if (!FindModuleResource(module, RT_RCDATA, resourceName, &bytes)) {
    throw EResNotFound(Format("Ресурс %s не найден", resourceName.c_str()));
  }
  return StreamOfBytes(bytes);
}

TComponent* LoadComponentFromResource(TComponent* instance, TModuleHandle module,
                                      const std::string& resourceName,
                                      const std::vector<TComponent*>& extra) {
  Owned<TStream> stream = ModuleResourceStream(module, resourceName);
  // The resource name also serves as the layout name in the announcement.
  return LoadComponentFromStream(instance, stream.get(), resourceName, extra);
}

Owned<TStream> GetComponentStream(const std::string& layoutId) {
  TEvent_GetComponentStream data{layoutId, nullptr};
  SendEventEx(GetAppEventList(), kEvGetComponentStream, &data,
              ProcToEventHandler(&DefaultComponentStream));
  if (data.Result == nullptr) {
    throw EGetComponentStream(
        Format("Не удалось построить поток для чтения компонента.\rИдентификатор: \"%s\".",
               layoutId.c_str()));
  }
  return Owned<TStream>(data.Result);
}

TComponent* LoadComponent(TComponent* instance, const std::string& layoutId,
                          const std::vector<TComponent*>& extra) {
  Owned<TStream> stream = GetComponentStream(layoutId);
  return LoadComponentFromStream(instance, stream.get(), layoutId, extra);
}

// Consumes the head of the stream, so a caller that goes on to load from it has to reposition it
// first.
TClass GetPersistentClass(TStream* stream) {
  if (stream == nullptr) return nullptr;
  TReader reader(stream, 1024);
  reader.ReadSignature();
  TFilerFlags flags;
  int position = 0;
  reader.ReadPrefix(flags, position);
  return FindClass(reader.ReadStr());
}

TClass GetComponentClassByName(const std::string& name) {
  TClass cls = GetClass(name);
  if (cls == nullptr)
    throw EUnregisteredClass(Format("Класс \"%s\" не зарегистрирован.", name.c_str()));
  // Registration alone is not enough, as persistent classes that are not components can be
  // registered too.
  if (!cls->InheritsFrom(TComponent::StaticClass())) {
    throw ENonComponentClass(Format("Класс \"%s\" не является компонентом.", name.c_str()));
  }
  return cls;
}

// --- lookup by name ---

TComponent* TryFindComponentByName(TComponent* owner, const std::string& name, bool recursive) {
  if (owner == nullptr) return nullptr;
  // Direct children take precedence: a component X owned by the owner itself wins over an X deeper
  // inside an earlier child.
  if (TComponent* found = owner->FindComponent(name)) return found;
  if (!recursive) return nullptr;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    if (TComponent* found = TryFindComponentByName(owner->Components(i), name, true)) return found;
  }
  return nullptr;
}

bool TryFindComponentByName(TComponent* owner, const std::string& name, bool recursive,
                            TComponent*& found) {
  found = TryFindComponentByName(owner, name, recursive);
  return found != nullptr;
}

bool IsComponentFoundByName(TComponent* owner, const std::string& name, bool recursive) {
  return TryFindComponentByName(owner, name, recursive) != nullptr;
}

TComponent* FindComponentByName(TComponent* owner, const std::string& name, bool recursive) {
  if (TComponent* found = TryFindComponentByName(owner, name, recursive)) return found;
  std::string msg = Format("Компонент с именем \"%s\" не найден.", name.c_str());
  // Without an owner the message leaves out the place searched, as there is no name to read.
  if (owner != nullptr) {
    msg += Format(" Поиск производился в компоненте с именем \"%s\".", owner->Name().c_str());
  }
  throw EFindComponentByName_NotFound(msg);
}

void ValidateComponentRef(const TComponent* component, const std::string& id) {
  if (component != nullptr) return;
  std::string msg = "Ссылка на компонент не установлена.";
  if (!id.empty()) msg += Format(" Id: %s.", id.c_str());
  throw EInvalidComponentReference(msg);
}

void ValidateComponentRefs(const std::vector<const TComponent*>& components) {
  // Stops at the first null and reports its zero-based index; an empty list passes.
  for (size_t i = 0; i < components.size(); ++i) {
    if (components[i] == nullptr) {
      throw EInvalidComponentReference(
          Format("Ссылка на компонент не установлена. Индекс в списке: %d.", static_cast<int>(i)));
    }
  }
}

// --- copies ---

namespace {

// The components outside the copied tree that it refers to. The copy is
// written with "PTR$<place in this list>" for them, and only such places are
// taken back: no address ever travels through the stream.
struct TOutsideRefs {
  static constexpr char kPrefix[] = "PTR$";
  TComponent* root;
  // The index is the identity written to the stream, so the list must keep its order from the
  // write until the copy has been read.
  std::vector<TComponent*> components;

  static void Write(void* self, TComEvent& event) {
    auto* refs = static_cast<TOutsideRefs*>(self);
    auto* data = static_cast<TEvent_Component_GetPersistentName*>(event.Data);
    // Components inside the tree keep their usual names, which is what binds those references to
    // the copy's own parts.
    if (data->Component == nullptr || OwnedBy(data->Component, refs->root)) return;
    auto it = std::find(refs->components.begin(), refs->components.end(), data->Component);
    // insert returns the position of the new element, so the subtraction below works in both
    // cases. The first outside component becomes "PTR$0", the next "PTR$1", and a repeat of the
    // first "PTR$0" again.
    if (it == refs->components.end()) it = refs->components.insert(it, data->Component);
    data->Name = kPrefix + std::to_string(it - refs->components.begin());
    event.Handled = true;
  }

  static void Read(void* self, TComEvent& event) {
    auto* refs = static_cast<TOutsideRefs*>(self);
    auto* data = static_cast<TEvent_Reader_FindComponentInstance*>(event.Data);
    std::string digits;
    if (!HasPrefix(data->Name, kPrefix, digits)) return;
    size_t place = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), place);
    // The whole rest must be a number inside the list. With two components "PTR$1" is accepted,
    // while "PTR$", "PTR$1x" and "PTR$2" stay unhandled.
    if (ec != std::errc() || end != digits.data() + digits.size() ||
        place >= refs->components.size()) {
      return;
    }
    data->Instance = refs->components[place];
    event.Handled = true;
  }
};

}  // namespace

TComponent* CloneComponent(TComponent* source, TComponent* owner, TComponent* parent) {
  Contract(source != nullptr, "Не задан копируемый компонент");
  TOutsideRefs refs{source, {}};
  TMemoryStream stream;
  {
    TWriter writer(&stream, 4096);
    InstallEventHandler(&writer, kEvWriterGetPersistentName,
                        ProcToEventHandler(&refs, &TOutsideRefs::Write));
    writer.set_Attr(kAttrWriteLoadedContent, Variant(true));
    // A null ancestor makes the writer store the tree in full, not as differences from another
    // one.
    writer.WriteDescendent(source, nullptr);
    // Buffered bytes must reach the stream before it is rewound and read.
    writer.FlushBuffer();
    writer.DeleteAttr(kAttrWriteLoadedContent);
  }
  stream.SetPosition(0);
  Owned<TComponentReader> reader = CreateComponentReader(&stream);
  reader->get_Reader()->SetParent(parent);
  // Works beside the handler get_Reader installed: that one answers "EXTERNAL." names, this one
  // "PTR$" names, so they never compete.
  InstallEventHandler(reader->get_Reader(), kEvReaderFindComponentInstance,
                      ProcToEventHandler(&refs, &TOutsideRefs::Read));
  // Owned frees the copy if InsertComponent raises; release hands it to the caller once nothing
  // more can fail.
  Owned<TComponent> copy(reader->ReadComponent(nullptr, std::string()));
  if (owner != nullptr) owner->InsertComponent(copy.get());
  return copy.release();
}

// --- names ---

std::string GetUniqueComponentName() {
  std::string guid = CreateGUIDString();
  std::string digits;
  for (char c : guid) {
    // A component name has to be an identifier, so the braces and dashes go and letters lead.
    if (c != '{' && c != '}' && c != '-') digits += c;
  }
  return "uid_" + digits;
}

bool HasPrefix(const std::string& text, const std::string& prefix) {
  // substr clips at the end of a shorter text, so "EXT" is compared as it is and does not match
  // "EXTERNAL". An empty prefix matches any text.
  return CompareText(std::string_view(text).substr(0, prefix.size()), prefix) == 0;
}

bool HasPrefix(const std::string& text, const std::string& prefix, std::string& rest) {
  bool has = HasPrefix(text, prefix);
  // "External.Form1" with the prefix "EXTERNAL." leaves "Form1", in the letter case of the text.
  rest = has ? text.substr(prefix.size()) : std::string();
  return has;
}

// An empty result has two meanings: the prefix is absent, or nothing follows it.
std::string GetSuffix(const std::string& text, const std::string& prefix) {
  std::string rest;
  HasPrefix(text, prefix, rest);
  return rest;
}
