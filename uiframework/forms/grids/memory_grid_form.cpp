/*
 * Builds a form around a dataset in two stages: a stored layout supplies the menu, status bar and
 * actions, then code adds the grid and a data source and wires them to those parts by name. The
 * form owns the grid and the source, and the helper objects attach themselves to grid, form or
 * action. A failed lookup aborts the build with EInvalidCast.
 */
#include "uiframework/forms/grids/memory_grid_form.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/grids/dataset_incr_search.h"
#include "uiframework/forms/grids/grid_navigator_info.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Runs the grid's RemoveFilter for the action "Recovery"; dies with the
// form.
class TRecoveryHandler : public TSBaseClass {
  KALO_CLASS(TRecoveryHandler, TSBaseClass)
 public:
  // Needs no owner to free it: the form's destroying event triggers CloseSelf. The grid pointer is
  // borrowed, so the grid must live as long as the form.
  TRecoveryHandler(TForm* Form, TMDBGrid* Grid, TBasicAction* Action) : grid_(Grid) {
    InstallEventHandler(Form, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    InstallEventHandler(Action, kEvActionExecute,
                        TComEventHandler::Bind<&TRecoveryHandler::hnd_Execute>(this));
  }

 private:
  void hnd_Execute(TComEvent& event) {
    grid_->RemoveFilter();
    event.Handled = true;
  }
  TMDBGrid* grid_;
};

// Never returns null, so callers use the result unchecked; renaming a part in the layout breaks
// the build at run time.
template <class T>
T* Part(TComponent* Root, const char* Name) {
  T* part = As<T>(FindComponentByName(Root, Name, false));
  if (part == nullptr) throw EInvalidCast();
  return part;
}

}  // namespace

const TObjectXMLClasses& MemoryGridFormClasses() {
  // TMDBGrid and TDataSource are absent because they are created in code.
  static const TObjectXMLClasses classes{"TForm",     "TStatusBar",  "TPopupMenu",
                                         "TMenuItem", "TActionList", "TAction"};
  return classes;
}

TForm* BuildGridFormForMemorydataset(TDataSet* DataSet, TMDBGrid*& Grid) {
  // Until release at the end, root destroys the half-built form if a later step throws.
  Owned<TComponent> root(LoadAllowedComponentFromResource(nullptr, FormsModule(), kMemoryGridForm,
                                                          MemoryGridFormClasses()));
  auto* form = As<TForm>(root.get());
  if (form == nullptr) throw EInvalidCast();
  // The grid is made here: the stored layout names only the library's own
  // classes.
  auto* grid = new TMDBGrid(form);
  grid->SetName("Grid");
  grid->SetParent(form);
  grid->SetAlign(alClient);
  grid->SetPopupMenu(Part<TPopupMenu>(form, "TBXPopupMenu1"));
  auto* source = new TDataSource(form);
  source->SetDataSet(DataSet);
  grid->SetDataSource(source);
  grid->DataLink()->SetReadOnly(true);
  new TDatasetIncrSearch(grid);
  new TRecoveryHandler(form, grid, Part<TAction>(form, "Recovery"));
  new TDBGridNavigatorInfo(grid, Part<TStatusBar>(form, "StatusBar"));
  // Assigned last, so a throw leaves the caller's pointer untouched.
  Grid = grid;
  return As<TForm>(root.release());
}
