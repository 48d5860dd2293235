#include "uiframework/forms/grids/grid_navigator_info.h"

#include <set>

#include "grid_fixture.h"
#include "platform/widgets/comctrls.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/merid_db_intf.h"

namespace {

// Guests whose total count is calculated apart, and may not be final yet.
class TCountingDataSet : public TArrayDataSet, public INeedCalcRecordCount {
  KALO_CLASS(TCountingDataSet, TArrayDataSet)
 public:
  using TArrayDataSet::TArrayDataSet;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<INeedCalcRecordCount>(this, iid, out);
  }
  void CalcTotalRecordCount() override {}
  int GetTotalRecordCount() override { return RecordCount(); }
  bool GetTotalRecordCountCalculated() override { return final; }
  bool final = false;
};

// Marks rows by the guest's number, as a record chooser would.
struct Marks {
  std::set<int> rows;
  TDataSet* ds = nullptr;
  void hnd_Toggle(TComEvent&) {
    int n = ds->FieldByName("Num")->AsInteger();
    if (!rows.erase(n)) rows.insert(n);
  }
  void hnd_Count(TComEvent& event) { *static_cast<int64_t*>(event.Data) = rows.size(); }
};

}  // namespace

class NavigatorInfoTest : public GridTest {
 protected:
  void Show(int Rows) {
    auto ds = MakeOwned<TCountingDataSet>();
    ds->FieldDefs()->Add("Name", ftString, 20);
    ds->FieldDefs()->Add("Num", ftInteger);
    for (int i = 1; i <= Rows; ++i) ds->AddRow({Variant("Гость " + std::to_string(i)), Variant(i)});
    ds->Open();
    counting_ = ds.get();
    ds_.reset(ds.release());
    source_ = MakeOwned<TDataSource>();
    form_ = MakeOwned<TForm>();
    grid_ = new TMDBGrid(form_.get());
    grid_->SetParent(form_.get());
    grid_->SetDataSource(source_.get());
    status_ = new TStatusBar(form_.get());
    status_->SetParent(form_.get());
    info_ = new TDBGridNavigatorInfo(grid_, status_);
    source_->SetDataSet(ds_.get());
  }
  TCountingDataSet* counting_ = nullptr;
  TStatusBar* status_ = nullptr;
  TDBGridNavigatorInfo* info_ = nullptr;
};

TEST_F(NavigatorInfoTest, TheLineTellsTheRecordTheCountAndTheMarks) {
  Show(0);
  EXPECT_EQ(status_->SimpleText(), "");
  ds_->Insert();
  EXPECT_EQ(info_->GetNavigatorInfo(), "*");
  ds_->Cancel();

  Show(100);
  ds_->MoveBy(4);
  // The status bar follows the moves; the count is not final yet.
  EXPECT_EQ(status_->SimpleText(), "Запись 5 из 100+");
  counting_->final = true;
  ds_->Next();
  EXPECT_EQ(status_->SimpleText(), "Запись 6 из 100");
  ds_->Insert();
  EXPECT_EQ(info_->GetNavigatorInfo(), "Запись * из 100");
  ds_->Cancel();

  Marks marks;
  marks.ds = ds_.get();
  InstallEventHandler(grid_, kEvMDBGridToggleRowMark,
                      TComEventHandler::Bind<&Marks::hnd_Toggle>(&marks));
  InstallEventHandler(grid_, kEvMDBGridMarkedCount,
                      TComEventHandler::Bind<&Marks::hnd_Count>(&marks));
  grid_->SetRowSelectionAllowed(true);
  for (int row : {1, 2, 3}) grid_->ChangeRowSelection(row);
  EXPECT_EQ(status_->SimpleText(), "Запись 6 из 100 Отмечено 3");
  // A look at the grid with its marks and the status line under it.
  TempDir dir;
  form_->SetBounds(0, 0, 420, 230);
  grid_->SetBounds(0, 0, 420, 200);
  status_->SetBounds(0, 204, 420, 24);
  form_->Show();
  QCoreApplication::processEvents();
  // Sized after its columns were made, the grid still fits them to the
  // room beside its bar.
  int32_t sum = 0;
  EXPECT_EQ(grid_->NeededClientWidth(sum), grid_->ClientWidth() - 2);
  EXPECT_TRUE(form_->Widget()->grab().save(QString::fromStdString(dir / "status_line.png")));

  // Another dataset in the source: the line follows it.
  grid_->SetRowSelectionAllowed(false);
  Owned<TArrayDataSet> other = GuestRows(7);
  source_->SetDataSet(other.get());
  other->Last();
  EXPECT_EQ(status_->SimpleText(), "Запись 7 из 7");
  source_->SetDataSet(nullptr);
}
