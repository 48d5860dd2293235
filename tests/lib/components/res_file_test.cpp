// Tests of the component framework's .RES editor, templates and components
// loaded from module resources; each .RES editor reads what the other
// writes.
#include "lib/components/res_file.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/sys/resources.h"
#include "lib/components/class_registry.h"
#include "lib/components/templates.h"
#include "lib/objects/res_file.h"
#include "lib/objects/string_collections.h"
#include "lib/streams/file_stream.h"
#include "lib/streams/memory_stream.h"
#include "lib/streams/stream_errors.h"
#include "tests/lib/components/stream_builder.h"
#include "tests/lib/objects/mem_stream.h"
#include "tests/support/damaged_copies.h"

namespace {

class TNote : public tSComponent {
  KALO_CLASS(TNote, tSComponent)
 public:
  TNote() : TNote(nullptr) {}
  explicit TNote(tSComponent* owner) : tSComponent(owner) {}
  std::string Text() const { return text_; }
  void SetText(std::string v) { text_ = std::move(v); }

 private:
  std::string text_;
};

}  // namespace

// Publishing Text makes it part of the component's stream; comparing it after a read shows that
// the right entry's data came through.
KALO_PUBLISHED(TNote) { p.Property("Text", &TNote::Text, &TNote::SetText); }

namespace {

// A memory stream that hands its bytes to `*out` when it is freed.
class KeptMemory : public tMemoryStream {
 public:
  // `out` is only written when the stream is destroyed, so the string must outlive it. The rewind
  // lets a reader begin at the first of the given bytes.
  explicit KeptMemory(std::string* out, const std::string& bytes = std::string()) : out_(out) {
    if (!bytes.empty()) WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    SetPosition(0);
  }
  // The bytes can still be read here because the base class, which holds them, is destroyed after
  // this body has run.
  ~KeptMemory() override { *out_ = stream_builder::Bytes(*this); }

 private:
  std::string* out_;
};

// Callers pass `Note(...).get()` straight into a call. The temporary owner lives until the end of
// that full expression, so the component exists throughout the call.
Owned<TNote> Note(const std::string& text) {
  auto n = MakeOwned<TNote>();
  n->SetText(text);
  return n;
}

class ComponentResTest : public ::testing::Test {
 protected:
  // Reading a component back starts from the class name in the stream, so TNote has to be
  // registered first.
  void SetUp() override { components::RegisterClasses({TNote::StaticClass()}); }
};

TEST_F(ComponentResTest, PutGetAndReadByTheObjectLibrary) {
  std::string bytes;
  {
    // The editor owns the stream it is given. `bytes` is filled only when the editor goes away at
    // the closing brace, which is why the writing has a block of its own.
    tResFile f(new KeptMemory(&bytes), false);
    f.SetCompression(coNone);
    f.Put(Note("first").get(), "ONE");
    f.Put(Note("second!").get(), "TWO");
  }
  std::string again;
  tResFile f(new KeptMemory(&again, bytes), true);
  EXPECT_EQ(f.Count(), 3);  // with the empty entry
  // Lookup ignores case: "two" finds the entry stored as "TWO". The caller owns the component that
  // Get returns.
  Owned<TNote> two(As<TNote>(f.Get("two")));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->Text(), "second!");
  EXPECT_EQ(f.Get("three"), nullptr);

