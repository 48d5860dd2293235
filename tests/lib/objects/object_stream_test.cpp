// Tests of object records, the type registry, references between objects and
// extension blocks, against streams built by hand from the record layout.
#include "lib/objects/object_stream.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/bus/bus.h"
#include "lib/objects/object_record_format.h"
#include "tests/lib/objects/mem_stream.h"

using namespace objlib;
using objlib_test::Bytes;
using objlib_test::MemStream;

namespace {

class tPoint : public tSObject {
  KALO_CLASS(tPoint, tSObject)
 public:
  explicit tPoint(uint16_t v = 0) : value(v) {}
  explicit tPoint(tStream& s) : tSObject(s) { value = s.ReadWord(); }
  static int16_t StoreID() { return 200; }
  void Store(tStream& s) override {
    tSObject::Store(s);
    s.WriteWord(value);
  }
  uint16_t value;
};

// Does not declare a StoreID of its own.
class tPointChild : public tPoint {
  KALO_CLASS(tPointChild, tPoint)
 public:
  using tPoint::tPoint;
};

// Unrelated to tPoint but with the same id.
class tOther : public tSObject {
  KALO_CLASS(tOther, tSObject)
 public:
  tOther() = default;
  explicit tOther(tStream& s) : tSObject(s) {}
  static int16_t StoreID() { return 200; }
};

// Loaded notes, while they live.
std::vector<tSObject*> gLoadedNotes;

class tNote : public tSObject {
  KALO_CLASS(tNote, tSObject)
 public:
  explicit tNote(uint16_t v = 0) : value(v) {}
  explicit tNote(tStream& s) : tSObject(s) {
    value = s.ReadWord();
    gLoadedNotes.push_back(this);
  }
  ~tNote() override { std::erase(gLoadedNotes, this); }
  static int16_t StoreID() { return 201; }
  void Store(tStream& s) override { s.WriteWord(value); }
  uint16_t value;
};

class tNode : public tSObject {
  KALO_CLASS(tNode, tSObject)
 public:
  explicit tNode(uint16_t t = 0) : tag(t) {}
  explicit tNode(tStream& s) : tSObject(s) {
    tag = s.ReadWord();
    RestoreObjectRef(s, next);
    heldDuringLoad = reinterpret_cast<uintptr_t>(next);
  }
  static int16_t StoreID() { return 202; }
  void Store(tStream& s) override {
    s.WriteWord(tag);
    StoreObjectRef(s, next);
  }
  uint16_t tag;
  tNode* next = nullptr;
  uintptr_t heldDuringLoad = 0;
};

class ObjectStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTypes({TypeOf<tPoint>(), TypeOf<tNote>(), TypeOf<tNode>()}); }
  void TearDown() override {
    UnRegisterTypes({TypeOf<tPoint>(), TypeOf<tNote>(), TypeOf<tNode>()});
    gLoadedNotes.clear();
  }
};

template <class T>
Owned<T> GetAs(tStream& s) {
  tSObject* obj = s.Get();
  Owned<T> owned(dynamic_cast<T*>(obj));
  if (owned == nullptr) FreeObject(obj);
  return owned;
}

EStreamException GetError(tStream& s) {
  try {
    Owned<tSObject> obj(s.Get());
  } catch (const EStreamException& e) {
    return e;
  }
  ADD_FAILURE() << "no stream error";
  return EStreamException(1, 0, "");
}

const std::string kHeaderNoTable = Bytes({0xD4, 0x02, 0x96, 0x49, 0, 0, 0, 0});

}  // namespace

TEST_F(ObjectStreamTest, PutWritesContextHeaderAndRecord) {
  MemStream nil;
  nil.Put(nullptr);
  EXPECT_EQ(nil.data, kHeaderNoTable + Bytes({0, 0}));

  MemStream s;
  tPoint p(7);
  s.Put(&p);
  // No _ev_Store handler wrote anything: the 5 placeholder bytes are cut off.
  EXPECT_EQ(s.data, kHeaderNoTable + Bytes({0xFF, 0xFF, 6, 't', 'P', 'o', 'i', 'n', 't', 7, 0}));
  s.Seek(0);
  EXPECT_EQ(GetAs<tPoint>(s)->value, 7);
  EXPECT_EQ(s.GetPos(), s.GetSize());
}

