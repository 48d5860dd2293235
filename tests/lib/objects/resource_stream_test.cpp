// Tests of module resources read by the object library.
#include "lib/objects/resource_stream.h"

#include <gtest/gtest.h>

#include "core/text/short_str.h"
#include "tests/lib/objects/mem_stream.h"

using namespace objlib;

namespace {

TEST(ObjectResourcesTest, StoredObjectsAndStreams) {
  objlib_test::MemStream record;
  tStringCollection list(4, 4);
  list.Insert(NewShortStr("room"));
  record.Put(&list);
  const TModuleHandle module = 0xB0B;
  // The resource holds exactly the bytes that Put wrote for the list, so Get can rebuild the
  // object from them. Lookups below use other letter case than the registered name.
  RegisterModuleResource(module, RT_OBJECT, "ROOMS", record.data);

  Owned<tSObject> obj(Get(module, "rooms", true));
  auto* got = dynamic_cast<tStringCollection*>(obj.get());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(got->At(0))), "room");

  auto s = GetForLoad(module, "Rooms", true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSize(), static_cast<int32_t>(record.data.size()));
  char b[2];
  // One byte is left from here, so the two-byte read in the first step overruns the end by one.
  s->Seek(s->GetSize() - 1);
  const struct {
    std::function<void()> step;
    int code;
  } failures[] = {{[&] { s->Read(b, 2); }, kStReadError},
                  {[&] { s->Seek(s->GetSize() + 1); }, kStReadError},
                  {[&] { s->Write(b, 1); }, kStWriteError},
                  {[&] { s->Truncate(); }, kStError}};
  for (const auto& f : failures) {
    try {
      f.step();
      ADD_FAILURE() << f.code;
    } catch (const EStreamException& e) {
      EXPECT_EQ(e.Status, f.code);
    }
  }

  EXPECT_EQ(GetForLoad(module, "none", false), nullptr);
  EXPECT_EQ(Get(module, "none", false), nullptr);
  try {
    Get(module, "none", true);
    FAIL();
  } catch (const EError& e) {
    // The message shows the name in capitals, whatever case was asked for, and the module handle
    // as lowercase hex after a dollar sign.
    EXPECT_EQ(e.Message(), "Ресурс \"NONE\" отсутствует в модуле \"$b0b\".");
  }
  RemoveModuleResource(module, RT_OBJECT, "ROOMS");
}

TEST(ObjectResourcesTest, StringListInIdOrder) {
  const TModuleHandle module = 0xB0C;
  RegisterModuleResource(module, RT_STRING, "#101", "Номер");
  RegisterModuleResource(module, RT_STRING, "#100", "Гость");
  RegisterModuleResource(module, RT_STRING, "#103", std::string(300, 'x'));
  // Asks for four ids from 100 on. Id 102 isn't registered and gives an empty string, which keeps
  // item i at id 100 + i. The 300 characters of id 103 are cut to 255, the most a short string's
  // length byte can express.
  Owned<tStringCollection> list(GetStrList(100, 4, module));
  ASSERT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Limit(), 8);
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(list->At(0))), "Гость");
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(list->At(1))), "Номер");
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(list->At(2))), "");
  EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(list->At(3))).size(), 255u);
  // Registered resources outlast the test body unless removed; id 102 was never registered and
  // needs no removal.
  for (const char* id : {"#100", "#101", "#103"}) RemoveModuleResource(module, RT_STRING, id);
}

}  // namespace
