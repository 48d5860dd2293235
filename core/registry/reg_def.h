// The typed registry's abstract model: a storage (`tRegStorage`), cursors that
// stand on one node (`tRegNode`), snapshots of a node's children
// (`tRegSelection`), the description of one element (`tRegItemDef`), the path
// syntax and the typed read and write routines.
//
// Every operation of a node, a snapshot or a storage is an event of the bus
// raised on that object, with the object's `hnd_` method as the default
// handler: an implementation overrides the `hnd_` methods, and any other
// object may install a handler for the same id on one node or storage to
// answer or extend the operation before the default runs. The binary
// registry file (bfreg_storage.h, bfreg_node.h) is the implementation here.
//
// Paths: the separator is "\". A path is trimmed and split at every "\";
// empty parts are dropped. A path that begins with "\" is absolute, any other
// is relative to the cursor. A location ends with the separator: "\" for the
// root, "\A\B\" below it. One thread uses a storage and its cursors at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/bus.h"
#include "core/registry/reg_exception.h"
#include "core/registry/reg_types.h"
#include "platform/classes/stream.h"

class TComponent;
class tRegNode;
class tRegSelection;
class tRegStorage;

// Event ids of a node.
inline constexpr std::string_view kEvRegOpenNode = "495BMLQIQ";
inline constexpr std::string_view kEvRegOpenNodeByPhysNum = "G2H24RB0J";
inline constexpr std::string_view kEvRegNew = "1TQIT03UQ";
inline constexpr std::string_view kEvRegGetLocation = "4LWPSS8SI";
inline constexpr std::string_view kEvRegFindItemDef = "5O6WBBRLU";
inline constexpr std::string_view kEvRegRename = "60YAHI9VM";
inline constexpr std::string_view kEvRegCopy = "6DPONOS5E";
inline constexpr std::string_view kEvRegDelete = "6QH2TVAF6";
inline constexpr std::string_view kEvRegGetData = "7FZV68AYQ";
inline constexpr std::string_view kEvRegPutData = "7SR9CET8I";
inline constexpr std::string_view kEvRegGetStream = "85INILBIA";
inline constexpr std::string_view kEvRegPutStream = "8IA1ORTS2";
inline constexpr std::string_view kEvRegCreateSnapshot = "738H01SOY";
// Event ids of a selection.
inline constexpr std::string_view kEvRegSelGetCount = "4YO3YYR2A";
inline constexpr std::string_view kEvRegSelGetItemDef = "5BFI559C2";
inline constexpr std::string_view kEvRegSelTouch = "E02SHP7TV";
// Event ids of a storage (the first has 8 characters).
inline constexpr std::string_view kEvRegGetItemDefByPhysNum = "G3HHDYB7";
inline constexpr std::string_view kEvRegGetRegNode = "BFB4Y13IC";

inline constexpr char kRegPathSeparator = '\\';

// The description of one element. The receiver owns Stream (a read-only
// stream over the value's bytes) and frees it with FreeObject.
struct tRegItemDef {
  std::string Name;
  std::string TypeId;  // kRegTypeNode for a node
  int32_t Size = 0;    // bytes of the value; 0 for a node
  int32_t PhysNum = 0;
  TStream* Stream = nullptr;
};

// Frees an item description's Stream when it goes out of scope.
class TItemDefStreamGuard {
 public:
  explicit TItemDefStreamGuard(tRegItemDef& def) : def_(def) {}
  ~TItemDefStreamGuard() { FreeAndNil(def_.Stream); }
  TItemDefStreamGuard(const TItemDefStreamGuard&) = delete;
  TItemDefStreamGuard& operator=(const TItemDefStreamGuard&) = delete;

 private:
  tRegItemDef& def_;
};

// Flags of a description request.
inline constexpr uint8_t kRegDefStream = 1;   // also create Stream
inline constexpr uint8_t kRegDefPhysNum = 2;  // also give PhysNum (and index the element)

struct tRegPathInfo {
  bool Relative = true;
  std::vector<std::string> Parts;
};

// What Copy does with a source element whose name exists in the target and
// is not a node on both sides; any other value copies over the target's.
using tRegConflictSolve = uint8_t;
inline constexpr tRegConflictSolve rcsRaise = 0;
inline constexpr tRegConflictSolve rcsSkip = 1;
inline constexpr tRegConflictSolve rcsReplace = 2;

