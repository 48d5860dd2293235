/*
 * Keeps a status bar text in step with a grid's dataset. Three sources lead to hnd_Update: the
 * grid's row marks and two events of the dataset's master controller. A dataset expectant on the
 * grid's data source reports datasets that come and go, and DataSetAppears connects or disconnects
 * the controller events for them. The text itself is built afresh from the dataset on each update.
 */
#include "uiframework/forms/grids/grid_navigator_info.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/refs/safe_ref.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/comctrls.h"
#include "uiframework/datasets/dataset_expectant.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_controller.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/grids/mdbgrid.h"

// The object closes itself when either the grid or the status bar is destroyed, since it keeps
// plain pointers to both.
TDBGridNavigatorInfo::TDBGridNavigatorInfo(TMDBGrid* Grid, TStatusBar* StatusBar)
    : grid_(Grid), statusBar_(StatusBar), dataSet_(new TSafeRef()) {
  Contract(Grid->DataSource() != nullptr);
  TComEventHandler close = TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this);
  InstallEventHandler(Grid, kEvDestroying, close);
  InstallEventHandler(StatusBar, kEvDestroying, close);
  InstallEventHandler(Grid, kEvMDBGridRowMarksChanged,
                      TComEventHandler::Bind<&TDBGridNavigatorInfo::hnd_Update>(this));
  new TDataSetExpectant(
      this, TDataSetAppearanceCallBack::Bind<&TDBGridNavigatorInfo::DataSetAppears>(this),
      Grid->DataSource());
}

TDBGridNavigatorInfo::~TDBGridNavigatorInfo() {
  // A failure while disconnecting is logged, because an exception must not leave a destructor.
  if (TDataSet* ds = DataSet())
    LogFailureOf("status line", [&] { SetupDataSetHandlers(ds, false); });
  FreeObject(dataSet_);
}

TDataSet* TDBGridNavigatorInfo::DataSet() const { return dataSet_->InstanceAs<TDataSet>(); }

void TDBGridNavigatorInfo::DataSetAppears(TDataSet* DataSet, bool Appears) {
  SetupDataSetHandlers(DataSet, Appears);
}

void TDBGridNavigatorInfo::SetupDataSetHandlers(TDataSet* DataSet, bool Install) {
  TMasterController* controller = nullptr;
  const bool created = !TryGetMasterController(DataSet, controller);
  if (created) {
    // Without a controller there are no handlers to remove, and none is created just for that.
    if (!Install) return;
    controller = GetMasterController(DataSet);
  }
  TComEventHandler update = TComEventHandler::Bind<&TDBGridNavigatorInfo::hnd_Update>(this);
  if (Install) {
    InstallEventHandler(controller, kEvMasterRecordChanged, update);
    InstallEventHandler(controller, kEvMasterSelectionChanged, update);
    dataSet_->set_Instance(DataSet);
    if (created && DataSet->Active()) UpdateNavigatorInfo();
  } else {
    RemoveEventHandler(controller, kEvMasterRecordChanged, update);
    RemoveEventHandler(controller, kEvMasterSelectionChanged, update);
    dataSet_->set_Instance(nullptr);
  }
}

std::string TDBGridNavigatorInfo::GetNavigatorInfo() {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return std::string();
  int count = ds->RecordCount();
  const int pos = ds->RecNo();
  std::string text;
  // A record being inserted has no number yet, whatever place the dataset
  // gives it.
  if (ds->State() == dsInsert)
    text = "*";
  else if (count > 0 && pos > 0)
    text = std::to_string(std::min(count, pos));
  if (!text.empty() && count > 0) {
    const char* more = "";
    ComPtr<INeedCalcRecordCount> calc;
    if (TryGetINeedCalcRecordCount(ds, calc)) {
      // The calculated total replaces the dataset's own count. Record 3 with a total of 120 still
      // being counted gives "Запись 3 из 120+".
      count = calc->GetTotalRecordCount();
      if (!calc->GetTotalRecordCountCalculated()) more = "+";
    }
    text = Format("Запись %s из %d", text.c_str(), count) + more;
  }
  if (!text.empty() && grid_->RowSelectionAllowed()) {
    int64_t marked = grid_->GetSelectedRowsCount();
    if (marked > 0) text = Format("%s Отмечено %lld", text.c_str(), static_cast<long long>(marked));
  }
  return text;
}

void TDBGridNavigatorInfo::UpdateNavigatorInfo() { statusBar_->SetSimpleText(GetNavigatorInfo()); }

void TDBGridNavigatorInfo::hnd_Update(TComEvent& event) {
  // The event is passed on before the text is rebuilt, so the line shows the state after that.
  PassEvent(event);
  UpdateNavigatorInfo();
}
