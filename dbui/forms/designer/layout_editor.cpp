/*
 * Connects the designer's band and cell layout actions to the selected report objects. The
 * constructor hooks the actions of two categories; from then on an update event shows the model's
 * state in the action, and an execute event switches the check mark and writes it to the model.
 * What an action changes is found by its name in one of two tables: band actions go through
 * accessor functions, cell actions through published properties. The selection is the caller's
 * vector, read afresh at each event, so it must outlive this object's handlers.
 */
#include "dbui/forms/designer/layout_editor.h"

#include <functional>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/typinfo.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_views.h"

namespace {

// A band action: the band classes it serves and the band's switch.
struct TBandAction {
  // Prefix and Suffix together make up the action's name.
  const char* Prefix;
  const char* Suffix;
  // Must be asked before Get or Set: those cast the band to the class they expect without checking
  // it.
  std::function<bool(TfrxBand*)> For;
  std::function<bool(TfrxBand*)> Get;
  std::function<void(TfrxBand*, bool)> Set;
};

// Serves as a test within other rules and, as a function, directly as the For of a table row.
template <class T>
bool Is(TfrxBand* Band) {
  return As<T>(Band) != nullptr;
}

bool AnyBand(TfrxBand*) { return true; }

// Bands printed at fixed places of every page: they never split or keep
// their children together.
bool NotFixed(TfrxBand* Band) {
  return !Is<TfrxPageHeader>(Band) && !Is<TfrxPageFooter>(Band) && !Is<TfrxColumnHeader>(Band) &&
         !Is<TfrxColumnFooter>(Band) && !Is<TfrxOverlay>(Band);
}

// A switch of band class T, by its accessors.
template <class T>
TBandAction Switch(const char* Prefix, const char* Suffix, std::function<bool(TfrxBand*)> For,
                   bool (T::*Getter)() const, void (T::*Setter)(bool)) {
  // The casts to T are unchecked, so For may accept only bands of class T. Rows made with TfrxBand
  // itself may take any band.
  return {Prefix, Suffix, std::move(For),
          [Getter](TfrxBand* b) { return (static_cast<T*>(b)->*Getter)(); },
          [Setter](TfrxBand* b, bool v) { (static_cast<T*>(b)->*Setter)(v); }};
}

// An action's name is one of these prefixes followed by a suffix from the tables, so renaming an
// action in the form cuts it off from its row.
constexpr const char* kBand = "Action_ReportBand_";
constexpr const char* kDataBand = "Action_ReportDataBand_";
constexpr const char* kOtherBand = "Action_ReportOtherBand_";
constexpr const char* kCell = "Action_ReportCell_";

const std::vector<TBandAction>& BandActions() {
  // Built at the first call and never changed afterwards, so the pointers FindBandAction hands out
  // stay valid. A new band switch needs only a row here and an action of the matching name and
  // category.
  static const std::vector<TBandAction> actions{
      Switch<TfrxBand>(kBand, "PrintChildIfInvisible", AnyBand, &TfrxBand::PrintChildIfInvisible,
                       &TfrxBand::SetPrintChildIfInvisible),
      Switch<TfrxBand>(kBand, "AutoHeight", [](TfrxBand* b) { return !Is<TfrxPageFooter>(b); },
                       &TfrxBand::Stretched, &TfrxBand::SetStretched),
      Switch<TfrxBand>(kBand, "AllowSplit", NotFixed, &TfrxBand::AllowSplit, &TfrxBand::SetAllowSplit),
      Switch<TfrxBand>(kBand, "KeepChildTogether", NotFixed, &TfrxBand::KeepChild,
                       &TfrxBand::SetKeepChild),
      Switch<TfrxBand>(
          kBand, "StartNewPage",
          [](TfrxBand* b) { return NotFixed(b) && !Is<TfrxFooter>(b) && !Is<TfrxGroupFooter>(b); },
          &TfrxBand::StartNewPage, &TfrxBand::SetStartNewPage),
      Switch<TfrxDataBand>(kDataBand, "PrintIfDetailEmpty", Is<TfrxDataBand>,
                           &TfrxDataBand::PrintIfDetailEmpty, &TfrxDataBand::SetPrintIfDetailEmpty),
      Switch<TfrxDataBand>(kDataBand, "FooterAfterEach", Is<TfrxDataBand>,
                           &TfrxDataBand::FooterAfterEach, &TfrxDataBand::SetFooterAfterEach),
      Switch<TfrxDataBand>(kDataBand, "KeepDetailTogether", Is<TfrxDataBand>,
                           &TfrxDataBand::KeepTogether, &TfrxDataBand::SetKeepTogether),
      Switch<TfrxDataBand>(kDataBand, "KeepFooterTogether", Is<TfrxDataBand>,
                           &TfrxDataBand::KeepFooter, &TfrxDataBand::SetKeepFooter),
      Switch<TfrxDataBand>(kDataBand, "KeepHeaderTogether", Is<TfrxDataBand>,
                           &TfrxDataBand::KeepHeader, &TfrxDataBand::SetKeepHeader),
      {kOtherBand, "ReprintOnNewPage",
       [](TfrxBand* b) { return Is<TfrxHeader>(b) || Is<TfrxGroupHeader>(b); },
       [](TfrxBand* b) {
         // The two header classes have accessors of their own. For admits just these two, so a
         // band that is not a TfrxHeader must be a TfrxGroupHeader.
         auto* header = As<TfrxHeader>(b);
         return header != nullptr ? header->ReprintOnNewPage()
                                  : static_cast<TfrxGroupHeader*>(b)->ReprintOnNewPage();
       },
       [](TfrxBand* b, bool v) {
         if (auto* header = As<TfrxHeader>(b))
           header->SetReprintOnNewPage(v);
         else
           static_cast<TfrxGroupHeader*>(b)->SetReprintOnNewPage(v);
       }},
      {kOtherBand, "PrintOnFirstPage",
       [](TfrxBand* b) { return Is<TfrxPageHeader>(b) || Is<TfrxPageFooter>(b); },
       [](TfrxBand* b) {
         // As above, with page header and page footer: whatever is not the first is taken to be
         // the second.
         auto* header = As<TfrxPageHeader>(b);
         return header != nullptr ? header->PrintOnFirstPage()
                                  : static_cast<TfrxPageFooter*>(b)->PrintOnFirstPage();
       },
       [](TfrxBand* b, bool v) {
         if (auto* header = As<TfrxPageHeader>(b))
           header->SetPrintOnFirstPage(v);
         else
           static_cast<TfrxPageFooter*>(b)->SetPrintOnFirstPage(v);
       }},
      Switch<TfrxPageFooter>(kOtherBand, "PrintOnLastPage", Is<TfrxPageFooter>,
                             &TfrxPageFooter::PrintOnLastPage, &TfrxPageFooter::SetPrintOnLastPage),
      Switch<TfrxGroupHeader>(kOtherBand, "KeepTogether", Is<TfrxGroupHeader>,
                              &TfrxGroupHeader::KeepTogether, &TfrxGroupHeader::SetKeepTogether),
      Switch<TfrxGroupHeader>(kOtherBand, "ResetPageNumbers", Is<TfrxGroupHeader>,
                              &TfrxGroupHeader::ResetPageNumbers,
                              &TfrxGroupHeader::SetResetPageNumbers),
  };
  return actions;
}

// The band action of the name: its prefix without regard to case, its
// suffix exactly; nil for a name the table lacks.
const TBandAction* FindBandAction(const std::string& Name) {
  for (const TBandAction& action : BandActions()) {
    std::string suffix;
    // "Action_ReportBand_AutoHeight" leaves the suffix "AutoHeight" and finds the row that
    // switches Stretched. The data band prefix does not match this name, as it differs right after
    // "Action_Report".
    if (HasPrefix(Name, action.Prefix, suffix) && suffix == action.Suffix) return &action;
  }
  return nullptr;
}

// A cell action: the published property it sets and the value that stands
// for checked (and for unchecked).
struct TCellAction {
  // The rest of the action's name after kCell; it may differ from the property's name, as
  // "Stretch" does from StretchMode.
  const char* Suffix;
  const char* Property;
  // Off is only written, never compared: any value other than On shows as unchecked.
  int64_t On;
  int64_t Off;
};

// Two rows may share a property and then exclude each other. With StretchMode at smMaxHeight,
// StretchToMaxHeight shows checked and Stretch unchecked; executing Stretch writes smActualHeight,
// and the marks change places at the next update. Unchecking either one writes smDontStretch.
const TCellAction kCellActions[] = {
    {"AutoWidth", "AutoWidth", 1, 0},
    {"WordWrap", "WordWrap", 1, 0},
    {"SuppressRepaetedValues", "SuppressRepeated", 1, 0},
    {"HideZeros", "HideZeros", 1, 0},
    {"AllowExpressions", "AllowExpressions", 1, 0},
    {"AllowHTMLTags", "AllowHTMLTags", 1, 0},
    {"Stretch", "StretchMode", smActualHeight, smDontStretch},
    {"StretchToMaxHeight", "StretchMode", smMaxHeight, smDontStretch},
    {"Shift", "ShiftMode", smAlways, smDontShift},
    {"ShiftWhenOverlapped", "ShiftMode", smWhenOverlapped, smDontShift},
    {"Visible", "Visible", 1, 0},
    {"Printable", "Printable", 1, 0},
};

const TCellAction* FindCellAction(const std::string& Name) {
  std::string suffix;
  if (!HasPrefix(Name, kCell, suffix)) return nullptr;
  for (const TCellAction& action : kCellActions)
    if (suffix == action.Suffix) return &action;
  return nullptr;
}

// Finds the property in the object's own class and raises when it is absent or cannot be both read
// and written as an ordinal, so callers may use GetOrd and SetOrd without a test.
const TPropInfo& CellProperty(TObject* Cell, const char* Name) {
  const TPropInfo* prop = GetPropInfo(Cell->ClassType(), Name);
  if (prop == nullptr || !prop->GetOrd || !prop->SetOrd)
    throw EDesignObjectsLayoutEditor(Format(_SNoCellProperty, Name));
  return *prop;
}

// The cast is unchecked: it may be used only in handlers installed on actions, not in one
// installed on the list.
TCustomAction* ActionOf(TComEvent& Event) { return static_cast<TCustomAction*>(EventObject(Event)); }

// The designer's check-mark actions switch as they execute. Executing an
// action updates it first, which shows the model's state; the switched
// mark is what goes into the model.
void ToggleCheck(TCustomAction* Action) { Action->SetChecked(!Action->Checked()); }

// The one selected band; nil for any other selection.
TfrxBand* SingleBand(const std::vector<TfrxComponent*>* Selected) {
  // The size test also protects front(), which is undefined on an empty vector.
  if (Selected == nullptr || Selected->size() != 1) return nullptr;
  return As<TfrxBand>(Selected->front());
}

}  // namespace