// Data records of the events (passed by pointer as the event's data).
struct tEvent_RegOpenNode {
  std::string Path;
  bool Create = false;
};
struct tEvent_RegOpenNodeByPhysNum {
  int32_t PhysNum = 0;
};
struct tEvent_RegNew {
  tRegNode* Node = nullptr;  // in and out
  std::string Name;
  bool Create = false;
};
struct tEvent_RegGetLocation {
  std::string Location;
};
struct tEvent_RegFindItemDef {
  std::string Name;
  tRegItemDef* ItemDef = nullptr;
  bool NotFound = false;  // a handler that finds nothing sets it
  uint8_t Flags = 0;
};
struct tEvent_RegRename {
  std::string OldName;
  std::string NewName;
};
struct tEvent_RegCopy {
  tRegNode* Source = nullptr;
  tRegConflictSolve ConflictSolve = rcsRaise;
};
struct tEvent_RegDelete {
  std::string Name;
};
struct tEvent_RegBufferIO {
  std::string Name;
  std::string TypeId;
  void* Buffer = nullptr;
  int32_t Size = 0;
};
struct tEvent_RegStreamIO {
  std::string Name;
  std::string TypeId;
  TStream* Stream = nullptr;  // out for GetStream (the caller owns it), in for PutStream
};
struct tEvent_RegCreateSnapshot {
  tRegSelection* Selection = nullptr;
};
struct tEvent_RegGetCount {
  int32_t Count = 0;
};
struct tEvent_RegGetItemDef {
  int32_t Index = 0;
  tRegItemDef* ItemDef = nullptr;
  uint8_t Flags = 0;
};
struct tEvent_RegTouch {};
struct tEvent_RegGetItemDefByPhysNum {
  int32_t PhysNum = 0;
  tRegItemDef* ItemDef = nullptr;
  bool WithStream = false;
};
struct tEvent_RegGetRegNode {
  tRegNode* Node = nullptr;
};

class tRegStorage : public TSBaseClass {
  KALO_CLASS(tRegStorage, TSBaseClass)
 public:
  void EventListChange(const std::string& id, TEventInfo* entry) override;

  virtual void hnd_GetItemDefByPhysNum(TComEvent& event) = 0;
  virtual void hnd_GetRegNode(TComEvent& event) = 0;
  // Default: Other is this object.
  virtual bool IsSameAs(tRegStorage* Other);
  // The description of the element with that number (the Stream, when
  // asked for, is the caller's).
  virtual tRegItemDef GetItemDefByPhysNum(int32_t PhysNum, bool WithStream);
  // A new cursor on the root, owned by the caller.
  virtual tRegNode* GetRegNode();

 private:
  TEventInfo* getItemDefByPhysNumEntry_ = nullptr;
  TEventInfo* getRegNodeEntry_ = nullptr;
};

// A cursor on one node of its storage. The caller owns the node objects it
// obtains. Failures raise ERegException (unless a storage's own handler
// raises something else).
class tRegNode : public TSBaseClass {
  KALO_CLASS(tRegNode, TSBaseClass)
 public:
  explicit tRegNode(tRegStorage* Storage) : storage_(Storage) {}

  void EventListChange(const std::string& id, TEventInfo* entry) override;

  virtual void hnd_Copy(TComEvent& event) = 0;
  virtual void hnd_CreateSnapshot(TComEvent& event) = 0;
  virtual void hnd_Delete(TComEvent& event) = 0;
  virtual void hnd_FindItemDef(TComEvent& event) = 0;
  virtual void hnd_GetData(TComEvent& event) = 0;
  virtual void hnd_GetLocation(TComEvent& event) = 0;
  virtual void hnd_GetStream(TComEvent& event) = 0;
  virtual void hnd_New(TComEvent& event) = 0;
  virtual void hnd_OpenNode(TComEvent& event) = 0;
  virtual void hnd_OpenNodeByPhysNum(TComEvent& event) = 0;
  virtual void hnd_PutData(TComEvent& event) = 0;
  virtual void hnd_PutStream(TComEvent& event) = 0;
  virtual void hnd_Rename(TComEvent& event) = 0;
  // Deletes every child of the current node (through Delete).
  virtual void DeleteSubNodes();

  // Moves the cursor to Path; with Create, missing nodes on the way are made.
  void OpenNode(const std::string& Path, bool Create);
  // Moves the cursor when every part of Path exists and is a node; otherwise
  // returns false and the cursor stays. Never raises for a missing part.
  bool TryOpenNode(const std::string& Path);
  void OpenNodeByPhysNum(int32_t PhysNum);
  // Places Node (a new cursor of the same storage when nil) at this cursor's
  // location and opens Name there with Create; an empty Name gives a second
  // cursor on the same node.
  void New(tRegNode*& Node, const std::string& Name, bool Create);
  std::string GetLocation();
  // Describes the child Name; false when there is none.
  bool FindItemDef(const std::string& Name, tRegItemDef& ItemDef, uint8_t Flags);
  void Rename(const std::string& OldName, const std::string& NewName);
  // Deletes the element Name (a node with its whole subtree); the cursor
  // stays. A missing name raises.
  void Delete(const std::string& Name);
  // Copies the children of Source's node (recursively) into this node.
  void Copy(tRegNode* Source, tRegConflictSolve ConflictSolve);
  void GetData(const std::string& Name, std::string_view TypeId, void* Buffer, int32_t Size);
  void PutData(const std::string& Name, std::string_view TypeId, const void* Buffer, int32_t Size);
  // A read-only stream over the value, owned by the caller (nil for a node).
  TStream* GetStream(const std::string& Name, std::string_view TypeId);
  // Writes Stream's bytes from its current position as the value.
  void PutStream(const std::string& Name, std::string_view TypeId, TStream* Stream);
  // A snapshot of the current node's children, owned by the caller.
  tRegSelection* CreateSnapshot();
  // The storage; nil once the storage was freed.
  tRegStorage* GetStorage() const { return storage_; }

