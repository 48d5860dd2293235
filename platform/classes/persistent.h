// The class library's persistent objects and components: `TPersistent`, the
// root of everything a component stream stores; `TComponent`, with its owner
// tree, names, notifications and `Loaded`; the registry of classes by name
// for streams; and the bus events by which components, streaming and actions
// let the framework take part without subclassing.
//
// A component frees the components it owns. Owned components are created by
// their constructor `TComponent(owner)`, or created bare (a factory by name)
// and given to an owner with InsertComponent.
//
// Every notification of a component (an insertion into or removal from an
// owner, a free notification) is raised as kEvComponentNotification on the
// component told; its default runs the virtual Notification. A component
// tree lives on one thread, like the bus objects it is made of.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/sbase_class.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/component_state.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/typinfo.h"

class TFiler;
class TReader;
class TWriter;
class TComponent;

using TNotifyEvent = Delegate<void(TObject* Sender)>;
using TComponentState = uint16_t;
enum TOperation : uint8_t { opInsert, opRemove };

inline constexpr char _SDuplicateName[] = "Компонент с именем %s уже существует";
inline constexpr char _SInvalidName[] = "\"%s\" не является допустимым именем компонента";

// A component is told of an insertion or removal (data:
// TEvent_Component_Notification; default: its Notification).
inline constexpr std::string_view kEvComponentNotification = "CVLX4XYEE";
// Each pending reference of the global fix-up, on the application list (data:
// TEvent_ResolveReference, filer.h); a Result resolves it.
inline constexpr std::string_view kEvResolveReference = "IHMFSZOMW";
// A segment of a name path looked up in a component (data:
// TEvent_Component_FindNestedComponent; default: the owned component).
inline constexpr std::string_view kEvFindNestedComponent = "8IESBS8DJ";
// A reader's error (data: TEvent_Reader_Error; default: the reader's OnError).
inline constexpr std::string_view kEvReaderError = "EKHQ9CU3C";
// A reference the reader did not find in its root (data:
// TEvent_Reader_FindComponentInstance; default: OnFindComponentInstance).
inline constexpr std::string_view kEvReaderFindComponentInstance = "26HX5QLI0";
// The name under which a writer stores a reference (data:
// TEvent_Component_GetPersistentName; raised on the writer, default: sends
// kEvGetPersistentName on the referenced component).
inline constexpr std::string_view kEvWriterGetPersistentName = "8XZ73FI58";
inline constexpr std::string_view kEvGetPersistentName = "18OKRSRXJ";
// Actions (data: the address of a TObject* holding the action).
inline constexpr std::string_view kEvActionChange = "91O23LXRQ";
inline constexpr std::string_view kEvActionExecute = "9R6UFYYBA";
inline constexpr std::string_view kEvActionUpdate = "9EFG9SG1I";
// A writer that carries this attribute (any value but Null) also writes the
// components marked ContentLoaded: set while a component is copied.
inline constexpr std::string_view kAttrWriteLoadedContent = "U4TFSUX8";

struct TEvent_Component_Notification {
  TComponent* AComponent;
  TOperation Operation;
};

struct TEvent_Component_FindNestedComponent {
  std::string Name;
  TComponent* Result = nullptr;
};

struct TEvent_Component_GetPersistentName {
  TComponent* Component;
  TWriter* Writer;
  std::string Name;
};

// The generic notify sender: sends `id` on `obj` (through its current entry)
// or through a given entry, with the address of a variable holding `obj` as
// data; the default calls `handler` with `obj` when it is assigned.
void SendNotifyEvent(TObject* obj, std::string_view id, const TNotifyEvent& handler);
void SendNotifyEventDirectly(TEventInfo* entry, TObject* obj, const TNotifyEvent& handler);

class TPersistent : public TSBaseClass {
  KALO_CLASS(TPersistent, TSBaseClass)
 public:
  // Drops the pending global fix-ups whose instance this is.
  ~TPersistent() override;

  // Copies Source into this object by asking Source->AssignTo(this); raises
  // EConvertError "Невозможно "<class or nil>" присвоить "<class>"" when
  // neither knows the other.
  virtual void Assign(TPersistent* Source);
  // Declares stored data that is not a published property
  // (TFiler::DefineProperty). Nothing here.
  virtual void DefineProperties(TFiler* Filer);

