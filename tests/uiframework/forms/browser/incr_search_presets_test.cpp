// What is typed into a browser's filter row becomes the presets of a new
// record, converted by the fields' types.
#include "uiframework/forms/browser/incr_search_presets.h"

#include <gtest/gtest.h>

#include <map>

#include "core/bus/bus.h"
#include "platform/widgets/stdctrls.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/input/record_control.h"

namespace {

// Types into the filter row of a real browser and then asks for presets with the event, without
// creating a record.
class IncrSearchPresets : public browsertest::BrowserTest {
 protected:
  dbtest::EngineDb db{&browsertest::BrowserSchema};
  TDBSelectConnection connection{db.db};
};

TEST_F(IncrSearchPresets, FilterTextsThatConvertBecomePresets) {
  browsertest::AddCard(db, 1);
  Open(&connection, "REGCARDS");
  TMDBGrid* grid = browser->Grid();
  TGridFilter* filter = grid->GridFilter();
  ASSERT_NE(filter, nullptr);
  struct Typed {
    const char* field;
    const char* text;
  };
  for (Typed t : {Typed{"ФАМИЛИЯ", " Сидоров "}, Typed{"ДАТАПРИБ", "abc"},
                  Typed{"ДАТАВЫБ", "05.03.2026"}, Typed{"КОМНАТА", "305"}, Typed{"ИМЯ", "  "}}) {
    // The field's column is selected first, so the filter row is opened with that column current.
    for (int i = 0; i < grid->Columns()->Count(); ++i)
      if (grid->Columns()->Items(i)->FieldName() == t.field) grid->SetSelectedIndex(i);
    filter->ShowFilterAndSetFocus();
    TEdit* box = filter->FilterControl(t.field);
    ASSERT_NE(box, nullptr) << t.field;
    box->SetText(t.text);
  }
  TFieldPresets presets;
  // The event carries a pointer to the local list, and whoever answers appends to it; the list
  // must live until SendEvent returns.
  TEvent_CollectPresets data{browser->GetDataSet(), &presets};
  SendEvent(browser->GetDataSet(), kEvCollectPresets, &data);
  std::map<std::string, std::string> found;
  std::map<std::string, TVarType> types;
  for (const TFieldPreset& p : presets) {
    found[p.FieldName] = VarToStr(p.Value);
    // The text alone would not show whether a date was converted, so the type of each value is
    // kept as well.
    types[p.FieldName] = p.Value.VarType();
  }
  // Absence is tested with count, because operator[] would insert the key it looks for.
  EXPECT_EQ(found.count("ДАТАПРИБ"), 0u) << "letters are no date";
  EXPECT_EQ(found.count("ИМЯ"), 0u) << "blanks are nothing";
  // The surname was typed with a blank on either side, and the preset holds it trimmed.
  EXPECT_EQ(found["ФАМИЛИЯ"], "Сидоров");
  EXPECT_EQ(found["КОМНАТА"], "305");
  EXPECT_EQ(types["ДАТАВЫБ"], varDate) << "a date, typed as the field";
}

}  // namespace
