// Object records, the type registry, and the storing and loading contexts.
#include "lib/objects/object_stream.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/bus/bus.h"
#include "core/refs/obj_ref.h"
#include "lib/objects/object_record_format.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace objlib {

// Registers the library's own collection types; defined with them.
void RegisterBuiltinTypes();

// ---------------------------------------------------------------------------
// The type registry.

namespace {

std::vector<tStreamTypeEntry>& Registry() {
  static std::vector<tStreamTypeEntry> registry;
  static bool started = false;
  if (!started) {
    started = true;
    RegisterBuiltinTypes();
  }
  return registry;
}

bool NameMatches(const tStreamTypeEntry& e, const std::string& name) {
  return SameText(e.Name, name) || SameText(e.Type->Class->name, name);
}

}  // namespace

const std::vector<tStreamTypeEntry>& StreamTypes() { return Registry(); }

const tStreamTypeEntry* IsRegistred(int16_t id, const std::string& name) {
  for (const auto& e : Registry()) {
    if (name.empty() ? e.Id == id : NameMatches(e, name)) return &e;
  }
  return nullptr;
}

void RegisterTypeAs(const tStreamType* type, uint16_t id, const std::string& name) {
  const char* self = type->Class->name;
  const tStreamTypeEntry* found =
      id == 0 && name.empty() ? IsRegistred(0, self) : IsRegistred(static_cast<int16_t>(id), name);
  if (found != nullptr) {
    const char* other = found->Type->Class->name;
    if (!name.empty())
      throw Exception(Format("Под именем %s зарегистрирован класс %s", name.c_str(), other));
    if (found->Type->Class == type->Class) {
      throw Exception(Format("Повторная регистрация класса %s", self));
    }
    if (type->Class->InheritsFrom(found->Type->Class)) {
      throw Exception(Format("Метод класса %s.StoreID не переписан", self));
    }
    throw Exception(Format("Классы %s и %s имеют одинаковый StoreID", other, self));
  }
  std::string key = name.substr(0, 255);
  auto& reg = Registry();
  auto at = std::lower_bound(
      reg.begin(), reg.end(), key,
      [](const tStreamTypeEntry& e, const std::string& k) { return CompareText(e.Name, k) < 0; });
  reg.insert(at,
             tStreamTypeEntry{name.empty() ? static_cast<int16_t>(id) : int16_t{-1}, type, key});
}

void RegisterType(const tStreamType* type) {
  RegisterTypeAs(type, static_cast<uint16_t>(type->StoreId), std::string());
}

void RegisterTypes(std::initializer_list<const tStreamType*> types) {
  for (const tStreamType* t : types) RegisterType(t);
}

void UnRegisterType(const tStreamType* type) {
  auto& reg = Registry();
  auto it = std::find_if(reg.begin(), reg.end(), [type](const tStreamTypeEntry& e) {
    return e.Type->Class == type->Class;
  });
  if (it != reg.end()) reg.erase(it);
}

void UnRegisterTypes(std::initializer_list<const tStreamType*> types) {
  for (const tStreamType* t : types) UnRegisterType(t);
}

// ---------------------------------------------------------------------------
// Contexts.

namespace {

// The storing context of one stream.
class tStoreEnumerator : public tSObject {
  KALO_CLASS(tStoreEnumerator, tSObject)
 public:
  struct StoreRec {
    uint16_t Id;
    int32_t Pos = 0;  // of the object's record, 0 until it is put
  };

