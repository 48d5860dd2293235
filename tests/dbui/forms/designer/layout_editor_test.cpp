// The designer's band and cell layout actions over selections of report
// objects: which actions are enabled, shown and checked, and what executing
// them switches.
#include "dbui/forms/designer/layout_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/refs/safe_ref.h"
#include "platform/classes/actions.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"

namespace {

// The fixture fills an action list with named actions in the band and cell categories, then
// creates the layout editor over that list and the address of the selection vector. Tests change
// the vector, call Update to see what an action shows, or Execute to switch an option, and then
// read the properties of the report objects. Band actions serve a single selected band, while cell
// actions work on all selected text cells together. The editor is not freed by the fixture,
// because it goes away with the list.
const char* const kBandActions[] = {
    "Action_ReportBand_PrintChildIfInvisible",  "Action_ReportBand_AutoHeight",
    "Action_ReportBand_AllowSplit",             "Action_ReportBand_KeepChildTogether",
    "Action_ReportBand_StartNewPage",           "Action_ReportBand_Unknown",
    "Action_ReportDataBand_PrintIfDetailEmpty", "Action_ReportDataBand_FooterAfterEach",
    "Action_ReportDataBand_KeepDetailTogether", "Action_ReportDataBand_KeepFooterTogether",
    "Action_ReportDataBand_KeepHeaderTogether", "Action_ReportOtherBand_ReprintOnNewPage",
    "Action_ReportOtherBand_PrintOnFirstPage",  "Action_ReportOtherBand_PrintOnLastPage",
    "Action_ReportOtherBand_KeepTogether",      "Action_ReportOtherBand_ResetPageNumbers",
};

// These are suffixes; SetUp and Cell put "Action_ReportCell_" before them, whereas the band names
// are complete.
const char* const kCellActions[] = {
    "AutoWidth", "WordWrap", "SuppressRepaetedValues", "HideZeros", "AllowExpressions",
    "AllowHTMLTags", "Stretch", "StretchToMaxHeight", "Shift", "ShiftWhenOverlapped", "Visible",
    "Printable", "DisplayFormat"};

class LayoutActions : public WidgetsTest {
 protected:
  void SetUp() override {
    list_ = new TActionList(&owner_);
    for (const char* name : kBandActions) Add(name, kActionCategoryBandLayout);
    for (const char* suffix : kCellActions)
      Add(std::string("Action_ReportCell_") + suffix, kActionCategoryCellLayout);
    Add("Action_Other_Thing", "Action_Other");
    // Created last, when the list already holds each action with its category. It keeps the
    // address of selected_, so later changes to the vector reach it without a further call.
    editor_ = new tDesignObjectsLayoutEditor(list_, &selected_);
  }
  // Freeing the list ends the editor too. The actions belong to owner_, which is destroyed later
  // with the fixture.
  void TearDown() override { FreeObject(list_); }

  TAction* Add(const std::string& name, const std::string& category) {
    auto* action = new TAction(&owner_);
    action->SetName(name);
    action->SetCategory(category);
    action->SetActionList(list_);
    actions_[name] = action;
    return action;
  }
  // Assigns in place, so the vector the editor points to stays the same object.
  void Select(std::initializer_list<TfrxComponent*> objects) { selected_.assign(objects); }
  // The band actions shown after an update, each made visible before.
  std::set<std::string> ShownBandActions() {
    std::set<std::string> shown;
    for (const char* name : kBandActions) {
      // Updating may hide an action, so visibility is reset first; a result left by an earlier
      // band would otherwise carry over.
      actions_[name]->SetVisible(true);
      actions_[name]->Update();
      if (actions_[name]->Visible() && actions_[name]->Enabled()) shown.insert(name);
    }
    return shown;
  }
  // Executes the action as a menu item does: its check switches.
  void Toggle(const std::string& name) { actions_[name]->Execute(); }
  // Looking up an unknown name in the map inserts a null pointer, so the suffix must match one of
  // kCellActions.
  TAction* Cell(const std::string& suffix) { return actions_["Action_ReportCell_" + suffix]; }