 protected:
  tRegStorage* storage_;

 private:
  enum Op {
    kOpOpenNode,
    kOpOpenNodeByPhysNum,
    kOpNew,
    kOpGetLocation,
    kOpFindItemDef,
    kOpRename,
    kOpCopy,
    kOpDelete,
    kOpGetData,
    kOpPutData,
    kOpGetStream,
    kOpPutStream,
    kOpCreateSnapshot,
    kOpCount
  };
  TEventInfo* entries_[kOpCount] = {};
};

// A snapshot of a node's children: index 0 is the node itself, 1 .. GetCount
// its children at the moment of creation or of the last Touch.
class tRegSelection : public TSBaseClass {
  KALO_CLASS(tRegSelection, TSBaseClass)
 public:
  explicit tRegSelection(tRegStorage* Storage) : storage_(Storage) {}

  void EventListChange(const std::string& id, TEventInfo* entry) override;

  virtual void hnd_GetCount(TComEvent& event) = 0;
  virtual void hnd_GetItemDef(TComEvent& event) = 0;
  virtual void hnd_Touch(TComEvent& event) = 0;
  virtual int32_t GetCount();

  // The description of Index (0 .. GetCount); the Stream is the caller's.
  tRegItemDef GetItemDef(int32_t Index, uint8_t Flags);
  void Touch();
  tRegStorage* GetStorage() const { return storage_; }

 protected:
  tRegStorage* storage_;

 private:
  TEventInfo* getCountEntry_ = nullptr;
  TEventInfo* getItemDefEntry_ = nullptr;
  TEventInfo* touchEntry_ = nullptr;
};

// Trims Path and splits it at the separators (see the top of this file).
tRegPathInfo ParseRegPath(const std::string& Path);
// Path without its last part, and that last part: "\A\B\C" gives "\A\B\" and
// "C"; "C" gives "" and "C".
std::string regExtractNodePath(const std::string& Path);
std::string regExtractNodeName(const std::string& Path);

// Typed reads and writes of one value of the node's current node. Reads of a
// missing element raise ERegException; GetData raises for a type mismatch.
int32_t ReadInteger(tRegNode* Node, const std::string& Name);
void WriteInteger(tRegNode* Node, const std::string& Name, int32_t Value);
bool ReadBoolean(tRegNode* Node, const std::string& Name);
void WriteBoolean(tRegNode* Node, const std::string& Name, bool Value);
double ReadFloat(tRegNode* Node, const std::string& Name);
void WriteFloat(tRegNode* Node, const std::string& Name, double Value);
// ASCII values: at most 255 characters are written. ReadAscii does not check
// the type: a node reads as an empty string.
std::string ReadAscii(tRegNode* Node, const std::string& Name);
std::string ReadAscii(tRegNode* Node, const std::string& Name, const std::string& Default);
void WriteAscii(tRegNode* Node, const std::string& Name, const std::string& Value);
// Text values have no length limit.
std::string ReadText(tRegNode* Node, const std::string& Name);
void WriteText(tRegNode* Node, const std::string& Name, const std::string& Value);
// A stream over the value, owned by the caller; WriteBinary writes the whole
// of Stream (from its start).
TStream* ReadBinary(tRegNode* Node, const std::string& Name);
void WriteBinary(tRegNode* Node, const std::string& Name, TStream* Stream);
// A component kept as its binary component stream ("TPF0"): WriteComponent
// stores Component with its properties and children; ReadComponent reads the
// stored stream back into Component (a damaged value raises EReadError and
// leaves no component of it behind).
void WriteComponent(tRegNode* Node, const std::string& Name, TComponent* Component);
void ReadComponent(tRegNode* Node, const std::string& Name, TComponent* Component);

// Reads of a value from a description's Stream (from its start).
int32_t ReadInteger(TStream* Stream);
double ReadFloat(TStream* Stream);
bool ReadBoolean(TStream* Stream);
std::string ReadText(TStream* Stream);
std::string ReadAscii(TStream* Stream);