tDesignObjectsLayoutEditor::tDesignObjectsLayoutEditor(TActionList* Actions,
                                                       std::vector<TfrxComponent*>* SelectedObjects)
    : selected_(SelectedObjects) {
  // Raised before any handler is installed, so a failed construction leaves no action hooked.
  if (Actions == nullptr) throw EDesignObjectsLayoutEditor(_SNoLayoutActionList);
  for (int i = 0; i < Actions->ActionCount(); ++i) {
    TContainedAction* action = Actions->Actions(i);
    // Actions of other categories in the same list are left alone. The category picks the handler
    // pair, and the name is looked at only when an event arrives.
    if (action->Category() == kActionCategoryBandLayout) {
      InstallEventHandler(action, kEvActionExecute,
                          TComEventHandler::Bind<&tDesignObjectsLayoutEditor::hnd_Band_Execute>(this));
      InstallEventHandler(action, kEvActionUpdate,
                          TComEventHandler::Bind<&tDesignObjectsLayoutEditor::hnd_Band_Update>(this));
    } else if (action->Category() == kActionCategoryCellLayout) {
      InstallEventHandler(action, kEvActionExecute,
                          TComEventHandler::Bind<&tDesignObjectsLayoutEditor::hnd_Cell_Execute>(this));
      InstallEventHandler(action, kEvActionUpdate,
                          TComEventHandler::Bind<&tDesignObjectsLayoutEditor::hnd_Cell_Update>(this));
    }
  }
  // Ties this object's end to the action list, whose actions call its handlers.
  InstallEventHandler(Actions, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

// Without a single selected band the action is disabled and its visibility left as it is. With
// one, an action that does not apply to the band's class is hidden: for a page footer AutoHeight
// disappears, while PrintOnLastPage is shown with its mark.
void tDesignObjectsLayoutEditor::hnd_Band_Update(TComEvent& Event) {
  Event.Handled = true;
  TCustomAction* action = ActionOf(Event);
  TfrxBand* band = SingleBand(selected_);
  if (band == nullptr) {
    action->SetEnabled(false);
    return;
  }
  const TBandAction* entry = FindBandAction(action->Name());
  const bool enabled = entry != nullptr && entry->For(band);
  action->SetEnabled(enabled);
  // The mark is read only for a band that For accepted, as Get relies on its class.
  if (enabled) action->SetChecked(entry->Get(band));
  action->SetVisible(enabled);
}

void tDesignObjectsLayoutEditor::hnd_Band_Execute(TComEvent& Event) {
  Event.Handled = true;
  TCustomAction* action = ActionOf(Event);
  TfrxBand* band = SingleBand(selected_);
  const TBandAction* entry = FindBandAction(action->Name());
  // The conditions are tested again before the mark is touched, so an action that does not fit the
  // band changes neither the mark nor the model.
  if (band == nullptr || entry == nullptr || !entry->For(band)) return;
  ToggleCheck(action);
  // For a stretched band AutoHeight shows checked; the toggle clears the mark and SetStretched
  // receives false.
  entry->Set(band, action->Checked());
}

void tDesignObjectsLayoutEditor::hnd_Cell_Update(TComEvent& Event) {
  Event.Handled = true;
  TCustomAction* action = ActionOf(Event);
  bool enabled = true;
  // Stands in for a missing selection list, so that nil and an empty selection take the same path.
  const std::vector<TfrxComponent*> none;
  const std::vector<TfrxComponent*>& selected = selected_ != nullptr ? *selected_ : none;
  // A single object that is not a memo view disables the action for the whole selection.
  for (TfrxComponent* object : selected) enabled = enabled && As<TfrxCustomMemoView>(object) != nullptr;
  if (enabled && !selected.empty()) {
    // The loop above has established the class, so the cast holds. The first cell alone decides
    // the mark, even when the others differ.
    auto* first = static_cast<TfrxCustomMemoView*>(selected.front());
    if (const TCellAction* entry = FindCellAction(action->Name()))
      action->SetChecked(CellProperty(first, entry->Property).GetOrd(first) == entry->On);
    else
      enabled = false;
  }
  action->SetEnabled(enabled);
}

void tDesignObjectsLayoutEditor::hnd_Cell_Execute(TComEvent& Event) {
  Event.Handled = true;
  TCustomAction* action = ActionOf(Event);
  const TCellAction* entry = FindCellAction(action->Name());
  if (selected_ == nullptr || entry == nullptr || selected_->empty()) return;
  ToggleCheck(action);
  // One value is worked out for the whole selection, so mixed cells become equal. If the first
  // cell has WordWrap on and the second off, the mark shows checked, the toggle clears it, and
  // both receive 0.
  const int64_t value = action->Checked() ? entry->On : entry->Off;
  for (TfrxComponent* object : *selected_) {
    if (As<TfrxCustomMemoView>(object) == nullptr)
      throw EDesignObjectsLayoutEditor(Format(_SNoCellProperty, entry->Property));
    // The property is looked up for each object, as the selected cells may be of different
    // classes.
    CellProperty(object, entry->Property).SetOrd(object, value);
  }
}
