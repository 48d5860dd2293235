// The registry interface: sending each operation as a bus event, the cached
// entries, path parsing and the typed routines.
#include "core/registry/reg_def.h"

#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

const char* const kMsgNoElement = "В узле с именем \"%s\" не найден узел с именем \"%s\"";

constexpr size_t kMaxAsciiLength = 255;

template <auto Method, class C>
TComEventHandler Default(C* self) {
  return TComEventHandler::Bind<Method>(self);
}

// Reads the whole of a value stream from its start as characters.
std::string StreamText(TStream* stream) {
  if (stream == nullptr) return std::string();
  stream->SetPosition(0);
  std::string text(static_cast<size_t>(stream->Size()), '\0');
  if (!text.empty()) stream->ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
  return text;
}

// Reads a value's whole text through FindItemDef; false when missing.
bool FindText(tRegNode* node, const std::string& name, std::string& text) {
  tRegItemDef def;
  TItemDefStreamGuard guard(def);
  if (!node->FindItemDef(name, def, kRegDefStream)) return false;
  text = StreamText(def.Stream);
  return true;
}

[[noreturn]] void RaiseNoElement(tRegNode* node, const std::string& name) {
  throw ERegException(Format(kMsgNoElement, node->GetLocation().c_str(), name.c_str()));
}

}  // namespace

// ---------------------------------------------------------------- storage

void tRegStorage::EventListChange(const std::string& id, TEventInfo* entry) {
  TSBaseClass::EventListChange(id, entry);
  if (id == kEvRegGetItemDefByPhysNum) {
    getItemDefByPhysNumEntry_ = entry;
  } else if (id == kEvRegGetRegNode) {
    getRegNodeEntry_ = entry;
  }
}

bool tRegStorage::IsSameAs(tRegStorage* Other) { return Other == this; }

tRegItemDef tRegStorage::GetItemDefByPhysNum(int32_t PhysNum, bool WithStream) {
  tRegItemDef def;
  tEvent_RegGetItemDefByPhysNum rec;
  rec.PhysNum = PhysNum;
  rec.ItemDef = &def;
  rec.WithStream = WithStream;
  SendEventDirectlyEx(getItemDefByPhysNumEntry_, &rec,
                      Default<&tRegStorage::hnd_GetItemDefByPhysNum>(this));
  return def;
}

tRegNode* tRegStorage::GetRegNode() {
  tEvent_RegGetRegNode rec;
  SendEventDirectlyEx(getRegNodeEntry_, &rec, Default<&tRegStorage::hnd_GetRegNode>(this));
  return rec.Node;
}

// ---------------------------------------------------------------- node

void tRegNode::EventListChange(const std::string& id, TEventInfo* entry) {
  TSBaseClass::EventListChange(id, entry);
  static constexpr std::string_view kIds[kOpCount] = {kEvRegOpenNode,      kEvRegOpenNodeByPhysNum,
                                                      kEvRegNew,           kEvRegGetLocation,
                                                      kEvRegFindItemDef,   kEvRegRename,
                                                      kEvRegCopy,          kEvRegDelete,
                                                      kEvRegGetData,       kEvRegPutData,
                                                      kEvRegGetStream,     kEvRegPutStream,
                                                      kEvRegCreateSnapshot};
  for (int i = 0; i < kOpCount; ++i) {
    if (id == kIds[i]) {
      entries_[i] = entry;
      return;
    }
  }
}

void tRegNode::OpenNode(const std::string& Path, bool Create) {
  tEvent_RegOpenNode rec{Path, Create};
  SendEventDirectlyEx(entries_[kOpOpenNode], &rec, Default<&tRegNode::hnd_OpenNode>(this));
}

