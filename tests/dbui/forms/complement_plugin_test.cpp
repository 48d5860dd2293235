// "Дополнить" in a browser over an engine table: after records were hidden
// by hand, by a temporary request or by the grid's filter row it shows
// exactly those.
#include "dbui/forms/complement_plugin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "dbui/datasets/mdb_connection.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "dbui/forms/browsing/grid_incr_search.h"
#include "tests/dbui/datasets/guests_schema.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Both plug-ins are switched on before the browser is created and switched off after the form that
// owns it is destroyed, so the browser's whole life falls between the two. Keep that order when
// adding another plug-in.
class ComplementPlugIn : public WidgetsTest {
 protected:
  ComplementPlugIn() {
    InstallComplementPlugIn(true);
    InstallKSIncrSearchSupport(true);
    dbuitest::AddGuests(db_.Connection(), 1, {"Анна", "Борис", "Вера", "Глеб", "Дина"});
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, 480, 300);
    browser_ = new TTableBrowser(form_.get());
    browser_->SetParent(form_.get());
    browser_->SetAlign(alClient);
    browser_->SetConnection(db_.Connection());
    browser_->SetTableName("GUESTS");
    form_->Show();
    browser_->GetDataSet()->Open();
  }
  ~ComplementPlugIn() override {
    form_.reset();
    InstallKSIncrSearchSupport(false);
    InstallComplementPlugIn(false);
  }

  TAction* Complement() {
    return As<TAction>(TryFindComponentByName(browser_, "Action_Complement", true));
  }

  EngineConnection db_{&dbuitest::DescribeGuests};
  Owned<TForm> form_;
  TTableBrowser* browser_ = nullptr;
};

// In each case Shown and Complement together make up the five guests with no name in both, so a
// record that is lost or shown twice fails one of the two comparisons.
TEST_F(ComplementPlugIn, ShowsExactlyTheRecordsThatWereHidden) {
  TAction* action = Complement();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->Caption(), "Дополнить");
  EXPECT_EQ(action->ShortCut(), 16504) << "Ctrl+F9";
  struct TCase {
    const char* Name;
    std::function<void(TTableBrowser*)> Hide;
    std::vector<std::string> Shown, Complement;
  };
  const TCase cases[] = {
      {"hide command",
       [](TTableBrowser* b) {
         // The higher row goes first so that hiding it doesn't shift the other one. Row 4 is Глеб,
         // and row 2 is still Борис afterwards; in the order 2, 4 the second step would hit Дина
         // instead.
         for (int row : {4, 2}) {
           b->GetDataSet()->First();
           b->GetDataSet()->MoveBy(row - 1);
           As<TAction>(TryFindComponentByName(b, "Action_selection_HideRecord", true))->Execute();
         }
       },
       {"Анна", "Вера", "Дина"},
       {"Борис", "Глеб"}},
      {"temporary request",
       [](TTableBrowser* b) {
         // The request is just added to the data set here; closing and opening it again makes it
         // take effect. ID 3 is Вера, the third guest added.
         AddReqStr(b->GetDataSet(), kUserSelectionRequest, GetSelectStr("ID", slEqual, 3));
         b->GetDataSet()->Close();
         b->GetDataSet()->Open();
       },
       {"Вера"},
       {"Анна", "Борис", "Глеб", "Дина"}},
      {"grid filter",
       [](TTableBrowser* b) {
         TField* name = b->GetDataSet()->FieldByName("NAME");
         // The event carries the filter text as if it had been typed for NAME, and DoFullIncrement
         // applies it at once instead of leaving it to a later moment. Of the five names, Борис
         // and Вера contain "р".
         TEvent_mdbgrid_IncrementTextChanged typed{name, "*р*"};
         SendEvent(b->Grid(), kEvGridFilterTextChanged, &typed);
         GetGridFilterHandler(b->Grid())->DoFullIncrement();
       },
       {"Борис", "Вера"},
       {"Анна", "Глеб", "Дина"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Hide(browser_);
    TDataSet* shown = browser_->GetDataSet();
    EXPECT_EQ(dbuitest::Names(shown), c.Shown);
    shown->Last();
    // The enabled state is brought up to date by hand, since the test reads it without waiting for
    // the application to refresh its actions.
    action->Update();
    EXPECT_TRUE(action->Enabled());
    action->Execute();
    // Last() put the cursor on number Shown.size(), and that number is kept as far as the new set
    // reaches. Three shown and two hidden give 2, one shown and four hidden give 1, two shown and
    // three hidden give 2.
    EXPECT_EQ(shown->RecNo(), static_cast<int>(std::min(c.Shown.size(), c.Complement.size())))
        << "the cursor's number, or the last record";
    EXPECT_EQ(dbuitest::Names(shown), c.Complement);
    if (std::string(c.Name) == "hide command") {
      QCoreApplication::processEvents();
      const QImage image = form_->Widget()->grab().toImage();
      // The picture is written just when the variable names a folder, so an ordinary run leaves no
      // file behind. The form is drawn in both cases.
      if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
        image.save(QString::fromStdString(std::string(keep) + "/complement_browser.png"));
    }
    // The cases share one browser, and the expected lists of the next one count from all five
    // guests. Without this reset its hiding would start from the complement of the previous case.
    browser_->CancelTempRequest();
  }
}

}  // namespace