  TComponent owner_;
  TActionList* list_;
  std::vector<TfrxComponent*> selected_;
  std::map<std::string, TAction*> actions_;
  tDesignObjectsLayoutEditor* editor_;
};

TEST_F(LayoutActions, BandActionsShownByTheSelectedBand) {
  TfrxPageFooter footer;
  TfrxPageHeader header;
  TfrxMasterData data;
  TfrxGroupHeader group;
  TfrxFooter dataFooter;
  TfrxOverlay overlay;
  const std::string b = "Action_ReportBand_", d = "Action_ReportDataBand_",
                    o = "Action_ReportOtherBand_";
  const std::set<std::string> dataActions{d + "PrintIfDetailEmpty", d + "FooterAfterEach",
                                          d + "KeepDetailTogether", d + "KeepFooterTogether",
                                          d + "KeepHeaderTogether"};
  struct Case {
    TfrxComponent* band;
    std::set<std::string> shown;
  };
  // A data band gets ten of the sixteen band actions: these five and the five in dataActions.
  std::set<std::string> forData{b + "PrintChildIfInvisible", b + "AutoHeight", b + "AllowSplit",
                                b + "KeepChildTogether", b + "StartNewPage"};
  forData.insert(dataActions.begin(), dataActions.end());
  // PrintChildIfInvisible is expected for each of the six bands, and "Action_ReportBand_Unknown"
  // for none, so showing it would fail every case.
  const Case cases[] = {
      {&footer, {b + "PrintChildIfInvisible", o + "PrintOnFirstPage", o + "PrintOnLastPage"}},
      {&header, {b + "PrintChildIfInvisible", b + "AutoHeight", o + "PrintOnFirstPage"}},
      {&data, forData},
      {&group,
       {b + "PrintChildIfInvisible", b + "AutoHeight", b + "AllowSplit", b + "KeepChildTogether",
        b + "StartNewPage", o + "ReprintOnNewPage", o + "KeepTogether", o + "ResetPageNumbers"}},
      {&dataFooter,
       {b + "PrintChildIfInvisible", b + "AutoHeight", b + "AllowSplit", b + "KeepChildTogether"}},
      {&overlay, {b + "PrintChildIfInvisible", b + "AutoHeight"}},
  };
  for (const Case& c : cases) {
    Select({c.band});
    EXPECT_EQ(ShownBandActions(), c.shown) << c.band->ClassName();
  }
  // Two bands, or a band with a cell: every band action disabled, none hidden.
  TfrxMemoView memo;
  for (auto selection :
       {std::vector<TfrxComponent*>{&data, &group}, std::vector<TfrxComponent*>{&data, &memo},
        std::vector<TfrxComponent*>{}}) {
    selected_ = selection;
    for (const char* name : kBandActions) {
      // Set to visible beforehand, so the check below proves that the update disables the action
      // without hiding it.
      actions_[name]->SetVisible(true);
      actions_[name]->Update();
      EXPECT_FALSE(actions_[name]->Enabled()) << name;
      EXPECT_TRUE(actions_[name]->Visible()) << name;
    }
  }
}

// An update copies the band's property into the check mark; executing switches the mark and writes
// it back to the band.
TEST_F(LayoutActions, BandActionsShowAndSwitchTheBandsOption) {
  TfrxMasterData data;
  data.SetPrintIfDetailEmpty(true);
  Select({&data});
  TAction* detail = actions_["Action_ReportDataBand_PrintIfDetailEmpty"];
  detail->Update();
  EXPECT_TRUE(detail->Checked());
  Toggle("Action_ReportDataBand_PrintIfDetailEmpty");
  EXPECT_FALSE(data.PrintIfDetailEmpty());
  EXPECT_FALSE(detail->Checked());
  // The action and property names differ here: AutoHeight drives Stretched, and KeepHeaderTogether
  // below drives KeepHeader.
  Toggle("Action_ReportBand_AutoHeight");
  EXPECT_TRUE(data.Stretched());
  Toggle("Action_ReportDataBand_KeepHeaderTogether");
  EXPECT_TRUE(data.KeepHeader());

  TfrxHeader header;
  TfrxGroupHeader group;
  TfrxPageFooter footer;
  Select({&header});
  Toggle("Action_ReportOtherBand_ReprintOnNewPage");
  EXPECT_TRUE(header.ReprintOnNewPage());
  Select({&group});
  // The same action has just ended checked for header. It still turns the option on for group, so
  // executing has to start from the selected band's value, not from the mark left before.
  Toggle("Action_ReportOtherBand_ReprintOnNewPage");
  Toggle("Action_ReportOtherBand_ResetPageNumbers");
  EXPECT_TRUE(group.ReprintOnNewPage());
  EXPECT_TRUE(group.ResetPageNumbers());
  Select({&footer});
  // Nothing has set this property, so the check mark shows that a new page footer has it on. One
  // toggle each therefore turns both page options off.
  actions_["Action_ReportOtherBand_PrintOnLastPage"]->Update();
  EXPECT_TRUE(actions_["Action_ReportOtherBand_PrintOnLastPage"]->Checked());
  Toggle("Action_ReportOtherBand_PrintOnLastPage");
  Toggle("Action_ReportOtherBand_PrintOnFirstPage");
  EXPECT_FALSE(footer.PrintOnLastPage());
  EXPECT_FALSE(footer.PrintOnFirstPage());
  // An action the band does not serve changes nothing.
  Toggle("Action_ReportBand_AutoHeight");
  // AutoHeight is not among the actions a page footer is shown, so executing it must leave
  // Stretched false.
  EXPECT_FALSE(footer.Stretched());
}

TEST_F(LayoutActions, CellActionsOverTextCells) {
  TfrxMemoView first, second;
  TfrxSysMemoView system;
  TfrxLineView line;
  // One cell differs in word wrap and another in stretch mode, so those two properties are mixed
  // across the selection below.
  first.SetWordWrap(false);
  second.SetStretchMode(smMaxHeight);
  // A cell and a line: every cell action disabled.
  Select({&first, &line});
  for (const char* suffix : kCellActions) {
    Cell(suffix)->Update();
    EXPECT_FALSE(Cell(suffix)->Enabled()) << suffix;
  }
  Select({&first, &second, &system});
  for (const char* suffix : kCellActions) Cell(suffix)->Update();
  // A mark needs all selected cells to agree: first alone has word wrap off, and that is enough to
  // clear it. Likewise second alone has smMaxHeight, so StretchToMaxHeight is unchecked.
  EXPECT_FALSE(Cell("WordWrap")->Checked());
  EXPECT_TRUE(Cell("AllowExpressions")->Checked());
  EXPECT_FALSE(Cell("StretchToMaxHeight")->Checked());
  EXPECT_TRUE(Cell("Shift")->Checked());
  EXPECT_TRUE(Cell("WordWrap")->Enabled());
  // Stays disabled even over text cells, where WordWrap is enabled.
  EXPECT_FALSE(Cell("DisplayFormat")->Enabled());
  // Executing sets the property on every selected cell.
  Toggle("Action_ReportCell_Stretch");
  // The casts to the common base give the list one element type, since system is of another class
  // than the other two.
  for (TfrxCustomMemoView* cell : {static_cast<TfrxCustomMemoView*>(&first),
                                   static_cast<TfrxCustomMemoView*>(&second),
                                   static_cast<TfrxCustomMemoView*>(&system)})
    EXPECT_EQ(cell->StretchMode(), smActualHeight);
  Toggle("Action_ReportCell_Stretch");
  // The second run turns stretching off for all; second does not get back the smMaxHeight it had
  // at the start.
  EXPECT_EQ(second.StretchMode(), smDontStretch);
  Toggle("Action_ReportCell_ShiftWhenOverlapped");
  EXPECT_EQ(system.ShiftMode(), smWhenOverlapped);
  Cell("ShiftWhenOverlapped")->Update();
  EXPECT_TRUE(Cell("ShiftWhenOverlapped")->Checked());
  Toggle("Action_ReportCell_SuppressRepaetedValues");
  EXPECT_TRUE(second.SuppressRepeated());
  Toggle("Action_ReportCell_Printable");
  EXPECT_FALSE(first.Printable());
  // Nothing selected: enabled, the check mark as it was, nothing changes.
  Select({});
  // The mark is set by hand, so finding it still there shows that an update over an empty
  // selection does not touch it. Band actions are disabled in that situation.
  Cell("HideZeros")->SetChecked(true);
  Cell("HideZeros")->Update();
  EXPECT_TRUE(Cell("HideZeros")->Enabled());
  EXPECT_TRUE(Cell("HideZeros")->Checked());
  Toggle("Action_ReportCell_HideZeros");
  EXPECT_FALSE(first.HideZeros());
}

TEST_F(LayoutActions, TheEditorLivesAsLongAsItsActions) {
  EXPECT_EQ(ErrorText<EDesignObjectsLayoutEditor>(
                [] { new tDesignObjectsLayoutEditor(nullptr, nullptr); }),
            "tDesignObjectsLayoutEditor.Create: Не задан список действий.");
  EXPECT_EQ(editor_->GetDisnedObjects(), &selected_);
  // Other categories are left alone.
  actions_["Action_Other_Thing"]->Update();
  EXPECT_FALSE(actions_["Action_Other_Thing"]->Enabled());

  // The reference watches the editor without keeping it alive; Assigned turns false once the
  // editor is destroyed along with the list.
  TSafeRef* watch = new TSafeRef(editor_);
  FreeObject(list_);
  // TearDown frees list_ again, so the pointer must be cleared here to avoid a second deletion.
  list_ = nullptr;
  EXPECT_FALSE(watch->Assigned());
  FreeObject(watch);
}

}  // namespace
