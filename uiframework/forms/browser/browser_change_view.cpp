/*
 * Lets the user reshape a browser's grid and its dataset's joins and sorts in one dialog. The
 * dialog works on a TGridInfo holding a fresh grid layout and clones of the joins and sorts, so a
 * cancel returns before anything is written back. After an OK the parts move out of the holder in
 * a fixed order: the columns become the pending layout, then joins and sorts go to the dataset's
 * layout, and ApplyNewInfo comes last.
 */
#include "descriptions/components/component_utils.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/dbgrids.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/browser/browser_layouts.h"
#include "uiframework/forms/browser/change_view_dbgrid.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/grids/grid_info.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

template <class T>
T *CloneOf(T *Source) {
  return Source != nullptr ? As<T>(CloneComponent(Source, nullptr, nullptr)) : nullptr;
}

// Columns the grid shows keep their widths; new ones get theirs computed.
void KeepColumnWidths(TDBGrid *Grid, TGridLayout *Layout) {
  const std::vector<TColumnItem *> items = Layout->Columns()->Items();
  for (int i = 0; i < Grid->Columns()->Count(); ++i) {
    TColumn *column = Grid->Columns()->Items(i);
    for (TColumnItem *item : items) {
      if (item->Field() != column->FieldName()) continue;
      item->SetWidth(column->Width());
      break;
    }
  }
}

// Marks the browser for the length of a scope, so the mark also goes when the dialog is cancelled
// or throws. While it is set, GetBrowserDataSetFields adds no fields.
class TChangingView {
 public:
  explicit TChangingView(TTableBrowser *Browser) : browser_(Browser) {
    browser_->SetChangingView(true);
  }
  ~TChangingView() { browser_->SetChangingView(false); }
  TChangingView(const TChangingView &) = delete;
  TChangingView &operator=(const TChangingView &) = delete;

 private:
  TTableBrowser *browser_;
};

}  // namespace

void DoChangeView(TTableBrowser *Browser) {
  TDataSet *dataSet = Browser->DataSource()->DataSet();
  if (dataSet == nullptr || !dataSet->Active()) return;
  TCustomForm *form = GetParentForm(Browser);
  ComPtr<ISDataSetLayout> layout = GetIDataSetLayout(dataSet);
  ComPtr<ITableSpec> table;
  TryGetDataSetTableSpec(dataSet, table);
  TGridInfo info(table, new TGridLayout(nullptr, Browser->Grid()), CloneOf(layout->GetJoinInfo()),
                 CloneOf(layout->GetSortInfo()), form != nullptr ? form->Caption() : std::string());
  {
    TChangingView changing(Browser);
    Owned<tChangeViewDBGrid> dialog(new tChangeViewDBGrid);
    if (!dialog->Execute(dataSet, &info, As<TTableBrowserForm>(form) != nullptr)) return;
  }
  // Runs before ExtractLayout takes the layout out of info. A column 120 wide on a field that
  // stays in view gives its item the width 120.
  KeepColumnWidths(Browser->Grid(), info.Layout());
  // The columns wait as the pending layout before the joins change, so that
  // a dataset that rebuilds at once shows them when it reopens.
  InsertGridLayout(Browser, info.ExtractLayout());
  layout->SetJoinInfo(info.ExtractJoinInfo());
  layout->SetSortInfo(info.ExtractSortInfo());
  layout->ApplyNewInfo(dslsJoin);
  if (form != nullptr) form->SetCaption(info.Caption());
}
