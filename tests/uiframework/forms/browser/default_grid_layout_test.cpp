// The grid layout a browser starts with, from the table's description.
#include "uiframework/forms/browser/default_grid_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/forms/grids/grid_layout.h"

namespace {

// GUESTS: ID (shown), NOTE (hidden), PHOTO (binary, shown), NAME (shown,
// meaningful), PHONE (shown). HIDDEN: its only field hidden. ROOMS: ID
// and NUM shown, no meaningful field.
TSchemaDef* GuestSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  // Creates a field definition in the schema without placing it in a table. The tables below refer
  // to these definitions through Use, each with its own flags.
  auto field = [d](const char* name, const char* title, DataType type, uint16_t size) {
    return dbtest::AddSchemaField(d, new tpSchemaField(d), name, title, type, size);
  };
  tpSchemaField* id = field("ID", "Код", indLongInt, 11);
  tpSchemaField* note = field("NOTE", "Заметка", indASCII, 10);
  tpSchemaField* photo = field("PHOTO", "Фото", indBinary, 99);
  // The '&' belongs to the title in the description; the column caption is expected without it.
  tpSchemaField* name = field("NAME", "&Фамилия", indASCII, 20);
  tpSchemaField* phone = field("PHONE", "Телефон", indASCII, 12);
  tpSchemaField* num = field("NUM", "Номер", indLongInt, 11);
  TSubSchema* guests = dbtest::AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  dbtest::Use(guests, id, kSfMain | kSfUnique | kSfShowInGrid);
  dbtest::Use(guests, note, kSfData);
  // Marked as shown like the fields around it, so its binary type alone can keep it out of the
  // layout.
  dbtest::Use(guests, photo, kSfData | kSfShowInGrid);
  dbtest::Use(guests, name, kSfData | kSfShowInGrid | kSfIsMean);
  dbtest::Use(guests, phone, kSfData | kSfShowInGrid);
  TSubSchema* hidden = dbtest::AddTable(d, "HIDDEN", "", kSubKindEngine);
  // The same ID definition as in GUESTS, here without the show flag: visibility belongs to the use
  // in a table, not to the field.
  dbtest::Use(hidden, id, kSfMain | kSfUnique);
  TSubSchema* rooms = dbtest::AddTable(d, "ROOMS", "", kSubKindEngine);
  dbtest::Use(rooms, id, kSfMain | kSfUnique | kSfShowInGrid);
  dbtest::Use(rooms, num, kSfData | kSfShowInGrid);
  return d;
}

// The parts of a column that the test compares; the defaulted operator checks all four at once.
struct Column {
  std::string name, field, caption;
  TColumnAlignment alignment;
  bool operator==(const Column&) const = default;
};

std::vector<Column> Columns(TGridLayout* layout) {
  std::vector<Column> out;
  for (TColumnItem* item : layout->Columns()->Items())
    out.push_back({item->Name(), item->Field(), item->Caption(), item->Alignment()});
  return out;
}

class DefaultGridLayout : public ::testing::Test {
 protected:
  // Declared before the connection, which is built from its db member.
  dbtest::EngineDb db_{&GuestSchema};
  TDBSelectConnection connection_{db_.db};
};

TEST_F(DefaultGridLayout, ShownFieldsWithoutBinariesInDescriptionOrder) {
  Owned<TGridLayout> view(GetDefaultGridLayout(&connection_, "GUESTS", false));
  EXPECT_EQ(view->Owner(), nullptr);
  // The item names count the columns that were kept. NOTE and PHOTO stand between ID and NAME in
  // the table, yet NAME becomes Item2.
  EXPECT_EQ(Columns(view.get()), (std::vector<Column>{{"Item1", "ID", "Код", caUndefined},
                                                      {"Item2", "NAME", "Фамилия", caUndefined},
                                                      {"Item3", "PHONE", "Телефон", caUndefined}}));
  // NAME is marked as meaningful, but the focus stays on the first column because the last
  // argument was false.
  EXPECT_EQ(view->FocusedColumn(), 0);
}

TEST_F(DefaultGridLayout, ChoiceFocusesTheMeaningfulFieldWhenThereIsOne) {
  // In GUESTS the kept columns are ID, NAME and PHONE, so the meaningful NAME has index 1. ROOMS
  // has no such field and falls back to 0, and HIDDEN gives 0 even with no columns at all.
  struct Case {
    const char* table;
    bool focusMean;
    size_t columns;
    int32_t focused;
  } cases[] = {
      {"GUESTS", true, 3, 1},
      {"ROOMS", true, 2, 0},
      {"HIDDEN", true, 0, 0},
  };
  for (const Case& c : cases) {
    Owned<TGridLayout> layout(GetDefaultGridLayout(&connection_, c.table, c.focusMean));
    EXPECT_EQ(layout->Columns()->Items().size(), c.columns) << c.table;
    EXPECT_EQ(layout->FocusedColumn(), c.focused) << c.table;
  }
}

TEST_F(DefaultGridLayout, UnknownTableRaises) {
  EXPECT_THROW(Owned<TGridLayout>(GetDefaultGridLayout(&connection_, "NOSUCH", false)), Exception);
}

}  // namespace
