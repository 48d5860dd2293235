/*
 * Drives combo boxes whose earlier texts are kept on the application object, in an attribute named
 * by the history id, so that boxes with one id show one list. SearchBox ties a form, a history and
 * a combo box together; its Enter sets the text and records it, and Items reads the list back for
 * comparison. The tests work under one id, so TearDown deletes that attribute and the next test
 * starts with no texts.
 */
#include "uiframework/forms/combo_box_history.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "descriptions/components/object_attributes.h"
#include "platform/widgets/forms.h"

namespace {

std::vector<std::string> Items(TComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Get(i));
  return items;
}

// A search dialog's combo box with its history under a fixed id.
struct SearchBox {
  explicit SearchBox(const std::string& id) {
    history = new TComboBoxHistory(form.get());
    history->SetHistoryID(id);
    combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    history->SetComboBox(combo);
  }
  void Enter(const std::string& text) {
    combo->SetText(text);
    history->UpdateHistory();
  }
  Owned<TForm> form = MakeOwned<TForm>();
  TComboBoxHistory* history;
  TComboBox* combo;
};

}  // namespace

class ComboBoxHistoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void TearDown() override { Application()->DeleteAttr(kId); }
  static constexpr char kId[] = "uid_TEST0000000000000000000000000001";
};

TEST_F(ComboBoxHistoryTest, HistoriesOfOneIdShareTheirTextsMostRecentFirst) {
  SearchBox first(kId);
  first.Enter("Иванов");
  first.Enter("Петров");
  first.Enter("");  // an empty text is not kept
  first.Enter("Иванов");
  EXPECT_EQ(Items(first.combo), (std::vector<std::string>{"Иванов", "Петров"}));
  EXPECT_EQ(first.combo->Text(), "Иванов");
  SearchBox second(kId);  // a dialog opened later shows the history at once
  EXPECT_EQ(Items(second.combo), (std::vector<std::string>{"Иванов", "Петров"}));
  second.Enter("Сидоров");
  // Сидоров came in through the other box, so this shows that recording works on the shared list:
  // Петров moves to the front, Сидоров and Иванов keep their order.
  first.Enter("Петров");
  EXPECT_EQ(Items(first.combo), (std::vector<std::string>{"Петров", "Сидоров", "Иванов"}));
}

TEST_F(ComboBoxHistoryTest, EachHistoryHasItsOwnIdUntilToldAndLeavingAnIdFreesItsList) {
  auto form = MakeOwned<TForm>();
  auto* a = new TComboBoxHistory(form.get());
  auto* b = new TComboBoxHistory(form.get());
  // A search from the end that starts at position 0 can match only there, so this tests the
  // prefix.
  EXPECT_EQ(a->HistoryID().rfind("uid_", 0), 0u);
  EXPECT_NE(a->HistoryID(), b->HistoryID());
  SearchBox box(kId);
  box.Enter("Иванов");
  ASSERT_NE(GetAttrAsObject(Application(), kId), nullptr);
  // This box is the one user of kId here, so its move to another id must take the attribute off
  // the application.
  box.history->SetHistoryID(kSearchTextHistoryID);
  EXPECT_TRUE(Application()->get_Attr(kId).IsNull());
}

TEST_F(ComboBoxHistoryTest, TheUpdaterTakesTheTextAtEachClickAndDiesWithTheHistory) {
  SearchBox box(kId);
  auto* ok = new TButton(box.form.get());
  ok->SetParent(box.form.get());
  // A null button is passed over while a real one is left; a list of nothing but null throws, as
  // checked below.
  new TComboBoxHistoryUpdater(box.history, {nullptr, ok});
  box.combo->SetText("Иванов");
  ok->Click();
  EXPECT_EQ(Items(box.combo), std::vector<std::string>{"Иванов"});
  EXPECT_THROW(new TComboBoxHistoryUpdater(box.history, {nullptr}), ESContractViolated);
  EXPECT_THROW(new TComboBoxHistoryUpdater(nullptr, {ok}), ESContractViolated);
  FreeObject(box.history);  // the updater goes with it: the click finds nothing
  ok->Click();
}