bool tRegNode::TryOpenNode(const std::string& Path) {
  tRegPathInfo info = ParseRegPath(Path);
  if (info.Parts.empty()) {
    if (!info.Relative) OpenNode(std::string(1, kRegPathSeparator), false);
    return true;
  }
  Owned<tRegNode> walker;
  if (info.Relative) {
    tRegNode* second = nullptr;
    New(second, std::string(), false);
    walker.reset(second);
  } else {
    if (storage_ == nullptr) return false;
    walker.reset(storage_->GetRegNode());
  }
  for (size_t i = 0; i < info.Parts.size(); ++i) {
    tRegItemDef def;
    TItemDefStreamGuard guard(def);
    if (!walker->FindItemDef(info.Parts[i], def, kRegDefPhysNum)) return false;
    if (def.TypeId != kRegTypeNode) return false;
    if (i + 1 < info.Parts.size()) {
      walker->OpenNodeByPhysNum(def.PhysNum);
    } else {
      OpenNodeByPhysNum(def.PhysNum);
    }
  }
  return true;
}

void tRegNode::OpenNodeByPhysNum(int32_t PhysNum) {
  tEvent_RegOpenNodeByPhysNum rec{PhysNum};
  SendEventDirectlyEx(entries_[kOpOpenNodeByPhysNum], &rec,
                      Default<&tRegNode::hnd_OpenNodeByPhysNum>(this));
}

void tRegNode::New(tRegNode*& Node, const std::string& Name, bool Create) {
  tEvent_RegNew rec{Node, Name, Create};
  SendEventDirectlyEx(entries_[kOpNew], &rec, Default<&tRegNode::hnd_New>(this));
  Node = rec.Node;
}

std::string tRegNode::GetLocation() {
  tEvent_RegGetLocation rec;
  SendEventDirectlyEx(entries_[kOpGetLocation], &rec, Default<&tRegNode::hnd_GetLocation>(this));
  return rec.Location;
}

bool tRegNode::FindItemDef(const std::string& Name, tRegItemDef& ItemDef, uint8_t Flags) {
  tEvent_RegFindItemDef rec;
  rec.Name = Name;
  rec.ItemDef = &ItemDef;
  rec.Flags = Flags;
  SendEventDirectlyEx(entries_[kOpFindItemDef], &rec, Default<&tRegNode::hnd_FindItemDef>(this));
  return !rec.NotFound;
}

void tRegNode::Rename(const std::string& OldName, const std::string& NewName) {
  tEvent_RegRename rec{OldName, NewName};
  SendEventDirectlyEx(entries_[kOpRename], &rec, Default<&tRegNode::hnd_Rename>(this));
}

void tRegNode::Delete(const std::string& Name) {
  std::string location = GetLocation();
  bool isNode = TryOpenNode(location + Name);
  if (isNode) {
    try {
      DeleteSubNodes();
    } catch (...) {
      OpenNode(location, false);
      throw;
    }
  } else {
    tRegItemDef def;
    TItemDefStreamGuard guard(def);
    if (!FindItemDef(Name, def, 0)) RaiseNoElement(this, Name);
  }
  if (isNode) OpenNode(location, false);
  tEvent_RegDelete rec{Name};
  SendEventDirectlyEx(entries_[kOpDelete], &rec, Default<&tRegNode::hnd_Delete>(this));
}

void tRegNode::DeleteSubNodes() {
  Owned<tRegSelection> snapshot(CreateSnapshot());
  int32_t count = snapshot->GetCount();
  for (int32_t i = 1; i <= count; ++i) Delete(snapshot->GetItemDef(i, 0).Name);
}

void tRegNode::Copy(tRegNode* Source, tRegConflictSolve ConflictSolve) {
  tEvent_RegCopy rec{Source, ConflictSolve};
  SendEventDirectlyEx(entries_[kOpCopy], &rec, Default<&tRegNode::hnd_Copy>(this));
}

void tRegNode::GetData(const std::string& Name, std::string_view TypeId, void* Buffer,
                       int32_t Size) {
  tEvent_RegBufferIO rec{Name, std::string(TypeId), Buffer, Size};
  SendEventDirectlyEx(entries_[kOpGetData], &rec, Default<&tRegNode::hnd_GetData>(this));
}

