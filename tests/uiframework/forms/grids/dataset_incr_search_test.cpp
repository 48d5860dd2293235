#include "uiframework/forms/grids/dataset_incr_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

class IncrSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    ds_ = MakeOwned<TInMemoryDataSet>();
    ds_->FieldDefs()->Add("Name", ftString, 6);
    ds_->FieldDefs()->Add("Code", ftString, 3);
    ds_->FieldDefs()->Add("Room", ftInteger, 0);
    ds_->Open();
    struct Row {
      const char* name;
      const char* code;
      int room;  // 0: none
    };
    for (const Row& row : {Row{"abc", "1a", 12}, Row{"ABx", "2", 3}, Row{"zbq", "1", 1},
                           Row{"aXc", "13", 21}, Row{"ab", "1", 10}, Row{"xyz", "", 0}}) {
      ds_->Append();
      ds_->FieldByName("Name")->SetAsString(row.name);
      ds_->FieldByName("Code")->SetAsString(row.code);
      if (row.room != 0) ds_->FieldByName("Room")->SetAsInteger(row.room);
      ds_->Post();
    }
    source_ = MakeOwned<TDataSource>();
    source_->SetDataSet(ds_.get());
    grid_ = MakeOwned<TMDBGrid>();
    grid_->SetDataSource(source_.get());
    new TDatasetIncrSearch(grid_.get());  // dies with the grid
  }
  void TearDown() override {
    grid_.reset();
    source_.reset();
    ds_.reset();
  }

  // What the filter row sends when a box's text changes and its search runs.
  void Type(const char* field, const std::string& text) {
    TEvent_mdbgrid_IncrementTextChanged data{ds_->FieldByName(field), text};
    SendEvent(grid_.get(), kEvGridFilterTextChanged, &data);
    SendEvent(grid_.get(), kEvGridFilterFullIncrement, nullptr);
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    for (ds_->First(); !ds_->Eof(); ds_->Next())
      names.push_back(ds_->FieldByName("Name")->AsString());
    return names;
  }

  Owned<TInMemoryDataSet> ds_;
  Owned<TDataSource> source_;
  Owned<TMDBGrid> grid_;
};

TEST_F(IncrSearchTest, TextsArePrefixMasksOverPaddedValuesOfEveryField) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    const char* code;
    const char* room;
    Names shown;
  };
  const Case cases[] = {
      {"ab", "", "", {"abc", "ABx", "ab"}},
      {"ab", "1", "", {"abc", "ab"}},
      {"a?c", "", "", {"abc", "aXc"}},
      {"*b", "", "", {"abc", "ABx", "zbq", "ab"}},
      {"*?", "", "", {"abc", "ABx", "zbq", "aXc", "ab", "xyz"}},
      // Values are padded to the field's size: "ab" is "ab    ".
      {"ab *", "", "", {"ab"}},
      {"ab ", "", "", {"ab"}},
      {"ab    ", "", "", {"ab"}},
      {"ab     ", "", "", {}},
      {"", "1", "", {"abc", "zbq", "aXc", "ab"}},
      {"q", "", "", {}},
      // A number is matched by its text, which nothing pads.
      {"", "", "1", {"abc", "zbq", "ab"}},
      {"", "", "1?", {"abc", "ab"}},
      {"", "", "?", {"abc", "ABx", "zbq", "aXc", "ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.code + " / " + c.room);
    Type("Name", c.name);
    Type("Code", c.code);
    Type("Room", c.room);
    EXPECT_EQ(Shown(), c.shown);
  }
  // Emptying the last text shows everything again.
  Type("Name", "");
  Type("Code", "");
  Type("Room", "");
  EXPECT_FALSE(ds_->Filtered());
  EXPECT_EQ(Shown().size(), 6u);
  // Removing the filter does the same and forgets the texts.
  Type("Name", "x");
  EXPECT_EQ(Shown(), Names{"xyz"});
  grid_->RemoveFilter();
  EXPECT_EQ(Shown().size(), 6u);
  SendEvent(grid_.get(), kEvGridFilterFullIncrement, nullptr);
  EXPECT_EQ(Shown().size(), 6u);
}

TEST_F(IncrSearchTest, MaskMatching) {
  struct Case {
    const char* text;
    const char* mask;
    bool match;
  };
  const Case cases[] = {
      {"Abc", "aBC", true},   {"abc", "ab", false},    {"ab", "abc", false},
      {"abc", "a?c", true},   {"ac", "a?c", false},    {"xxbyy", "*b*", true},
      {"aab", "*ab", true},   {"abab", "*ab*", true},  {"abx", "*ab", false},
      {"ab", "ab **", false}, {"ab  ", "ab **", true}, {"", "*", true},
      {"Ёлка", "ёл*", true},  {"x", "*?*", true},      {"", "?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.mask);
    EXPECT_EQ(Compare_by_Mask(c.text, c.mask), c.match);
  }
}

TEST_F(IncrSearchTest, AFilteredDatasetOutlivesItsGrid) {
  Type("Name", "ab");
  grid_.reset();
  EXPECT_EQ(Shown().size(), 6u);
}

}  // namespace
