// The demo database's rights tables as the administration forms use them: a
// new action object's kind is chosen in a list of the demo's kinds, shown
// with their codes and names. The list is drawn off screen into the test's
// folder (or KALO_PICTURES_DIR) for a look.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/picture_ink.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/shell/action_object_commands.h"
#include "uiframework/shell/authorization.h"

namespace {

using DemoRights = DemoDatabaseTest;

TEST_F(DemoRights, TheKindOfANewActionObjectIsChosenInAListOfTheDemosKinds) {
  // The administrator, who may see the rights tables.
  connection_->GetAuthorization()->LogIn(kDefaultDemoLogin, kDefaultDemoPassword);
  std::vector<std::string> columns;
  int rows = 0;
  QImage kinds;
  ModalScript script({[&](TCustomForm* shown) {
    TTableBrowser* browser = As<TTableBrowserForm>(shown)->Browser();
    for (int i = 0; i < browser->Grid()->Columns()->Count(); ++i)
      columns.push_back(browser->Grid()->Columns()->Items(i)->FieldName());
    TDataSet* types = browser->GetDataSet();
    rows = types->RecordCount();
    EXPECT_TRUE(types->Locate("Название", {Variant("Пункт меню")}, 0));
    kinds = shown->Widget()->grab().toImage();
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    EXPECT_TRUE(kinds.save(QString::fromStdString(
        (keep != nullptr ? std::string(keep) : root_.path()) + "/demo_object_types.png")));
    shown->SetModalResult(mrOk);
  }});
  int32_t type = 0;
  ASSERT_TRUE(ChooseObjectTypeProc(connection_.get(), type));
  EXPECT_EQ(type, 3);
  EXPECT_EQ(columns, (std::vector<std::string>{"ВидОбДств", "Название"}));
  EXPECT_EQ(rows, 3);
  // The rows are drawn below the titles, not only the record indicator.
  EXPECT_TRUE(Inked(kinds, QRect(kinds.width() / 4, kinds.height() / 4, kinds.width() / 2,
                                 kinds.height() / 2)));
}

}  // namespace