void tRegNode::PutData(const std::string& Name, std::string_view TypeId, const void* Buffer,
                       int32_t Size) {
  tEvent_RegBufferIO rec{Name, std::string(TypeId), const_cast<void*>(Buffer), Size};
  SendEventDirectlyEx(entries_[kOpPutData], &rec, Default<&tRegNode::hnd_PutData>(this));
}

TStream* tRegNode::GetStream(const std::string& Name, std::string_view TypeId) {
  tEvent_RegStreamIO rec{Name, std::string(TypeId), nullptr};
  SendEventDirectlyEx(entries_[kOpGetStream], &rec, Default<&tRegNode::hnd_GetStream>(this));
  return rec.Stream;
}

void tRegNode::PutStream(const std::string& Name, std::string_view TypeId, TStream* Stream) {
  tEvent_RegStreamIO rec{Name, std::string(TypeId), Stream};
  SendEventDirectlyEx(entries_[kOpPutStream], &rec, Default<&tRegNode::hnd_PutStream>(this));
}

tRegSelection* tRegNode::CreateSnapshot() {
  tEvent_RegCreateSnapshot rec;
  SendEventDirectlyEx(entries_[kOpCreateSnapshot], &rec,
                      Default<&tRegNode::hnd_CreateSnapshot>(this));
  return rec.Selection;
}

// ---------------------------------------------------------------- selection

void tRegSelection::EventListChange(const std::string& id, TEventInfo* entry) {
  TSBaseClass::EventListChange(id, entry);
  if (id == kEvRegSelGetCount) {
    getCountEntry_ = entry;
  } else if (id == kEvRegSelGetItemDef) {
    getItemDefEntry_ = entry;
  } else if (id == kEvRegSelTouch) {
    touchEntry_ = entry;
  }
}

int32_t tRegSelection::GetCount() {
  tEvent_RegGetCount rec;
  SendEventDirectlyEx(getCountEntry_, &rec, Default<&tRegSelection::hnd_GetCount>(this));
  return rec.Count;
}

tRegItemDef tRegSelection::GetItemDef(int32_t Index, uint8_t Flags) {
  tRegItemDef def;
  tEvent_RegGetItemDef rec{Index, &def, Flags};
  SendEventDirectlyEx(getItemDefEntry_, &rec, Default<&tRegSelection::hnd_GetItemDef>(this));
  return def;
}

void tRegSelection::Touch() {
  tEvent_RegTouch rec;
  SendEventDirectlyEx(touchEntry_, &rec, Default<&tRegSelection::hnd_Touch>(this));
}

// ---------------------------------------------------------------- paths

