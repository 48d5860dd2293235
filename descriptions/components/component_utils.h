// The one loader of component streams ("TPF0") for the whole system: forms,
// frames, factories and dataset layouts, kept as RCDATA resources named by a
// GUID text or handed out by the application for a layout identifier.
//
// References between components resolve by name, also to components outside
// the stream: a reference "EXTERNAL.<path>" is looked up in the name spaces
// of the readers of the current reading context (innermost first) and then
// in the thread's global name space; a reference whose root is "External"
// names a component inside the root just read. Nested loads that are not
// isolated share the opener's reading context: their references are fixed
// up together and their roots are announced (kEvPrepareComponent) after the
// opener's own root and after the deferred Loaded calls.
//
// Loading is confined to the calling thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"
#include "platform/classes/filer.h"

// A name looked up in a name space (data: TEvent_NameSpace_FindInstance;
// default: the name space's own entries).
inline constexpr std::string_view kEvNameSpaceFindInstance = "2LX6Z8D7R";
// The stream of a layout, asked on the application list (data:
// TEvent_GetComponentStream; default: the RCDATA resources of the modules).
inline constexpr std::string_view kEvGetComponentStream = "EW36IG28N";
// A loaded root, announced on the application list (data:
// TEvent_PrepareComponent).
inline constexpr std::string_view kEvPrepareComponent = "86E9JGNDJ";
// A new component reader, announced on the application list (data: the
// TComponentReader*).
inline constexpr std::string_view kEvComponentReaderCreated = "JP95M88O7";
// The reserved key and name prefix of references outside the stream.
inline constexpr char kExternal[] = "EXTERNAL";

struct TEvent_NameSpace_FindInstance {
  std::string Name;
  TComponent* Result = nullptr;
};
struct TEvent_GetComponentStream {
  std::string LayoutId;
  TStream* Result = nullptr;  // the receiver frees it
};
struct TEvent_PrepareComponent {
  std::string LayoutName;
  TComponent* Root = nullptr;
};

class EComponentReader : public ESException {
  KALO_EXCEPTION(EComponentReader, ESException)
 public:
  using ESException::ESException;
};
#define KALO_LOADER_ERROR(Self, Parent) \
  class Self : public Parent {          \
    KALO_EXCEPTION(Self, Parent)        \
   public:                              \
    using Parent::Parent;               \
  };
KALO_LOADER_ERROR(EComponentReader_InavlidContentsContainer, EComponentReader)
KALO_LOADER_ERROR(EGetComponentStream, ESException)
KALO_LOADER_ERROR(EInvalidComponentReference, ESException)
KALO_LOADER_ERROR(EFindComponentByName_NotFound, ESException)
KALO_LOADER_ERROR(EUnregisteredClass, ESException)
KALO_LOADER_ERROR(ENonComponentClass, ESException)
#undef KALO_LOADER_ERROR

// Components registered under keys, in registration order. An entry leaves
// when its component is freed.
class TNameSpace : public TSBaseClass {
  KALO_CLASS(TNameSpace, TSBaseClass)
 public:
  // Nothing for a nil component.
  void Add(TComponent* component, const std::string& key = std::string());
  void Add(const std::vector<TComponent*>& components);
  // The first entry of the component (nothing when absent).
  void Delete(TComponent* component);
  void Delete(const std::vector<TComponent*>& components);
  // Asks the handlers of kEvNameSpaceFindInstance installed on this name
  // space, then the entries: from the last registered to the first, an entry
  // whose key (its component's name when the key is empty or "EXTERNAL")
  // equals the name's first part answers its component or the component at
  // the rest of the path; any other entry the component at the whole path.
  // Latin letters compare without case.
  TComponent* FindInstance(const std::string& name);

 private:
  struct Entry {
    std::string key;
    TComponent* component;
  };
  void hnd_ComponentFree(TComEvent& event);
  static void default_FindInstance(void* self, TComEvent& event);
  std::vector<Entry> entries_;
};

// The calling thread's global name space; nil on a thread that did not start
// the loader.
TNameSpace* GlobalNameSpace();
// Creates the global name space of the calling thread and installs the
// resolution of "External" references (counted); StopComponentLoader undoes
// it on the last call.
void StartComponentLoader();
void StopComponentLoader();

class TComponentReader : public TSBaseClass {
  KALO_CLASS(TComponentReader, TSBaseClass)
 public:
  // The stream is not owned.
  explicit TComponentReader(TStream* stream);
  ~TComponentReader() override;