  explicit tStoreEnumerator(tStream& stream) : stream_(stream) {
    InstallEventHandler(&stream, kEvActiveStoreContext,
                        TComEventHandler::Bind<&tStoreEnumerator::hnd_Find>(this));
    InstallEventHandler(&stream, ev_Terminate,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    stream.WriteLong(kContextMagic);
    fieldPos_ = stream.GetPos();
    stream.WriteLong(0);
  }

  void hnd_Find(TComEvent& event) {
    *static_cast<tStoreEnumerator**>(event.Data) = this;
    event.Handled = true;
  }

  StoreRec& RecordOf(tSObject* obj) {
    auto it = records_.find(obj);
    if (it != records_.end()) return it->second;
    if (nextId_ > kMaxRefId) {
      throw ELog(EError(Format("Превышен предел количества сохраняемых объектов - %d.",
                               static_cast<int>(kMaxRefId))),
                 1);
    }
    return records_.emplace(obj, StoreRec{nextId_++}).first->second;
  }

  void AddReference(StoreRec& rec) {
    if (std::find(referenced_.begin(), referenced_.end(), &rec) == referenced_.end()) {
      referenced_.push_back(&rec);
    }
  }

  void WriteTable() {
    if (referenced_.empty()) return;
    int32_t t = stream_.GetPos() - fieldPos_;
    stream_.WriteLong(kContextMagic);
    stream_.WriteWord(static_cast<uint16_t>(referenced_.size()));
    for (const StoreRec* rec : referenced_) {
      stream_.WriteWord(rec->Id);
      stream_.WriteLong(static_cast<uint32_t>(rec->Pos - fieldPos_));
    }
    stream_.Seek(fieldPos_);
    stream_.WriteLong(static_cast<uint32_t>(t));
    stream_.Seek(stream_.GetSize());
  }

 private:
  tStream& stream_;
  std::map<tSObject*, StoreRec> records_;  // sorted by object pointer
  std::vector<StoreRec*> referenced_;      // each at most once, in order of first reference
  int32_t fieldPos_ = 0;
  uint16_t nextId_ = 1;
};

// The loading context of one stream.
class tLoadEnumerator : public tSObject {
  KALO_CLASS(tLoadEnumerator, tSObject)
 public:
  struct WaitingField {
    void* Field;
    TRefFieldSetter Setter;
  };
  struct PendingHandler {
    std::string Id;
    TComEventHandler Handler;
  };
  struct ReferenceRec {
    tSObject* Obj = nullptr;
    uint16_t Id = 0;
    int32_t Pos = 0;
    std::vector<WaitingField> Fields;
    std::vector<PendingHandler> Handlers;
  };