tRegPathInfo ParseRegPath(const std::string& Path) {
  size_t b = 0, e = Path.size();
  while (b < e && static_cast<unsigned char>(Path[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(Path[e - 1]) <= ' ') --e;
  tRegPathInfo info;
  info.Relative = b == e || Path[b] != kRegPathSeparator;
  size_t start = b;
  for (size_t i = b; i <= e; ++i) {
    if (i == e || Path[i] == kRegPathSeparator) {
      if (i > start) info.Parts.push_back(Path.substr(start, i - start));
      start = i + 1;
    }
  }
  return info;
}

std::string regExtractNodePath(const std::string& Path) {
  size_t sep = Path.rfind(kRegPathSeparator);
  return sep == std::string::npos ? std::string() : Path.substr(0, sep + 1);
}

std::string regExtractNodeName(const std::string& Path) {
  size_t sep = Path.rfind(kRegPathSeparator);
  return sep == std::string::npos ? Path : Path.substr(sep + 1);
}

// ---------------------------------------------------------------- typed routines

int32_t ReadInteger(tRegNode* Node, const std::string& Name) {
  char bytes[4];
  Node->GetData(Name, kRegTypeInteger, bytes, 4);
  return static_cast<int32_t>(DecodeFixed32(bytes));
}

void WriteInteger(tRegNode* Node, const std::string& Name, int32_t Value) {
  char bytes[4];
  EncodeFixed32(bytes, static_cast<uint32_t>(Value));
  Node->PutData(Name, kRegTypeInteger, bytes, 4);
}

bool ReadBoolean(tRegNode* Node, const std::string& Name) {
  uint8_t value = 0;
  Node->GetData(Name, kRegTypeBoolean, &value, 1);
  return value != 0;
}

void WriteBoolean(tRegNode* Node, const std::string& Name, bool Value) {
  uint8_t value = Value ? 1 : 0;
  Node->PutData(Name, kRegTypeBoolean, &value, 1);
}

double ReadFloat(tRegNode* Node, const std::string& Name) {
  char bytes[8];
  Node->GetData(Name, kRegTypeFloat, bytes, 8);
  return DecodeDouble(bytes);
}

void WriteFloat(tRegNode* Node, const std::string& Name, double Value) {
  char bytes[8];
  EncodeDouble(bytes, Value);
  Node->PutData(Name, kRegTypeFloat, bytes, 8);
}

std::string ReadAscii(tRegNode* Node, const std::string& Name) {
  std::string text;
  if (!FindText(Node, Name, text)) RaiseNoElement(Node, Name);
  return text;
}

std::string ReadAscii(tRegNode* Node, const std::string& Name, const std::string& Default) {
  std::string text;
  return FindText(Node, Name, text) ? text : Default;
}

void WriteAscii(tRegNode* Node, const std::string& Name, const std::string& Value) {
  Node->PutData(Name, kRegTypeAscii, Value.data(),
                static_cast<int32_t>(std::min(Value.size(), kMaxAsciiLength)));
}

std::string ReadText(tRegNode* Node, const std::string& Name) { return ReadAscii(Node, Name); }

void WriteText(tRegNode* Node, const std::string& Name, const std::string& Value) {
  Node->PutData(Name, kRegTypeText, Value.data(), static_cast<int32_t>(Value.size()));
}

TStream* ReadBinary(tRegNode* Node, const std::string& Name) {
  tRegItemDef def;
  if (!Node->FindItemDef(Name, def, kRegDefStream)) RaiseNoElement(Node, Name);
  return def.Stream;
}

void WriteBinary(tRegNode* Node, const std::string& Name, TStream* Stream) {
  Stream->SetPosition(0);
  Node->PutStream(Name, kRegTypeBinary, Stream);
}

void WriteComponent(tRegNode* Node, const std::string& Name, TComponent* Component) {
  auto image = MakeOwned<TMemoryStream>();
  WriteComponentToStream(image.get(), Component);
  image->SetPosition(0);
  Node->PutStream(Name, kRegTypeComponent, image.get());
}

void ReadComponent(tRegNode* Node, const std::string& Name, TComponent* Component) {
  Owned<TStream> image(ReadBinary(Node, Name));
  image->SetPosition(0);
  ReadComponentFromStream(image.get(), Component);
}

int32_t ReadInteger(TStream* Stream) {
  char bytes[4];
  Stream->SetPosition(0);
  Stream->ReadBuffer(bytes, 4);
  return static_cast<int32_t>(DecodeFixed32(bytes));
}

double ReadFloat(TStream* Stream) {
  char bytes[8];
  Stream->SetPosition(0);
  Stream->ReadBuffer(bytes, 8);
  return DecodeDouble(bytes);
}

bool ReadBoolean(TStream* Stream) {
  uint8_t value = 0;
  Stream->SetPosition(0);
  Stream->ReadBuffer(&value, 1);
  return value != 0;
}

std::string ReadText(TStream* Stream) { return StreamText(Stream); }

std::string ReadAscii(TStream* Stream) { return StreamText(Stream); }