TEST_F(ObjectStreamTest, GetFindsClassByNameByRegisteredNameOrById) {
  RegisterTypeAs(TypeOf<tPointChild>(), 0, "OldPoint");
  struct Case {
    std::string bytes;
    uint16_t value;
    const char* cls;
  };
  const Case cases[] = {
      // no context header: the record is read from the same position
      {Bytes({0xFF, 0xFF, 6, 't', 'p', 'O', 'I', 'N', 'T', 3, 0}), 3, "tPoint"},
      {Bytes({200, 0, 4, 0}), 4, "tPoint"},  // a numeric marker of an earlier writer
      {Bytes({0xFF, 0xFF, 8, 'o', 'l', 'd', 'p', 'o', 'i', 'n', 't', 5, 0}), 5, "tPointChild"},
  };
  for (const Case& c : cases) {
    MemStream s(c.bytes);
    Owned<tPoint> obj = GetAs<tPoint>(s);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ClassName(), c.cls);
    EXPECT_EQ(obj->value, c.value);
  }
  UnRegisterType(TypeOf<tPointChild>());
  EXPECT_EQ(IsRegistred(0, "OldPoint"), nullptr);
}

TEST_F(ObjectStreamTest, UnknownTypeIsErrorMinus5WithMarker) {
  MemStream byName(Bytes({0xFF, 0xFF, 3, 'x', 'y', 'z'}));
  auto e = GetError(byName);
  EXPECT_EQ(e.Status, kStGetError);
  EXPECT_EQ(e.Info, -1);
  MemStream byId(Bytes({0x34, 0x92}));
  EXPECT_EQ(GetError(byId).Info, static_cast<int16_t>(0x9234));
  MemStream truncated(Bytes({0xFF, 0xFF, 6, 't', 'P', 'o', 'i', 'n', 't', 7}));
  EXPECT_EQ(GetError(truncated).Status, kStReadError);
  // A failed Get leaves no loading context behind on the stream.
  EXPECT_EQ(GetEventInfo(&truncated, kEvActiveLoadContext), nullptr);
}

