// The card of a user's rights on a desk item, made for a row command on
// "RIGHTS", and none of it for other tables.
#include "dbui/forms/system_cards.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>

#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_def.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/cards/default_card_handlers.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

// The desk-menu database whose RIGHTS has every right of a user on an item.
void Describe(TSchemaDef* d) {
  deskmenutest::Describe(d, true);
  TSubSchema* rights = d->FindSubSchemaAddr("RIGHTS");
  for (const char* name : {"Изменение", "ИзменЛичн", "УдалЛичн", "Удаление", "Выборки",
                           "ОтчетыОкна", "Ограничен.", "Визуализ.", "Слияние"})
    ksttest::demo::Use(rights, ksttest::demo::EnsureField(d, name, name, indBoolean, 1, kVisCenter),
                       kSfData);
}

class SystemCards : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallDefaultCardHandlers(true);
    InstallSystemCards(true);
    Owned<TMeridDB_Table> rights(db_.Connection()->OpenDataSet("RIGHTS", true));
    rights->Append();
    rights->FieldByName("ЛичныйКод")->SetAsInteger(11);
    rights->FieldByName("Просмотр")->SetAsBoolean(true);
    rights->FieldByName("Слияние")->SetAsBoolean(true);
    rights->Post();
  }
  void TearDown() override {
    InstallSystemCards(false);
    InstallDefaultCardHandlers(false);
    InstallFormsLibrary(false);
  }

  EngineConnection db_{&Describe};
  TempDir dir_;
};

TEST_F(SystemCards, TheRightsOfAUserOnADeskItem) {
  Owned<TMeridDB_Table> list(db_.Connection()->OpenDataSet("RIGHTS", true));
  Owned<TForm> card(CreateForm(list.get(), list.get(), ROW_MODIFY));
  ASSERT_NE(card, nullptr);
  EXPECT_NE(TryFindComponentByName(card.get(), "Frame_RIGHTS", true), nullptr);
  const std::pair<const char*, const char*> frames[] = {
      {"ЛичныйКод", "Права п&ользователя"},
      {"Ограничен.", "Право на выход в панель о&граничений "},
      {"Слияние", "Право с&ливать таблицы"},
      {"КодМеню", "На &элемент меню"},
  };
  for (const auto& [field, caption] : frames) {
    TDBEditFrame* frame = FindEditFrameByFieldName(card.get(), field, list.get());
    ASSERT_NE(frame, nullptr) << field;
    EXPECT_EQ(frame->Caption(), caption);
  }
  card->Show();
  QCoreApplication::processEvents();
  const QImage shot = card->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(dir_.File("rights_card.png"))));
  if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
    shot.save(QString::fromStdString(std::string(keep) + "/rights_card.png"));
  card.reset();

  // Another table's card is left to the framework.
  Owned<TMeridDB_Table> users(db_.Connection()->OpenDataSet("USERS", true));
  Owned<TForm> other(CreateForm(users.get(), users.get(), ROW_INSERT));
  if (other != nullptr)
    EXPECT_EQ(TryFindComponentByName(other.get(), "Frame_RIGHTS", true), nullptr);
}

}  // namespace
