// The change of view of a table browser over engine tables: the columns
// and sort chosen in the view settings dialog (two of them through the
// same table, one through a chain of two joins) are what the grid then
// shows, row by row, against the rows the engine holds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/actions.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/modal_script.h"
#include "tests/uiframework/forms/browser/view_settings_schema.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/change_view_dbgrid.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/grids/field_visualiser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/library_start.h"

namespace {

// STAYS points at PERSON twice, through GUEST and PAYER, and PERSON points at TOWNS through TID.
// The rows are written in the constructor, the form libraries are started in SetUp, and each test
// makes its own form and browser.
class ViewSettingsRows : public WidgetsTest {
 protected:
  ViewSettingsRows() {
    Add("TOWNS", {{{"TID", 1}}, {{"TID", 2}}}, {{"TOWN_NAME", "Тверь"}, {"TOWN_NAME", "Омск"}});
    Add("PERSON", {{{"PID", 1}, {"TID", 1}}, {{"PID", 2}, {"TID", 2}}, {{"PID", 3}, {"TID", 1}}},
        {{"NAME", "Анна"}, {"NAME", "Борис"}, {"NAME", "Вера"}});
    // Stay 3 has the same person as guest and payer, while the other two differ, so swapping the
    // two joins would show in the rows. The nights are all different, which leaves one possible
    // order when sorting by them.
    Add("STAYS",
        {{{"SID", 1}, {"GUEST", 1}, {"PAYER", 2}, {"NIGHTS", 3}},
         {{"SID", 2}, {"GUEST", 2}, {"PAYER", 3}, {"NIGHTS", 5}},
         {{"SID", 3}, {"GUEST", 3}, {"PAYER", 3}, {"NIGHTS", 1}}},
        {});
  }
  void SetUp() override {
    StartComponentLoader();
    TarqCommon_Registration(true);
    InstallFormsLibrary(true);
  }
  void TearDown() override {
    // The form goes first, while the libraries its components rely on are still installed; these
    // are then taken down in the reverse order of SetUp.
    form.reset();
    InstallFormsLibrary(false);
    TarqCommon_Registration(false);
    StopComponentLoader();
  }

  using Ints = std::vector<std::pair<const char*, int32_t>>;
  using Text = std::pair<const char*, const char*>;
  // Rows of Table: integer fields, and one text field a row when given.
  void Add(const char* table, const std::vector<Ints>& rows, const std::vector<Text>& texts) {
    Owned<TMeridDB_Table> t(db.Connection()->OpenDataSet(table, true));
    for (size_t r = 0; r < rows.size(); ++r) {
      t->Append();
      for (const auto& [name, value] : rows[r]) t->FieldByName(name)->SetAsInteger(value);
      // The list of texts may be shorter than the rows: STAYS passes none and gets integers alone.
      if (r < texts.size()) t->FieldByName(texts[r].first)->SetAsString(texts[r].second);
      t->Post();
    }
  }
  // Builds a field's path from the browser's table. Each join step names a table and the field to
  // take there, which is either the link to the next step or, in the last step, the value shown.
  // The browser must already have its table name.
  tFieldPath Path(const std::string& field, tJoinPathArray joins = {}) {
    tFieldPath path;
    TryGetDataSetTableSpec(browser->GetDataSet(), path.Table);
    path.FieldName = field;
    path.Joins = std::move(joins);
    return path;
  }

  EngineConnection db{&viewtest::DescribeViewTables};
  Owned<TForm> form;
  TTableBrowser* browser = nullptr;
};

TEST_F(ViewSettingsRows, TheGridShowsTheChosenColumnsInOrderReadAgainstTheEngineRows) {
  form = MakeOwned<TForm>();
  form->SetBounds(0, 0, 640, 420);
  browser = new TTableBrowser(form.get());
  browser->SetParent(form.get());
  browser->SetAlign(alClient);
  browser->SetConnection(db.Connection());
  browser->SetTableName("STAYS");
  form->Show();
  browser->GetDataSet()->Open();
  QCoreApplication::processEvents();

  // The script has to be set up before DoChangeView, which does not return until the dialog
  // closes. It plays the user's part from inside: new columns, one sort, then OK.
  ModalScript script({[&](TCustomForm*) {
    auto* dialog = As<TForm>(Screen()->FocusedForm());
    tFieldVisualiser* columns = FindComponentOfClass<tFieldVisualiser>(dialog, "VisualFields");
    tFieldVisualiser* sorts = FindComponentOfClass<tFieldVisualiser>(dialog, "SortFields");
    // Drops the columns offered by default, so the grid can show nothing but the four added here.
    columns->Clear();
    // PAYER leads to the town through two joins and to the name through one, and GUEST also goes
    // to PERSON. The order of the list matters twice: for the columns, and for which join to
    // PERSON gets the plain name.
    for (const tFieldPath& path :
         {Path("PAYER", {{"PERSON", "TID"}, {"TOWNS", "TOWN_NAME"}}), Path("NIGHTS"),
          Path("GUEST", {{"PERSON", "NAME"}}), Path("PAYER", {{"PERSON", "NAME"}})})
      columns->AddItem(path, true);
    tFieldPath nights = Path("NIGHTS");
    // The direction is set on the copy used for sorting; the NIGHTS column is added from a path of
    // its own.
    nights.Order = stDescend;
    sorts->AddItem(nights, true);
    FindComponentOfClass<TAction>(dialog, "Action_Ok")->Execute();
  }});
  DoChangeView(browser);
  // Proves that the dialog did open and the script ran; otherwise the checks below would be
  // reading the old view.
  ASSERT_EQ(script.Done(), 1u);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

  TMDBGrid* grid = browser->Grid();
  std::vector<std::string> fields;
  for (int i = 0; i < grid->Columns()->Count(); ++i)
    fields.push_back(grid->Columns()->Items(i)->FieldName());
  // The payer's chain came first, so the guest's PERSON is the second one.
  ASSERT_EQ(fields, (std::vector<std::string>{"[TOWNS].TOWN_NAME", "NIGHTS", "[PERSON:1].NAME",
                                              "[PERSON].NAME"}));
  std::vector<std::vector<std::string>> rows;
  TDataSet* dataSet = browser->GetDataSet();
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
    std::vector<std::string> row;
    // Takes the text through the grid's column, so a column bound to the wrong join shows up as a
    // wrong name. The column's field gives the value of the dataset's current record.
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      row.push_back(grid->Columns()->Items(i)->Field()->DisplayText());
    rows.push_back(row);
  }
  // Nights fall from 5 to 1. The first row is stay 2: its payer is person 3, Вера, of town 1,
  // Тверь, and its guest is person 2, Борис. In stay 1 the payer Борис brings Омск.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Тверь", "5", "Борис", "Вера"},
                                                         {"Омск", "3", "Анна", "Борис"},
                                                         {"Тверь", "1", "Вера", "Вера"}}));
  // The sort must also be recorded on the dataset, with NIGHTS first; the null check comes before
  // the item is read.
  ASSERT_NE(GetDataSetSortInfo(dataSet), nullptr);
  EXPECT_EQ(GetDataSetSortInfo(dataSet)->Items().at(0)->Field(), "NIGHTS");
}

}  // namespace
