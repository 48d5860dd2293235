// The demo database's description in resources/ is written from
// ksttest::BuildDemoSchema by this test: run it with KALO_WRITE_RESOURCES=1
// to write the file again after changing the demo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "descriptions/schema/kst_file.h"
#include "kalo_test_paths.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/file_bytes.h"

namespace {

TEST(DemoKst, ResourceIsTheDemoDescription) {
  const std::string path = std::string(KALO_RESOURCES_DIR) + "/demo/DEMO.KST";
  Owned<TSchemaDef> demo = ksttest::BuildDemoSchema();
  Owned<objlib::tStream> stream = ksttest::StreamOf("");
  SchemaDefStore(path, demo.get(), stream.get());
  std::string bytes = ksttest::BytesOf(*stream);
  if (std::getenv("KALO_WRITE_RESOURCES") != nullptr) testsupport::WriteFile(path, bytes);
  EXPECT_EQ(testsupport::ReadFile(path), bytes);

  Owned<TSchemaDef> back(SchemaDefRead(path));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetDataBaseName(), "DEMO");
  EXPECT_EQ(back->GetSubSchemasNumber(), 98);
  EXPECT_NE(back->FindSubSchemaAddr("LAYOUTS"), nullptr) << "presentations can be saved";
}

}  // namespace
