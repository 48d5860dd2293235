/*
 * Checks the translation between field numbers and bracketed names such as [GUESTS].NUM on a
 * record joined from two tables. One helper builds a record per table, another joins ROOMS and
 * GUESTS, and both tests start from that join. One test goes from number to name; the other goes
 * back and covers names that match nothing or are malformed.
 */
#include "uiframework/datasets/qualified_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dblayer/records/group_record.h"
#include "dblayer/records/mem_record.h"
#include "uiframework/datasets/merid_db_intf.h"

namespace {

tMemRecord* Component(const std::string& file, const std::vector<std::string>& fields) {
  auto* r = new tMemRecord(static_cast<int16_t>(fields.size()), "", file);
  for (const std::string& name : fields) r->AddField(indLongInt, 0, name, "", "");
  r->AllocateRecord();
  return r;
}

// ROOMS (NUM, FLOOR) joined with GUESTS (NAME, NUM): fields 1..4.
Owned<tGRecord> RoomsWithGuests() {
  // Numbers run on across the items in the order they are added: ROOMS takes 1 and 2, GUESTS takes
  // 3 and 4. Swapping the two AddItem calls would break every expected number below.
  auto g = MakeOwned<tGRecord>(0);
  g->AddItem(Component("ROOMS", {"NUM", "FLOOR"}), "");
  g->AddItem(Component("GUESTS", {"NAME", "NUM"}), "");
  return g;
}

TEST(QualifiedFields, NamesOfFieldNumbers) {
  auto g = RoomsWithGuests();
  struct Case {
    int16_t number;
    bool alwaysAlias;
    const char* text;
  };
  // NUM exists in both tables, so field 1 may go by the bare name while field 4 needs its alias; a
  // bare NUM reads back as 1.
  const Case cases[] = {{1, false, "NUM"},
                        {1, true, "[ROOMS].NUM"},
                        {3, false, "[GUESTS].NAME"},
                        {4, false, "[GUESTS].NUM"}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetQualifiedNameString(g.get(), c.number, c.alwaysAlias), c.text);
  }
}

TEST(QualifiedFields, NumbersOfQualifiedNames) {
  auto g = RoomsWithGuests();
  struct Case {
    const char* text;
    int16_t number;
  };
  const Case cases[] = {{"NUM", 1}, {"[GUESTS].NUM", 4}, {"[ROOMS].FLOOR", 2}, {"NAME", 3}};
  for (const Case& c : cases) EXPECT_EQ(FieldNumberByQualifiedName(g.get(), c.text), c.number);
  int16_t number = 7;
  EXPECT_FALSE(TryFieldNumberByQualifiedName(g.get(), TQualifiedName{"GUESTS", "FLOOR"}, number));
  try {
    FieldNumberByQualifiedName(g.get(), "[GUESTS].FLOOR");
    ADD_FAILURE() << "no error";
  } catch (const EFieldByQualifiedName& e) {
    EXPECT_EQ(e.Message(),
              "Не найдено поле в таблице \"ROOMS\". Параметры поиска: алиас: \"GUESTS\" имя: "
              "\"FLOOR\".");
  }
  // Text after the bracket without a dot is a malformed name, which raises a different error from
  // a well-formed name that finds no field.
  EXPECT_THROW(FieldNumberByQualifiedName(g.get(), "[GUESTS]x"), EInvalidQualifiedName);
}

}  // namespace
