/*
 * Covers short names of the form JT3.JF12, where the first number is a position in the join list
 * and the second a field's position in that table. One test covers forming and recognising them as
 * text; the other converts qualified names to short ones and back through a schema and its joins.
 * Both conversions need the same join list in the same order, since a short name holds nothing but
 * positions.
 */
#include "descriptions/short_name.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/descriptions/components/layout_test_util.h"
#include "tests/descriptions/schema/kst_test_util.h"

namespace {

using layouttest::AddJoin;

TEST(ShortName, FormAndRecognise) {
  EXPECT_EQ(GetShortName(3, 12), "JT3.JF12");
  EXPECT_EQ(GetShortName(0, 0), "JT0.JF0");
  EXPECT_THROW(GetShortName(-1, 0), ESContractViolated);
  EXPECT_THROW(GetShortName(0, -1), ESContractViolated);
  struct Case {
    const char* text;
    bool isShort;
  } cases[] = {
      {"JT3.JF12", true},
      {"JT3JF12", false},
      {"SUM(JT3.JF12)", true},
      {"JT3.JF12x", false},
      {"JT3.JF12_", false},
      {"JT3.JF", false},
      {"JT.JF1", false},
      {"xJT3.JF1 ", true},
      {"JTJT3.JF1", true},
      {"JT3.JF1Ж", true},  // a Cyrillic letter is no word character of the
                           // pattern
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsShortName(c.text), c.isShort) << c.text;
}

TEST(ShortName, ThroughTheJoinInfo) {
  Owned<TSchemaDef> schema = ksttest::BuildDemoSchema();
  Owned<TJoinInfo> joins(new TJoinInfo);
  AddJoin(joins.get(), "ГОСТЬ", "[GUESTS].ИД");
  AddJoin(joins.get(), "[GUESTS].ДОКУМЕНТ", "[DOCKINDS].ВИДДОК");
  // GUESTS is joined a second time under an alias; the joins now stand at 0 for GUESTS, 1 for
  // DOCKINDS and 2 for GUESTS:1.
  AddJoin(joins.get(), "ГОСТЬ", "[GUESTS].ИД", "GUESTS:1");
  EXPECT_EQ(FindJoinItemIndex(joins.get(), "GUESTS"), 0);
  EXPECT_EQ(FindJoinItemIndex(joins.get(), "GUESTS:1"), 2);
  EXPECT_EQ(FindJoinItemIndex(joins.get(), "guests"), -1);

  // The alias selects join 2 and not join 0, though both are the same table, and ИМЯ is field 2
  // there.
  EXPECT_EQ(QualifiedNameToShortName(schema.get(), joins.get(), "[GUESTS:1].ИМЯ"), "JT2.JF2");
  EXPECT_EQ(QualifiedNameToShortName(schema.get(), joins.get(), "[DOCKINDS].НАИМЕН"), "JT1.JF1");
  TQualifiedName back = ShortNameToQualifiedName(schema.get(), joins.get(), "JT2.JF2");
  EXPECT_EQ(back.Alias, "GUESTS:1");
  EXPECT_EQ(back.FieldName, "ИМЯ");
  EXPECT_EQ(ShortNameToQualifiedNameString(schema.get(), joins.get(), "JT1.JF1"),
            "[DOCKINDS].НАИМЕН");

  // Unknown tables raise; unknown fields, aliases and places break contracts.
  EXPECT_THROW(QualifiedNameToShortName(schema.get(), joins.get(), "[ROOMS].Номер"),
               ETableSpecNotFound);
  EXPECT_THROW(QualifiedNameToShortName(schema.get(), joins.get(), "[GUESTS].НЕТ"),
               ESContractViolated);
  EXPECT_THROW(QualifiedNameToShortName(schema.get(), joins.get(), "[GUESTS:2].ИМЯ"),
               ESContractViolated);
  // In turn: a join past the three present, a field past the table's end, no dot, a number too
  // large for an int, and a trailing blank. Conversion wants the whole text to match, so it
  // refuses the blank that IsShortName tolerates.
  for (const char* bad : {"JT9.JF0", "JT0.JF99", "JT0JF1", "JT99999999999.JF1", "JT0.JF1 "}) {
    EXPECT_THROW(ShortNameToQualifiedName(schema.get(), joins.get(), bad), ESContractViolated)
        << bad;
  }
}

}  // namespace
