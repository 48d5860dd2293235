// A click on a column's title sorts the framework grid's records by that
// column, over an engine table whose dataset keeps its sort in its layout.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableWidget>
#include <string>
#include <vector>

#include "descriptions/components/fields_layout.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/layout_table_dataset.h"
#include "tests/support/mouse_input.h"
#include "tests/support/window_shot.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

class TitleSort : public WidgetsTest {
 protected:
  void SetUp() override {
    int32_t key = 1;
    for (const char* name : {"Шмидт", "Абрамова", "Мустерманн", "Иванов", "Бергер"}) {
      const std::string oem = os::AnsiToOem(name);
      dbtest::EngineDb::Add(db.Table("DICT"), {{"КОД", key++}}, {{"НАЗВАНИЕ", oem.c_str()}});
    }
    connection.Open();
    ds.reset(connection.CreateDataSet(nullptr, true));
    SetTableName(ds.get(), "DICT");
    ds->Open();
    source = MakeOwned<TDataSource>();
    source->SetDataSet(ds.get());
    form = MakeOwned<TForm>();
    form->SetCaption("Гости");
    form->SetBounds(0, 0, 360, 220);
    grid = new TMDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->SetDataSource(source.get());
    form->Show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    form.reset();
    source.reset();
    ds.reset();
  }

  std::vector<std::string> Names() {
    std::vector<std::string> out;
    ds->First();
    for (; !ds->Eof(); ds->Next()) out.push_back(ds->FieldByName("НАЗВАНИЕ")->AsString());
    return out;
  }
  // A click in the middle of the title of the grid column of the field.
  void ClickTitle(const char* Field) {
    const int col = ds->FieldByName(Field)->Index() + grid->IndicatorOffset();
    const TRect title = grid->TitleRect(col);
    ClickAt(grid->Widget(), QPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
    QCoreApplication::processEvents();
  }

  dbtest::EngineDb db{&choicetest::ChoiceSchema};
  TLayoutSelectConnection connection{db.db};
  Owned<TDataSet> ds;
  Owned<TDataSource> source;
  Owned<TForm> form;
  TMDBGrid* grid = nullptr;
};

}  // namespace

TEST_F(TitleSort, AClickOnATitleSortsAndASecondTurnsTheOrder) {
  ClickTitle("НАЗВАНИЕ");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Абрамова", "Бергер", "Иванов", "Мустерманн", "Шмидт"}));
  ds->First();
  WindowShot(form->Widget(), "guests_sorted_by_surname.png");
  ClickTitle("НАЗВАНИЕ");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Шмидт", "Мустерманн", "Иванов", "Бергер", "Абрамова"}));
  // Another column sorts ascending again, by itself.
  ClickTitle("КОД");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Шмидт", "Абрамова", "Мустерманн", "Иванов", "Бергер"}));
  std::vector<tSortItem*> items = GetDataSetSortInfo(ds.get())->Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Field(), "КОД");
  EXPECT_EQ(items[0]->Order(), stAscend);
}