  // True: the reader opens a reading context of its own. False: it joins
  // the context open on this thread.
  bool Isolated = true;
  TNameSpace* NameSpace() const { return nameSpace_.get(); }
  // The stream reader, made on first use.
  TReader* get_Reader();

  // Reads the root (into `instance` when given, else a new object of the
  // stream's class).
  TComponent* ReadComponent(TComponent* instance, const std::string& layoutName);
  // Reads only the children of the stream's root into `owner` (the root's
  // own properties are skipped). A reader that joins a context hands its
  // references to the reader before it. A nil owner raises
  // EComponentReader_InavlidContentsContainer.
  void ReadContent(TComponent* owner, const std::string& layoutName);

 private:
  void BeginReading();
  void EndReading(TComponent* root, const std::string& layoutName);
  void hnd_Reader_FindComponentInstance(TComEvent& event);

  Owned<TNameSpace> nameSpace_;
  TStream* stream_;
  Owned<TReader> reader_;
};

// A new reader, announced with kEvComponentReaderCreated; freed again when a
// handler raises.
Owned<TComponentReader> CreateComponentReader(TStream* stream);

TComponent* LoadComponentFromStream(TComponent* instance, TStream* stream,
                                    const std::string& layoutName,
                                    const std::vector<TComponent*>& extra = {});
// The module's RCDATA resource of that name as a stream (the caller's);
// EResNotFound when the module has none.
Owned<TStream> ModuleResourceStream(TModuleHandle module, const std::string& resourceName);
// EResNotFound when the module has no such RCDATA resource.
TComponent* LoadComponentFromResource(TComponent* instance, TModuleHandle module,
                                      const std::string& resourceName,
                                      const std::vector<TComponent*>& extra = {});
TComponent* LoadComponent(TComponent* instance, const std::string& layoutId,
                          const std::vector<TComponent*>& extra = {});
// The stream of a layout (the caller's): a handler's, else the first RCDATA
// resource of that name in any module; EGetComponentStream when none.
Owned<TStream> GetComponentStream(const std::string& layoutId);

class EResNotFound : public Exception {
  KALO_EXCEPTION(EResNotFound, Exception)
 public:
  using Exception::Exception;
};

// The registered class of the stream's root (EClassNotFound when none); nil
// for no stream. The stream stands after the class name.
TClass GetPersistentClass(TStream* stream);
// The registered class; EUnregisteredClass or ENonComponentClass.
TClass GetComponentClassByName(const std::string& name);

// The owned component of that name (Latin letters without case); with
// `recursive`, depth first through the owned components. Nil for no owner.
TComponent* TryFindComponentByName(TComponent* owner, const std::string& name, bool recursive);
bool TryFindComponentByName(TComponent* owner, const std::string& name, bool recursive,
                            TComponent*& found);
bool IsComponentFoundByName(TComponent* owner, const std::string& name, bool recursive);
// The same; EFindComponentByName_NotFound when nothing is found.
TComponent* FindComponentByName(TComponent* owner, const std::string& name, bool recursive);

void ValidateComponentRef(const TComponent* component, const std::string& id = std::string());
void ValidateComponentRefs(const std::vector<const TComponent*>& components);

// A copy of the tree of `source`, inserted into `owner` when given. A
// reference to a component outside the tree still names that component;
// references inside the tree name the copy's own components.
TComponent* CloneComponent(TComponent* source, TComponent* owner, TComponent* parent);

// "uid_" and the 32 hexadecimal digits of a new GUID.
std::string GetUniqueComponentName();
// Whether the text begins with the prefix (Latin letters without case);
// `rest` receives what follows it (empty when the prefix is absent).
bool HasPrefix(const std::string& text, const std::string& prefix);
bool HasPrefix(const std::string& text, const std::string& prefix, std::string& rest);
std::string GetSuffix(const std::string& text, const std::string& prefix);

// The component named `name` among those `owner` owns, as a T; nil when
// there is none, EInvalidCast when it is of another class (a stored tree
// whose child by that name has the wrong class).
template <class T>
T* TakeChild(TComponent* owner, const char* name) {
  TComponent* child = owner->FindComponent(name);
  if (child == nullptr) return nullptr;
  T* typed = As<T>(child);
  if (typed == nullptr) throw EInvalidCast();
  return typed;
}

// FindComponentByName through the whole tree of `owner`, as a T:
// EFindComponentByName_NotFound when nothing is found, EInvalidCast when it
// is of another class.
template <class T>
T* FindComponentOfClass(TComponent* owner, const std::string& name) {
  T* typed = As<T>(FindComponentByName(owner, name, true));
  if (typed == nullptr) throw EInvalidCast();
  return typed;
}
