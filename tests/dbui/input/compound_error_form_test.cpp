// The duplicate-control window over an engine table: what each decision
// does to the card's dataset and to the post.
#include "uiframework/forms/input/compound_error_form.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/input/record_input_install.h"
#include "uiframework/input/compound_keys_cache.h"
#include "uiframework/input/compound_keys_errors.h"

namespace {

constexpr char kReg[] = "REGISTRY";

void Describe(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* reg = dbtest::AddTable(d, kReg, "Регистрация", kSubKindEngine);
  dbtest::Use(reg, field("ID", indLongInt, 11), kSfMain | kSfShowInGrid);
  dbtest::Use(reg, field("N регистр", indLongInt, 11), kSfKey | kSfShowInGrid);
  dbtest::Use(reg, field("ДатаРегист", indDate, 10), kSfData | kSfShowInGrid);
  tpSchemaField* name = field("Фамилия", indASCII, 40);
  dbtest::Use(reg, name, kSfData | kSfShowInGrid);
  TSubSchema* archive = dbtest::AddTable(d, "ARCHIVE", "Архив", kSubKindEngine);
  for (const char* f : {"ID", "N регистр", "ДатаРегист", "Фамилия"}) {
    dbtest::Use(archive, d->FindFieldAddr(f), kSfData);
  }
}

double Date(int d, int m, int y) { return SDateToDateTime(DMYtoDate(d, m, y)); }

int gAnswer = kMbResultNo;

class CompoundErrorWindow : public WidgetsTest {
 protected:
  void SetUp() override {
    InstallRecordInput(true);
    saved_ = MessageBoxWindowProc;
    MessageBoxWindowProc = [](const std::string&, int, int) { return gAnswer; };
    db_ = std::make_unique<EngineConnection>(&Describe);
    key_ = new TCompoundKey(
        {new TCompoundFieldSpec("N регистр", false), new TCompoundFieldSpec("ДатаРегист", true)},
        kReg);
    GetDictionaryCache(db_->Connection()->DBLink())->AddStaticRule(kReg, key_);
    card_.reset(db_->Connection()->OpenDataSet(kReg, true));
    Fill(1, "Смирнов");
    card_->Post();
  }
  void TearDown() override {
    card_.reset();
    db_.reset();
    MessageBoxWindowProc = saved_;
    InstallRecordInput(false);
  }
  // A new registration 7 of 2025 in the card.
  void Fill(int id, const std::string& name) {
    card_->Append();
    card_->FieldByName("ID")->SetAsInteger(id);
    card_->FieldByName("N регистр")->SetAsInteger(7);
    card_->FieldByName("ДатаРегист")->SetAsDateTime(Date(id, 3, 2025));
    card_->FieldByName("Фамилия")->SetAsString(name);
  }
  // Posts the card through the wrapper while `act` works the window; true
  // when the post ended as done.
  bool Post(const std::function<void(TCompoundErrorForm*)>& act) {
    QTimer::singleShot(0, [&] {
      auto* form = As<TCompoundErrorForm>(Screen()->FocusedForm());
      ASSERT_NE(form, nullptr);
      act(form);
    });
    try {
      WrappedPost(card_.get());
      return true;
    } catch (const EAbort&) {
      return false;
    }
  }
  int Count() {
    Owned<TMeridDB_Table> t(db_->Connection()->OpenDataSet(kReg, true));
    return t->RecordCount();
  }

  TMessageBoxWindowProc saved_ = nullptr;
  std::unique_ptr<EngineConnection> db_;
  TCompoundKey* key_ = nullptr;
  Owned<TMeridDB_Table> card_;
  TempDir dir_;
};

TEST_F(CompoundErrorWindow, EachDecision) {
  // Esc: back to the card with the input kept; the window as it shows.
  Fill(2, "Кузнецов");
  std::string message;
  bool duplicateEnabled = true, goToEnabled = false;
  int found = 0;
  EXPECT_FALSE(Post([&](TCompoundErrorForm* form) {
    form->Widget()->grab().toImage().save(QString::fromStdString(dir_ / "duplicates.png"));
    message = form->LabelMessage()->Caption();
    duplicateEnabled = form->ButtonDuplicate()->Enabled();
    goToEnabled = form->ButtonGoTo()->Enabled();
    found = form->TableBrowser()->GetDataSet()->RecordCount();
    auto* exit = As<TAction>(FindComponentByName(form, "Action_Exit", false));
    EXPECT_EQ(exit->ShortCut(), 27) << "Esc";
    exit->Execute();
  }));
  EXPECT_EQ(message,
            "Обнаружено нарушение уникальности составного ключа.\r\nПоля, входящие в составной "
            "ключ: N регистр, ДатаРегист.");
  EXPECT_FALSE(duplicateEnabled) << "the key does not allow duplicates";
  EXPECT_TRUE(goToEnabled) << "the found records are of the card's table";
  EXPECT_EQ(found, 1);
  EXPECT_EQ(card_->State(), dsInsert);
  EXPECT_EQ(card_->FieldByName("Фамилия")->AsString(), "Кузнецов");

  // Go to, answered No: nothing changes, the post is aborted.
  gAnswer = kMbResultNo;
  EXPECT_FALSE(Post([](TCompoundErrorForm* form) { form->ButtonGoTo()->Click(); }));
  EXPECT_EQ(card_->State(), dsInsert);
  EXPECT_EQ(card_->FieldByName("Фамилия")->AsString(), "Кузнецов");

  // Store anyway: stored, and the next post is checked again.
  key_->AllowDuplicating = true;
  EXPECT_TRUE(Post([](TCompoundErrorForm* form) {
    EXPECT_TRUE(form->ButtonDuplicate()->Enabled());
    form->ButtonDuplicate()->Click();
  }));
  EXPECT_EQ(Count(), 2);
  Fill(3, "Попов");
  EXPECT_FALSE(Post([](TCompoundErrorForm* form) { form->ButtonContinue()->Click(); }));

  // Go to, answered Yes: the card drops its input and shows the found one.
  gAnswer = kMbResultYes;
  EXPECT_FALSE(Post([](TCompoundErrorForm* form) { form->ButtonGoTo()->Click(); }));
  EXPECT_EQ(card_->State(), dsBrowse);
  EXPECT_EQ(card_->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(Count(), 2);
}

TEST_F(CompoundErrorWindow, AFoundTableOtherThanTheCardsDisablesGoTo) {
  // An archive record may not repeat a live registration.
  GetDictionaryCache(db_->Connection()->DBLink())
      ->AddStaticRule("ARCHIVE",
                      new TCompoundKey({new TCompoundFieldSpec("N регистр", false)}, kReg));
  card_.reset(db_->Connection()->OpenDataSet("ARCHIVE", true));
  Fill(2, "Кузнецов");
  bool goToEnabled = true;
  EXPECT_FALSE(Post([&](TCompoundErrorForm* form) {
    goToEnabled = form->ButtonGoTo()->Enabled();
    form->ButtonContinue()->Click();
  }));
  EXPECT_FALSE(goToEnabled);
  card_->Cancel();
}

}  // namespace