TEST_F(ObjectStreamTest, RegistrationConflicts) {
  struct Case {
    const tStreamType* type;
    uint16_t id;
    std::string name;
    std::string message;
  };
  RegisterTypeAs(TypeOf<tNote>(), 0, "OldNote");
  const Case cases[] = {
      {TypeOf<tPoint>(), 200, "", "Повторная регистрация класса tPoint"},
      {TypeOf<tPointChild>(), 200, "", "Метод класса tPointChild.StoreID не переписан"},
      {TypeOf<tOther>(), 200, "", "Классы tPoint и tOther имеют одинаковый StoreID"},
      {TypeOf<tPoint>(), 0, "OLDNOTE", "Под именем OLDNOTE зарегистрирован класс tNote"},
  };
  for (const Case& c : cases) {
    try {
      RegisterTypeAs(c.type, c.id, c.name);
      ADD_FAILURE() << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  UnRegisterType(TypeOf<tNote>());
  UnRegisterType(TypeOf<tNote>());
  RegisterType(TypeOf<tNote>());
}

TEST_F(ObjectStreamTest, ExtensionBlockCarriesStoreHandlersObjects) {
  auto p = MakeOwned<tPoint>(7);
  auto note = MakeOwned<tNote>(9);
  InstallEventHandler(p.get(), _ev_Store, note->StoreSelfHandler());
  MemStream s;
  s.Put(p.get());
  EXPECT_EQ(s.data, kHeaderNoTable + Bytes({0xFF, 0xFF, 6,  't', 'P',  'o', 'i', 'n', 't', 7, 0,  //
                                            0xFA, 1,    15, 0,   0xFB,                            //
                                            0xFF, 0xFF, 5,  't', 'N',  'o', 't', 'e', 9,   0}));
  s.Seek(0);
  Owned<tPoint> loaded = GetAs<tPoint>(s);
  EXPECT_EQ(loaded->value, 7);
  ASSERT_EQ(gLoadedNotes.size(), 1u);
  EXPECT_EQ(static_cast<tNote*>(gLoadedNotes[0])->value, 9);
  EXPECT_EQ(s.GetPos(), s.GetSize());
  // The note was stored for the point: it dies with it.
  loaded.reset();
  EXPECT_TRUE(gLoadedNotes.empty());

  // A sub-object freed first leaves the point nothing to free.
  s.Seek(0);
  loaded = GetAs<tPoint>(s);
  ASSERT_EQ(gLoadedNotes.size(), 1u);
  FreeObject(gLoadedNotes[0]);
  loaded.reset();
}

// Its load constructor takes a weak reference to another object and then
// fails when its tag is 1.
class tFailingRef : public tSObject {
  KALO_CLASS(tFailingRef, tSObject)
 public:
  explicit tFailingRef(uint16_t t, tSObject* to) : tag(t), target(to) {}
  explicit tFailingRef(tStream& s) : tSObject(s) {
    tag = s.ReadWord();
    RestoreObjRef(this, s, target);
    if (tag == 1) throw EError("load failed");
  }
  static int16_t StoreID() { return 204; }
  void Store(tStream& s) override {
    s.WriteWord(tag);
    StoreObjectRef(s, target);
  }
  uint16_t tag;
  tSObject* target = nullptr;
};

TEST_F(ObjectStreamTest, FailedLoadConstructorLeavesNoReferenceBehind) {
  RegisterType(TypeOf<tFailingRef>());
  tPoint point(5);
  tFailingRef failing(1, &point);
  tFailingRef good(2, &point);
  MemStream s;
  int16_t created = 0;
  PrepareStore(s, created);
  s.Put(&point);
  s.Put(&good);
  s.Put(&failing);
  CommitStore(s, created);

  s.Seek(0);
  PrepareLoad(s, created);
  Owned<tSObject> loadedPoint(s.Get());
  Owned<tSObject> loadedGood(s.Get());
  EXPECT_THROW(s.Get(), EError);
  // The caller goes on: the failed object's field is never filled, its
  // weak reference is gone, and the good object's reference resolves.
  CommitLoad(s, created);
  EXPECT_EQ(static_cast<tFailingRef*>(loadedGood.get())->target, loadedPoint.get());
  loadedPoint.reset();
  EXPECT_EQ(static_cast<tFailingRef*>(loadedGood.get())->target, nullptr);  // a weak reference
  loadedGood.reset();
  UnRegisterType(TypeOf<tFailingRef>());
}

// Two nodes that point at each other, stored in one context.
const std::string kTwoNodes =
    Bytes({0xD4, 0x02, 0x96, 0x49, 28,  0,   0,   0,                 // header, table at 4 + 28
           0xFF, 0xFF, 5,    't',  'N', 'o', 'd', 'e', 1,  0, 1, 0,  // a: tag 1, next id 1
           0xFF, 0xFF, 5,    't',  'N', 'o', 'd', 'e', 2,  0, 2, 0,  // b: tag 2, next id 2
           0xD4, 0x02, 0x96, 0x49, 2,   0,   1,   0,   16, 0, 0, 0, 2, 0, 4, 0, 0, 0});

TEST_F(ObjectStreamTest, ReferencesAreWrittenAsIdsWithATable) {
  tNode a(1), b(2);
  a.next = &b;
  b.next = &a;
  MemStream s;
  int16_t created = 0;
  PrepareStore(s, created);
  EXPECT_EQ(created, 1);
  s.Put(&a);
  s.Put(&b);
  CommitStore(s, created);
  EXPECT_EQ(s.data, kTwoNodes);
  EXPECT_EQ(GetEventInfo(&s, kEvActiveStoreContext), nullptr);
}

TEST_F(ObjectStreamTest, ReferencesResolveWhenTheLoadingContextEnds) {
  struct Case {
    std::string bytes;
    int32_t start;
  };
  // The same stream with the absolute magic: offsets are stream positions.
  std::string absolute = kTwoNodes;
  absolute[0] = static_cast<char>(0xD2);
  absolute[4] = 32;
  absolute[32] = static_cast<char>(0xD2);
  absolute[40] = 20;
  absolute[46] = 8;
  for (const std::string& bytes : {kTwoNodes, absolute}) {
    MemStream s(bytes);
    int16_t created = 0;
    PrepareLoad(s, created);
    Owned<tNode> a = GetAs<tNode>(s);
    Owned<tNode> b = GetAs<tNode>(s);
    // Until the end of the context the fields hold the id numbers.
    EXPECT_EQ(a->heldDuringLoad, 1u);
    EXPECT_EQ(b->heldDuringLoad, 2u);
    CommitLoad(s, created);
    EXPECT_EQ(a->next, b.get());
    EXPECT_EQ(b->next, a.get());
  }
}

TEST_F(ObjectStreamTest, CorruptOrMissingTargetsLoadAsNil) {
  // A reference to an object that was never put: its table offset is negative.
  tNode a(1), ghost(9);
  a.next = &ghost;
  MemStream s;
  s.Put(&a);
  EXPECT_EQ(s.data.substr(s.data.size() - 12),
            Bytes({0xD4, 0x02, 0x96, 0x49, 1, 0, 1, 0, 0xFC, 0xFF, 0xFF, 0xFF}));
  s.Seek(0);
  EXPECT_EQ(GetAs<tNode>(s)->next, nullptr);

  // A table offset beyond the stream: the header is given up and the record
  // reading starts at the magic, which is no known type.
  std::string bad = kTwoNodes;
  bad[4] = 100;
  MemStream far(bad);
  EXPECT_EQ(GetError(far).Status, kStGetError);

  // A table offset whose sum with the base passes the 32-bit range.
  std::string wrap = kTwoNodes;
  wrap.replace(4, 4, Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
  MemStream wrapped(wrap);
  EXPECT_EQ(GetError(wrapped).Status, kStGetError);

  // The record offset of a (id 2) past the 32-bit range: references to a
  // load as nil, the one to b still resolves.
  std::string farRecord = kTwoNodes;
  farRecord.replace(46, 4, Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
  MemStream fr(farRecord);
  int16_t created = 0;
  PrepareLoad(fr, created);
  Owned<tNode> ra = GetAs<tNode>(fr);
  Owned<tNode> rb = GetAs<tNode>(fr);
  CommitLoad(fr, created);
  EXPECT_EQ(rb->next, nullptr);
  EXPECT_EQ(ra->next, rb.get());

  // A table whose count claims more entries than the stream holds.
  std::string shortTable = kTwoNodes;
  shortTable[36] = static_cast<char>(0xFF);
  shortTable[37] = static_cast<char>(0xFF);
  MemStream cut(shortTable);
  EXPECT_EQ(GetError(cut).Status, kStGetError);
}

TEST_F(ObjectStreamTest, ExtensionBlockHeaders) {
  MemStream s(std::string("abc"));
  s.Seek(3);
  int32_t start = PrepareDataWrite(s);
  s.WriteString("xy");
  CommitDataWrite(s, start, 1);
  EXPECT_EQ(s.data, "abc" + Bytes({0xFA, 1, 7, 0, 0xFB, 'x', 'y'}));
  EXPECT_EQ(s.GetPos(), 10);
  trVersionInfo info;
  s.Seek(3);
  ReadVersion(s, info);
  EXPECT_EQ(info.Version, 1);
  EXPECT_EQ(info.End, 10);
  s.Seek(0);
  ReadVersion(s, info);
  EXPECT_EQ(info.Version, 255);
  EXPECT_EQ(s.GetPos(), 0);

  // A block longer than its 16-bit length can tell is refused.
  MemStream big;
  start = PrepareDataWrite(big);
  std::string block(70000, 'b');
  StreamWriteLargeBlock(big, block.data(), 70000);
  try {
    CommitDataWrite(big, start, 1);
    ADD_FAILURE();
  } catch (const EStreamException& e) {
    EXPECT_EQ(e.Status, kStWriteError);
  }
}

namespace {

// Tracks its live instances, so that a test can see what Get freed.
class tNested : public tSObject {
  KALO_CLASS(tNested, tSObject)
 public:
  explicit tNested(tStream& s) : tSObject(s) { live.insert(this); }
  ~tNested() override { live.erase(this); }
  static int16_t StoreID() { return 203; }
  static inline std::set<tNested*> live;
};

// `levels` records of tNested, each but the last carrying the next one in its
// extension block.
std::string NestedRecords(int levels) {
  const std::string record = Bytes({0xFF, 0xFF, 7, 't', 'N', 'e', 's', 't', 'e', 'd'});
  std::string inner;
  for (int i = 0; i < levels; ++i) {
    if (inner.empty()) {
      inner = record;
      continue;
    }
    auto length = static_cast<uint16_t>(5 + inner.size());
    inner = record + Bytes({0xFA, 1, length & 0xFF, length >> 8, 0xFB}) + inner;
  }
  return inner;
}

}  // namespace

TEST_F(ObjectStreamTest, NestingOfExtensionBlocksIsBounded) {
  RegisterType(TypeOf<tNested>());
  {
    MemStream s(NestedRecords(kMaxRecordNesting));
    Owned<tSObject> outer(s.Get());
    EXPECT_EQ(s.GetPos(), s.GetSize());
    EXPECT_EQ(tNested::live.size(), static_cast<size_t>(kMaxRecordNesting));
    outer.reset();  // each sub-object dies with the object it was stored for
    EXPECT_TRUE(tNested::live.empty());
  }
  {
    MemStream s(NestedRecords(kMaxRecordNesting + 1));
    EXPECT_EQ(GetError(s).Status, kStReadError);
    EXPECT_TRUE(tNested::live.empty());
    // The failed Get ended its context: the stream reads afresh.
    s.Seek(0);
    EXPECT_EQ(GetError(s).Status, kStReadError);
  }
  UnRegisterType(TypeOf<tNested>());
}

TEST_F(ObjectStreamTest, StoreIdsAreLimitedTo65534) {
  std::vector<Owned<tPoint>> points;
  for (int i = 0; i < 65535; ++i) points.push_back(MakeOwned<tPoint>());
  MemStream s;
  int16_t created = 0;
  PrepareStore(s, created);
  for (int i = 0; i < 65534; ++i) StoreObjectRef(s, points[i].get());
  try {
    StoreObjectRef(s, points[65534].get());
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Превышен предел количества сохраняемых объектов - 65534.");
    EXPECT_TRUE(e.GetExceptionFlag(0));
  }
  CommitStore(s, created);
}