  explicit tLoadEnumerator(tStream& stream) : stream_(stream) {
    InstallEventHandler(&stream, kEvActiveLoadContext,
                        TComEventHandler::Bind<&tLoadEnumerator::hnd_Find>(this));
    InstallEventHandler(&stream, ev_Terminate,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    ReadHeader();
  }

  void hnd_Find(TComEvent& event) {
    *static_cast<tLoadEnumerator**>(event.Data) = this;
    event.Handled = true;
  }

  ReferenceRec* ById(uint16_t id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  void AddField(ReferenceRec* rec, void* field, TRefFieldSetter setter) {
    rec->Fields.push_back({field, setter});
    log_.push_back({rec, true});
  }
  void AddHandler(ReferenceRec* rec, std::string_view id, const TComEventHandler& handler) {
    rec->Handlers.push_back({std::string(id), handler});
    log_.push_back({rec, false});
  }
  // What a record has arranged so far, to take back when it fails. The weak
  // references a failed load constructor made need no taking back: they die
  // on their owner's kEvBeforeFree, which the owner's base destructor sends
  // while the constructor's exception unwinds.
  struct Mark {
    size_t Log;
  };
  Mark Marked() const { return {log_.size()}; }
  // The record failed: its objects (and those of the records inside it) are
  // gone, so no field of theirs may be filled and no handler of theirs
  // installed later.
  void RecordFailed(Mark mark) {
    while (log_.size() > mark.Log) {
      auto [rec, isField] = log_.back();
      if (isField) {
        rec->Fields.pop_back();
      } else {
        rec->Handlers.pop_back();
      }
      log_.pop_back();
    }
  }

  // Counts the object records being read on this stream, one inside the
  // other (sub-objects of extension blocks, items of collections). Damaged
  // data can nest blocks without end; past the bound the stream reports a
  // read error instead of exhausting the stack.
  void EnterRecord() {
    if (depth_ >= kMaxRecordNesting) stream_.RaiseException(kStReadError, depth_);
    ++depth_;
  }
  void LeaveRecord() { --depth_; }

  void ObjectLoaded(int32_t pos, tSObject* obj) {
    auto it = std::lower_bound(byPos_.begin(), byPos_.end(), pos,
                               [](const auto& r, int32_t p) { return r->Pos < p; });
    if (it != byPos_.end() && (*it)->Pos == pos) (*it)->Obj = obj;
  }

  // Fills the waiting fields and installs the queued handlers, in record
  // position order.
  void Resolve() {
    for (const auto& rec : byPos_) {
      for (const WaitingField& f : rec->Fields) f.Setter(f.Field, rec->Obj);
      if (rec->Obj == nullptr) continue;
      for (const PendingHandler& h : rec->Handlers) InstallEventHandler(rec->Obj, h.Id, h.Handler);
    }
  }

 private:
  // base + offset as a position of this stream; a damaged table offset that
  // points outside it is a read error (never a wrapped-around position).
  int32_t InStream(int32_t base, int32_t offset) {
    int64_t pos = int64_t{base} + offset;
    if (pos < 0 || pos > stream_.GetSize()) stream_.RaiseException(kStReadError, 0);
    return static_cast<int32_t>(pos);
  }

  void ReadHeader() {
    int32_t p0 = stream_.GetPos();
    if (stream_.GetSize() - p0 < 4) return;
    uint32_t magic = stream_.ReadLong();
    if (magic != kContextMagic && magic != kContextMagicAbsolute) {
      stream_.Seek(p0);
      return;
    }
    int32_t base = magic == kContextMagic ? stream_.GetPos() : 0;
    try {
      auto offset = static_cast<int32_t>(stream_.ReadLong());
      if (offset == 0) return;
      int32_t after = stream_.GetPos();
      stream_.Seek(InStream(base, offset));
      uint32_t tableMagic = stream_.ReadLong();
      if (tableMagic != kContextMagic && tableMagic != kContextMagicAbsolute) {
        stream_.RaiseException(kStReadError, 0);
      }
      uint16_t count = stream_.ReadWord();
      // One record per entry actually read: a corrupt count cannot allocate
      // ahead of the data.
      for (uint16_t i = 0; i < count; ++i) {
        auto rec = std::make_unique<ReferenceRec>();
        rec->Id = stream_.ReadWord();
        // A position no record can have (outside the 32-bit range) loads as nil.
        int64_t pos = int64_t{base} + static_cast<int32_t>(stream_.ReadLong());
        rec->Pos = pos < 0 || pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
        byPos_.push_back(std::move(rec));
      }
      std::stable_sort(byPos_.begin(), byPos_.end(),
                       [](const auto& a, const auto& b) { return a->Pos < b->Pos; });
      for (const auto& rec : byPos_) byId_.emplace(rec->Id, rec.get());
      stream_.Seek(after);
    } catch (const EStreamException&) {
      byPos_.clear();
      byId_.clear();
      stream_.Seek(p0);
    }
  }

  struct Registration {
    ReferenceRec* Rec;
    bool IsField;  // else a pending handler
  };

  tStream& stream_;
  int depth_ = 0;
  std::vector<Registration> log_;  // in the order made
  std::vector<std::unique_ptr<ReferenceRec>> byPos_;
  std::map<uint16_t, ReferenceRec*> byId_;
};

template <class T>
T* ActiveContext(tStream& stream, std::string_view id) {
  T* result = nullptr;
  SendEvent(&stream, id, &result);
  return result;
}

tStoreEnumerator* ActiveStore(tStream& s) {
  return ActiveContext<tStoreEnumerator>(s, kEvActiveStoreContext);
}
tLoadEnumerator* ActiveLoad(tStream& s) {
  return ActiveContext<tLoadEnumerator>(s, kEvActiveLoadContext);
}

// Ends a loading context opened by this call. On the failure path the
// objects whose fields wait may be gone, so nothing is resolved then.
void EndLoad(tStream& stream, int16_t created, bool resolve) {
  if (created <= 0) return;
  Owned<tLoadEnumerator> ctx(ActiveLoad(stream));
  if (ctx == nullptr) return;
  if (!resolve) return;
  ctx->Resolve();
  ctx.reset();
  SendEvent(&stream, _ev_LoadCommit, &stream);
}

}  // namespace

void PrepareStore(tStream& stream, int16_t& created) {
  created = 0;
  if (ActiveStore(stream) != nullptr) return;
  new tStoreEnumerator(stream);
  created = 1;
}

void CommitStore(tStream& stream, int16_t created) {
  if (created <= 0) return;
  Owned<tStoreEnumerator> ctx(ActiveStore(stream));
  if (ctx != nullptr) ctx->WriteTable();
}

void StoreObjectRef(tStream& stream, tSObject* obj) {
  tStoreEnumerator* ctx = ActiveStore(stream);
  if (ctx == nullptr) return;
  uint16_t id = kNilRefId;
  if (obj != nullptr) {
    auto& rec = ctx->RecordOf(obj);
    ctx->AddReference(rec);
    id = rec.Id;
  }
  stream.WriteWord(id);
}

void PrepareLoad(tStream& stream, int16_t& created) {
  created = 0;
  if (ActiveLoad(stream) != nullptr) return;
  new tLoadEnumerator(stream);
  created = 1;
}

void CommitLoad(tStream& stream, int16_t created) { EndLoad(stream, created, true); }

uint16_t RestoreObjectRefTo(tStream& stream, void* field, TRefFieldSetter setter) {
  uint16_t id = stream.ReadWord();
  if (id == kNilRefId || id == 0) return 0;
  tLoadEnumerator* ctx = ActiveLoad(stream);
  if (ctx == nullptr) return 0;
  auto* rec = ctx->ById(id);
  if (rec == nullptr) return 0;
  ctx->AddField(rec, field, setter);
  return id;
}

uint16_t RestoreObjRefTo(tSObject* owner, tStream& stream, void* field, TRefFieldSetter setter) {
  uint16_t id = RestoreObjectRefTo(stream, field, setter);
  if (id == 0 || owner == nullptr) return id;
  auto* ref =
      new TObjRef(field, [](void* f, TObject* value) { *static_cast<TObject**>(f) = value; });
  InstallEventHandler(owner, kEvFindObjRef, ref->FindRefHandler());
  InstallEventHandler(owner, ev_Terminate, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(ref));
  RestoreEventHandler(stream, reinterpret_cast<const void*>(static_cast<uintptr_t>(id)),
                      ev_Terminate, ref->ClearRefHandler());
  return id;
}

void RestoreEventHandler(tStream& stream, const void* obj, std::string_view id,
                         const TComEventHandler& handler) {
  auto value = reinterpret_cast<uintptr_t>(obj);
  if (value == 0 || value > kMaxRefId) return;
  tLoadEnumerator* ctx = ActiveLoad(stream);
  if (ctx == nullptr) return;
  if (auto* rec = ctx->ById(static_cast<uint16_t>(value))) ctx->AddHandler(rec, id, handler);
}

// ---------------------------------------------------------------------------
// Extension blocks.

int32_t PrepareDataWrite(tStream& stream) {
  int32_t start = stream.GetPos();
  static const char kZeros[kExtBlockHeaderSize] = {};
  stream.Write(kZeros, kExtBlockHeaderSize);
  return start;
}

void CommitDataWrite(tStream& stream, int32_t start, uint8_t version) {
  int32_t current = stream.GetPos();
  int32_t length = current - start;
  // A longer block would be misread: its length field cannot tell it.
  if (length > 0xFFFF) stream.RaiseException(kStWriteError, length);
  if (start == current) return;
  stream.Seek(start);
  stream.WriteByte(kExtBlockStart);
  stream.WriteByte(version);
  stream.WriteWord(static_cast<uint16_t>(length));
  stream.WriteByte(kExtBlockEnd);
  stream.Seek(current);
}

void ReadVersion(tStream& stream, trVersionInfo& info) {
  info.Version = 255;
  int32_t start = stream.GetPos();
  info.End = start;
  if (stream.GetSize() - start < kExtBlockHeaderSize) return;
  char h[kExtBlockHeaderSize];
  stream.Read(h, kExtBlockHeaderSize);
  if (static_cast<uint8_t>(h[0]) == kExtBlockStart && static_cast<uint8_t>(h[4]) == kExtBlockEnd) {
    info.Version = static_cast<uint8_t>(h[1]);
    info.End = start + DecodeFixed16(h + 2);
  } else {
    stream.Seek(start);
  }
}

// ---------------------------------------------------------------------------
// Object records.

void tStream::Put(tSObject* obj) {
  CheckByteStream();
  int16_t created = 0;
  PrepareStore(*this, created);
  try {
    if (obj == nullptr) {
      WriteWord(kNilObjectMarker);
    } else {
      int32_t pos = GetPos();
      WriteWord(kClassNameMarker);
      std::string name = obj->ClassName();
      if (name.size() > 255) RaiseException(kStPutError, 0);
      WriteByte(static_cast<uint8_t>(name.size()));
      Write(name.data(), static_cast<uint16_t>(name.size()));
      obj->Store(*this);
      if (tStoreEnumerator* ctx = ActiveStore(*this)) ctx->RecordOf(obj).Pos = pos;
      int32_t p2 = GetPos();
      int32_t start = PrepareDataWrite(*this);
      int32_t p3 = GetPos();
      SendEvent(obj, _ev_Store, this);
      if (GetPos() > p3) {
        CommitDataWrite(*this, start, kExtBlockVersion);
      } else {
        Seek(p2);
        Truncate();
      }
    }
  } catch (...) {
    // The first failure is the one to report.
    LogFailureOf("Поток объектов: контекст записи не закрыт", [&] { CommitStore(*this, created); });
    throw;
  }
  CommitStore(*this, created);
}

tSObject* tStream::Get() {
  CheckByteStream();
  int16_t created = 0;
  PrepareLoad(*this, created);
  Owned<tSObject> obj;
  tLoadEnumerator* ctx = ActiveLoad(*this);
  tLoadEnumerator::Mark mark{};
  bool entered = false;
  try {
    if (ctx != nullptr) {
      ctx->EnterRecord();
      entered = true;
      mark = ctx->Marked();
    }
    int32_t pos = GetPos();
    uint16_t marker = ReadWord();
    if (marker != kNilObjectMarker) {
      const tStreamTypeEntry* entry = nullptr;
      if (marker == kClassNameMarker) {
        std::string name = ReadShortStr();
        for (const auto& e : StreamTypes()) {
          if (e.Name.empty() ? SameText(e.Type->Class->name, name) : SameText(e.Name, name)) {
            entry = &e;
            break;
          }
        }
      } else {
        for (const auto& e : StreamTypes()) {
          if (e.Id == static_cast<int16_t>(marker)) {
            entry = &e;
            break;
          }
        }
      }
      if (entry == nullptr) RaiseException(kStGetError, static_cast<int16_t>(marker));
      obj.reset(entry->Type->Load(*this));
      if (ctx != nullptr) ctx->ObjectLoaded(pos, obj.get());
      trVersionInfo info;
      ReadVersion(*this, info);
      // The objects of the extension block were stored for this object:
      // they die with it (a sub-object freed earlier drops the handler).
      while (GetPos() < info.End) {
        if (tSObject* sub = Get()) {
          InstallEventHandler(obj.get(), ev_Terminate,
                              TComEventHandler::Bind<&TSBaseClass::CloseSelf>(sub));
        }
      }
    }
  } catch (...) {
    if (entered) {
      ctx->RecordFailed(mark);
      ctx->LeaveRecord();
    }
    if (created > 0) {
      LogFailureOf("Поток объектов: контекст загрузки не закрыт",
                   [&] { EndLoad(*this, created, false); });
    }
    throw;
  }
  if (entered) ctx->LeaveRecord();
  CommitLoad(*this, created);
  return obj.release();
}

// ---------------------------------------------------------------------------
// tSObject.

tSObject::tSObject(tStream&) {}

void tSObject::Store(tStream&) {}

void tSObject::StoreSelf(TComEvent& event) {
  PassEvent(event);
  if (!event.Handled && event.Data != nullptr) static_cast<tStream*>(event.Data)->Put(this);
}

}  // namespace objlib
