// Field lookup by name of records that keep a name index: the same answers
// as the two passes over effective and own names, after every change.
#include <gtest/gtest.h>

#include "dblayer/records/mem_record.h"

namespace {

TEST(NameIndex, FollowsAddedFieldsAndAliases) {
  tMemRecord r(3, "", "R");
  r.AddField(indLongInt, 0, "A", "", "");
  r.AddField(indLongInt, 0, "B", "", "");
  EXPECT_EQ(r.FieldFromName("b"), 2);
  EXPECT_EQ(r.FieldFromName("C"), -1);
  r.AddField(indLongInt, 0, "C", "", "");
  EXPECT_EQ(r.FieldFromName("c"), 3);

  r.SetAlias(1, "B", "");
  EXPECT_EQ(r.FieldFromName("B"), 1) << "an effective name before any own name";
  EXPECT_EQ(r.FieldFromName("A"), 1) << "the own name still finds it";
  r.SetAlias(3, "A", "");
  EXPECT_EQ(r.FieldFromName("a"), 3) << "the effective name A wins over the own name A";
  r.SetAlias(3, "", "");
  EXPECT_EQ(r.FieldFromName("A"), 1);

  tRecord copy(3, "", "R2");
  copy.CopyFieldDef(&r, 1);
  EXPECT_EQ(copy.FieldFromName("B"), 1);
  EXPECT_EQ(copy.FieldFromName("C"), -1);
}

}  // namespace
