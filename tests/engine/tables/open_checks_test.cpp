#include "engine/tables/open_checks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/names.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"

namespace {

TEST(OpenChecks, FilesMustAgree) {
  tTableHead head;
  head.Elements = {{"A", kElemField, kIndexKey, 0, 0, 10}, {"B", kElemField, kIndexNone, 8, 0, 4}};
  std::memcpy(head.DataPswd.bytes, "PASSWORD", 8);
  tDataHead data;
  data.RecLength = 17;
  data.Count = 5;
  data.Pswd = head.DataPswd;
  const tAssocHead assoc{5, 2, kAssocIndexed};

  struct Case {
    const char* what;
    bool hasData, hasAssoc;
    uint32_t mode;
    void (*change)(tDataHead&, tAssocHead&);
    tKsStatus status;
    int16_t kind;
  };
  auto none = [](tDataHead&, tAssocHead&) {};
  const Case cases[] = {
      {"sound", true, true, 0, none, 0, -1},
      {"neither file", false, false, 0, none, 0, -1},
      {"no associator", true, false, 0, none, kKsFileMissing, kKindAssoc},
      {"no permanent part", false, true, 0, none, kKsFileMissing, kKindData},
      {"missing file in repair", true, false, kOpenRepair, none, 0, -1},
      {"password", true, true, 0, [](tDataHead& d, tAssocHead&) { d.Pswd.bytes[0] = 'X'; },
       kKsFilesDisagree, kKindData},
      {"record length", true, true, 0, [](tDataHead& d, tAssocHead&) { d.RecLength = 18; },
       kKsFilesDisagree, kKindData},
      {"record count", true, true, 0, [](tDataHead&, tAssocHead& a) { a.Count = 4; },
       kKsFilesDisagree, kKindAssoc},
      {"element count", true, true, 0, [](tDataHead&, tAssocHead& a) { a.ElemCount = 3; },
       kKsFilesDisagree, kKindAssoc},
      {"unindexed", true, true, 0, [](tDataHead&, tAssocHead& a) { a.Indexed = 0; }, kKsNotIndexed,
       kKindAssoc},
      {"unindexed, index not needed", true, true, 1u << 8,
       [](tDataHead&, tAssocHead& a) {
         a.Indexed = 0;
         a.ElemCount = 3;
       },
       0, -1},
      {"disagreeing in repair", true, true, kOpenRepair,
       [](tDataHead& d, tAssocHead&) { d.RecLength = 18; }, 0, -1},
  };
  for (const Case& c : cases) {
    tDataHead d = data;
    tAssocHead a = assoc;
    c.change(d, a);
    const tFileCheck r =
        CheckTableFiles(head, c.hasData ? &d : nullptr, c.hasAssoc ? &a : nullptr, c.mode);
    EXPECT_EQ(r.Status, c.status) << c.what;
    EXPECT_EQ(r.Kind, c.kind) << c.what;
  }
}

TEST(TableFiles, KindExtensions) {
  const char* expected[] = {".KSB", ".KAS", ".KDT", ".KDN", ".KDR", ".KLK", ".KLL", ".TRT"};
  for (int16_t k = 0; k < kFileKindCount; ++k) EXPECT_STREQ(KindExtension(k), expected[k]);
  EXPECT_STREQ(KindExtension(8), "");
  std::string name;
  ASSERT_EQ(SysFileName("/tmp/kalo-no-such-folder/guests.KSB", kKindData, name), 0);
  EXPECT_EQ(name, "/tmp/KALO-NO-SUCH-FOLDER/GUESTS.KDT");
  EXPECT_EQ(SysFileName("/tmp/x", 8, name), kKsBadOperand);

  char buf[kMaxCanonicalName + 1];
  ASSERT_EQ(amSysFileName(buf, "/tmp/kalo-no-such-folder/guests", kKindNumbers), 0);
  EXPECT_STREQ(buf, "/tmp/KALO-NO-SUCH-FOLDER/GUESTS.KDN");
  // One character too many for the engine's names: refused, not cut.
  const std::string deep = "/tmp/" + std::string(kMaxCanonicalName - 10, 'a') + "/t";
  EXPECT_EQ(amSysFileName(buf, deep.c_str(), kKindData), kKsNameTooLong);
  EXPECT_STREQ(buf, "");
}

}  // namespace