  // The object library's editor sees the same entries and data.
  std::string out;
  objlib::tResFile other(new objlib_test::MemStream(bytes), true);
  ASSERT_EQ(other.Count(), 3);
  for (const auto& e : f.Index().Entries()) {
    SCOPED_TRACE(e.Name);
    objlib::tStream* s = other.GetLoad(e.Name);
    ASSERT_NE(s, nullptr);
    // Both buffers are sized from the same index entry, so the comparison covers the entry's whole
    // data. The empty entry has none, and its read from the object library is skipped.
    std::string data(e.DataSize, '\0');
    if (!data.empty()) s->Read(data.data(), static_cast<uint16_t>(data.size()));
    tStream* mine = f.GetLoad(e.Name);
    std::string expected(e.DataSize, '\0');
    mine->ReadBuffer(expected.data(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(data, expected);
    EXPECT_EQ(other.Index().Find(e.Name)->Type, e.Type);
  }
  EXPECT_EQ(other.Index().Find("ONE")->Type, resfmt::OrdinalName(86));
}

TEST_F(ComponentResTest, ReadsAndRewritesTheObjectLibrarysFile) {
  std::string bytes;
  {
    objlib::tResFile f(new objlib_test::KeptStream(&bytes), false);
    objlib::tStringCollection list(4, 4);
    f.Put(&list, "list");
    // Data is written by hand between GetStore and FinishStore. Three bytes need padding to reach
    // alignment, so the rewritten file is compared on its padding too.
    f.GetStore(resfmt::OrdinalName(10), "odd")->Write("xyz", 3);
    f.FinishStore("odd");
  }
  std::string rewritten;
  {
    tResFile f(new KeptMemory(&rewritten, bytes), false);
    ASSERT_EQ(f.Count(), 3);
    tStream* s = f.GetLoad("ODD");
    ASSERT_NE(s, nullptr);
    char data[3];
    s->ReadBuffer(data, 3);
    EXPECT_EQ(std::string(data, 3), "xyz");
    // Written back unchanged, alignment bytes included.
    f.Flush();
  }
  EXPECT_EQ(rewritten, bytes);
}

TEST_F(ComponentResTest, RepeatedNameKeepsTheFirstEntry) {
  std::string bytes;
  {
    tResFile f(new KeptMemory(&bytes), false);
    f.SetCompression(coNone);
    f.Put(Note("a").get(), "ONE");
  }
  // The entry "ONE" once more, with other data.
  std::string second;
  {
    tResFile f(new KeptMemory(&second), false);
    f.SetCompression(coNone);
    f.Put(Note("b").get(), "ONE");
  }
  std::string out;
  // Cutting off the first 32 bytes drops the second file's own empty entry, so just its "ONE"
  // follows the first file. The count is then 2: the empty entry and a single "ONE".
  tResFile f(new KeptMemory(&out, bytes + second.substr(32)), true);
  EXPECT_EQ(f.Count(), 2);
  Owned<TNote> one(As<TNote>(f.Get("ONE")));
  EXPECT_EQ(one->Text(), "a");
}

TEST_F(ComponentResTest, DamagedFilesFailCleanly) {
  std::string good;
  {
    tResFile f(new KeptMemory(&good), false);
    f.SetCompression(coNone);
    f.Put(Note("text").get(), "ONE");
  }
  // A damaged file may still load or may raise an Exception; both are accepted, while any other
  // exception type escapes and fails the test. Loading each entry makes damage inside the data
  // count as well as damage in the headers.
  auto open = [](const std::string& bytes) {
    // Declared before the editor because the stream writes to it on destruction, also when an
    // exception unwinds the block.
    std::string out;
    try {
      tResFile f(new KeptMemory(&out, bytes), true);
      for (const auto& e : f.Index().Entries()) f.GetLoad(e.Name);
    } catch (const Exception&) {
    }
  };
  ForEachDamagedCopy(good, {0xFF}, open);
  EXPECT_THROW(tResFile(nullptr, true), EReadError);
}

TEST_F(ComponentResTest, TemplatesAndComponentsFromModuleResources) {
  auto body = MakeOwned<tMemoryStream>();
  WriteComponent(*body, Note("шаблон").get(), coNone);
  // A second component directly behind the first in the same resource body is what makes the
  // template list two long; the single-template calls below return the first.
  WriteComponent(*body, Note("second").get(), coNone);
  const TModuleHandle module = 0x5EED;
  RegisterModuleResource(module, RT_COMPONENT, "GUESTCARD", stream_builder::Bytes(*body));

  auto list = GetTemplateList(module, "GuestCard");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(As<TNote>(list[0])->Text(), "шаблон");
  EXPECT_EQ(As<TNote>(list[1])->Text(), "second");
  // The list holds plain pointers that the caller must free one by one.
  for (tSComponent* c : list) FreeObject(c);

  Owned<TNote> first(As<TNote>(GlobalGetTemplate("guestcard")));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Text(), "шаблон");
  EXPECT_EQ(GlobalGetTemplate("NoSuchTemplate"), nullptr);
  EXPECT_FALSE(GlobalGetTemplateList("NoSuchTemplate").has_value());
  // A missing template is reported in three ways: the global single lookup returns null, the
  // global list lookup returns an empty optional, and the lookup in a given module throws.
  EXPECT_THROW(GetTemplate(module, "NoSuchTemplate"), EResNotFound);

  // A component that loads its own contents by name.
  auto loaded = CreateComponentFromResource<TNote>("GuestCard");
  EXPECT_EQ(loaded->Text(), "шаблон");
  auto fromModule = CreateComponentFromResource<TNote>("GuestCard", module);
  EXPECT_EQ(fromModule->Text(), "шаблон");
  try {
    CreateComponentFromResource<TNote>("Missing");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Ресурс Missing не найден");
  }
  // The registration is global to the process, so it is withdrawn to keep later lookups from
  // finding it.
  RemoveModuleResource(module, RT_COMPONENT, "GUESTCARD");

  // A template kept in a resource file of its own.
  TempDir dir;
  const std::string path = dir / "kalo_template.res";
  {
    // The file is opened for exclusive use, so the block has to close it before
    // GetTemplateFromFile opens the same path.
    tFileStream file(path, kStreamCreateAlways | kStreamReadWrite | kStreamShareExclusive);
    WriteComponentRes(file, "card", Note("из файла").get(), coNone);
  }
  Owned<TNote> fromFile(As<TNote>(GetTemplateFromFile(path)));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->Text(), "из файла");
  std::remove(path.c_str());
}

}  // namespace
