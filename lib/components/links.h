// The object linker: one event property of a source object served by a chain
// of handlers of other objects, three pseudo events of every object
// ("OnRemove", "OnDestroy", "OnCloseLink"), the cleaning of all links of an
// object when it is freed, and a small registry of application events by
// integer id built on the same chains.
//
// A real event property with one handler holds that handler itself. With
// more, it holds a "sender": a method whose object is the property's slot and
// whose code, registered per event type (tNotifyEvent and tMessageMethod by
// the linker), calls every handler of the slot, newest first. Component
// streams store and restore every handler of such a property through the
// hooks of filer.h, which StartObjectLinker installs.
//
// Lifetime: StartObjectLinker chains the linker into the calling thread's
// before-free hook (platform/rtl/object.h), so freeing a tPersistent first
// calls its "OnDestroy" handlers, then drops every link it takes part in.
// Starts and stops nest; the last stop drops every link left. All structures
// are guarded by one re-entrant lock; handlers called by the linker run while
// it is held.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/delegate.h"
#include "platform/rtl/typinfo.h"

inline constexpr char _SObjectLinker[] =
    "ObjectLinker: %s Рекомендуется обратиться к разработчикам.";
inline constexpr char _SLinkNoSource[] = "Источник событий неопределен!";
inline constexpr char _SLinkNoHandler[] = "Обработчик событий неопределен!";
inline constexpr char _SLinkNoMethod[] = "Метод обработки событий неопределен!";
inline constexpr char _SLinkNoProperty[] = "Свойство неопределено!";
inline constexpr char _SLinkHandlerName[] = "\rобработчик: \"%s.%s\".\r";
inline constexpr char _SLinkSourceName[] = "\rисточник: \"%s.%s\".\r";

// The message that tMessageMethod handlers take (laid out with the subjects
// and masters that send it).
struct tMessage;
using tMessageMethod = Delegate<void(tMessage& message)>;

// The pseudo properties, linked by the names "OnRemove", "OnDestroy" and
// "OnCloseLink"; never assigned to a real property. Their handlers are
// tNotifyEvent methods called with the source.
extern const TPropInfo OnRemovePI;
extern const TPropInfo OnDestroyPI;
extern const TPropInfo OnCloseLinkPI;

// Called, when set, before each link is made / removed.
using tCreateObjectLinkProc = void (*)(TObject* Source, TObject* Handler,
                                       const std::string& PropertyName,
                                       const std::string& MethodName);
using tDisposeObjectLinkProc = void (*)(TObject* Source, TObject* Handler,
                                        const std::string& PropertyName);
extern tCreateObjectLinkProc cnCreateObjectLink;
extern tDisposeObjectLinkProc cnDisposeObjectLink;

// One handler of a chain: the method value (Data is the handler object) and
// the next, older handler. Nodes live until their link is removed.
struct tLinkNode {
  TMethod Method;
  tLinkNode* Next = nullptr;
};

// Sender routines by event type name (TPropInfo::EventType): the code that a
// property with several handlers holds. `Sender` is a Delegate thunk taking
// the slot as its object.
void RegisterSender(const std::string& EventType, void* Sender);
void UnRegisterSender(const std::string& EventType);
// nullptr when none.
void* RegistredSender(const std::string& EventType);

// Links `Code` (a method value; its Data is replaced by `Handler`) to the
// event `PropInfo` of `Source`. Raises EObjectLinker (see links.cpp for the
// texts) for a missing source, handler, code or property. Linking the same
// handler and method twice links it once.
void CreateObjectLink(TObject* Source, TObject* Handler, const TPropInfo* PropInfo,
                      const TMethod& Code);
// By names: "OnRemove", "OnDestroy", "OnCloseLink" or a published event of
// the source, and a published method of the handler's class.
void nCreateObjectLink(TObject* Source, TObject* Handler, const std::string& PropName,
                       const std::string& MethodName);
void nAddObjectLink(TObject* Source, TObject* Handler, const std::string& PropName,
                    const TMethod& Code);

// Removes every link of `Handler` from the event; a nil source or handler
// does nothing. For a real property the source's "OnCloseLink" handlers are
// called first. A property left without handlers is cleared.
void DisposeObjectLink(TObject* Source, TObject* Handler, const TPropInfo* PropInfo);
void nDisposeObjectLink(TObject* Source, TObject* Handler, const std::string& PropName);

// The newest handler of a chain, or nullptr.
const tLinkNode* SearchFirstLinkHandler(TObject* Source, const TPropInfo* PropInfo);
const tLinkNode* GetFirstCloseLinkHandler(TObject* Source);
const tLinkNode* GetFirstDestroyHandler(TObject* Source);
// The chain of the slot that a sender method value points to, else nullptr.
const tLinkNode* GetFirstHandler(const TMethod& Method);
// Moves `Node` to the next handler and returns it.
const tLinkNode* GetNextHandler(const tLinkNode*& Node);
// True when the property currently holds a registered sender.
bool NotSimpleProperty(TObject* Obj, const TPropInfo* PropInfo);

// Calls every "OnDestroy" handler of `Obj` with `Obj`.
void DestroyNotify(TObject* Obj);
// Drops every link that `Obj` takes part in, as source (its "OnRemove"
// handlers are called with it afterwards) and as handler (its "OnRemove"
// handler on a source is called with that source), then clears its
// published event properties.
void RemoveAllObjectReference(TObject* Obj);

// Nested start and stop of the linker for the calling thread (see above).
void StartObjectLinker();
void StopObjectLinker();

// Application events by integer id.
struct tAppEvent {
  int32_t Data = 0;
  bool Handled = false;
  bool Start = true;
  const TPropInfo* Prop = nullptr;  // the id's pseudo property ("AppEvent<id>")
  void* Cursor = nullptr;           // the handlers still to run (PassAppEvent)
};
using tAppEventHandler = Delegate<void(tAppEvent& Event)>;
using tAppEventProc = void (*)(tAppEvent& Event);

void RegisterAppHandler(int32_t Id, const tAppEventHandler& Handler);
void UnRegisterAppHandler(int32_t Id, const tAppEventHandler& Handler);
// Passes Data to the id's handlers, newest first, until one sets Handled;
// returns the event's Data as they left it, or -1 when the id has no handler.
int32_t SendAppEvent(int32_t Id, int32_t Data);
// Inside a handler: runs the remaining handlers now (until one sets Handled);
// they are not run again afterwards.
void PassAppEvent(tAppEvent& Event);
// A handler that calls the plain procedure `Proc`.
void Proc2AppEventHandler(tAppEventProc Proc, tAppEventHandler& Handler);