 protected:
  virtual void AssignTo(TPersistent* Dest);
};

using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
  KALO_CLASS(TComponent, TPersistent)
 public:
  TComponent() : TComponent(nullptr) {}
  explicit TComponent(TComponent* AOwner);
  // Tells the components that asked for free notification, frees the owned
  // components (last first) and leaves the owner.
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  // A valid identifier, unique among the owner's components (ASCII case
  // folded); raises EComponentError otherwise. Empty is allowed.
  virtual void SetName(const std::string& NewName);
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t Value) { tag_ = Value; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Raises EListError for an index out of range.
  TComponent* Components(int Index) const;
  // The place among the owner's components, -1 without an owner.
  int ComponentIndex() const;
  void SetComponentIndex(int Value);
  TComponentState ComponentState() const { return state_; }
  void SetComponentState(TComponentState Bits, bool On);
  // Set on a component that the framework's content loader created and put
  // into its owner at run time; a writer leaves such components out.
  bool ContentLoaded() const { return contentLoaded_; }
  void SetContentLoaded(bool Value) { contentLoaded_ = Value; }

  // Takes AComponent over from its owner (if any) and tells every component
  // of this tree. Its name must be unique here.
  void InsertComponent(TComponent* AComponent);
  // Tells every component of this tree and lets AComponent go (not freed).
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  // Marks this component and every owned one csDestroying.
  void Destroying();
  // The owned component of that name (ASCII case folded), or nullptr.
  TComponent* FindComponent(const std::string& AName) const;
  // AComponent is told (opRemove) when this component is freed, and the
  // other way round.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Streaming. ReadState reads the properties and children of this component
  // (the reader stands after its names); WriteState writes them.
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  // Calls Proc for each child written with this component. Root is the root
  // being written. Nothing here; roots (data modules, forms) give their
  // owned components.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  // The owner of the children read into this component (nullptr: the
  // reader's owner) and their parent.
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  virtual void SetChildOrder(TComponent* Child, int Order);
  // Visual components have a parent besides their owner.
  virtual bool HasParent() const;
  virtual TComponent* GetParentComponent() const;
  virtual void SetParentComponent(TComponent* Value);
  // Called once after the component and its references have been read;
  // clears csLoading.
  virtual void Loaded();
  virtual void Updating();
  virtual void Updated();

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 protected:
  // The notification work: an opRemove drops AComponent's free
  // notification; the notification passes to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Raises EComponentError when NewName is taken by another owned component.
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName,
                              const std::string& NewName);

 private:
  // Tells Target through kEvComponentNotification.
  static void Notify(TComponent* Target, TComponent* AComponent, TOperation Operation);
  static void DefaultNotification(void* data, TComEvent& event);
  void Remove(TComponent* AComponent);

  std::string name_;
  int32_t tag_ = 0;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_ = 0;
  bool contentLoaded_ = false;
  TEventInfo* notificationEntry_ = nullptr;
};

// Whether Name is an identifier: a Latin letter or "_", then letters, digits
// or "_".
bool IsValidIdent(const std::string& Name);

// The component at a dotted name path below Root ("Panel1.Button1"). Each
// segment is asked of the component reached so far through
// kEvFindNestedComponent; a segment nothing answers that reads "Owner"
// (any case) stands for that component itself. nullptr when a segment
// fails.
TComponent* FindNestedComponent(TComponent* Root, const std::string& NamePath);

// The roots that references "Root.Name" may name: each registered procedure
// is asked in turn (the window layer registers its forms and data modules).
using TFindGlobalComponent = TComponent* (*)(const std::string& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnRegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(const std::string& Name);

// Classes of streams by name share the run time's registry (object.h):
// RegisterClass, GetClass. FindClass raises EClassNotFound
// "Класс "<name>" не найден" where GetClass gives nullptr.
TClass FindClass(const std::string& Name);
void RegisterClasses(std::initializer_list<TClass> Classes);

// The class library's start on the calling thread (counted): keeps the
// application list's entry of kEvResolveReference at hand. Readers start it
// themselves when needed; StopClasses ends it.
void StartClasses();
void StopClasses();
// The application entry of kEvResolveReference, nil while nobody listens.
TEventInfo* ResolveReferenceEntry();
