// The cards of a user and of a role on the demo database as the started
// framework makes them for a change, drawn off screen into the test's folder
// (or KALO_PICTURES_DIR) for a look; the user card keeps its guards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <string>

#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/forms.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/picture_ink.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/row_command.h"

namespace {

class RightsCards : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    StartComponentLoader();
    StartTarqCommon();
  }
  void TearDown() override {
    StopTarqCommon();
    StopComponentLoader();
  }

  // The card of the first record of the table, drawn into `name`.
  QImage Draw(const char* table, const std::string& name) {
    Owned<TDataSet> list(OpenTable(db_.Connection(), table));
    Owned<TDataSet> record(OpenTable(db_.Connection(), table));
    Owned<TForm> card(CreateForm(list.get(), record.get(), ROW_MODIFY));
    card->Show();
    QCoreApplication::processEvents();
    QImage image = card->Widget()->grab().toImage();
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    const std::string path = (keep != nullptr ? std::string(keep) : dir_.path()) + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return image;
  }

  TempDir dir_;
  EngineConnection db_{DemoRoot(dir_), [](TSchemaDef*) {}, "ST1"};
};

TEST_F(RightsCards, TheUserAndTheRoleCardsAreDrawn) {
  {
    Owned<TMeridDB_Table> users(db_.Connection()->OpenDataSet("USERS", true));
    users->Append();
    users->FieldByName("ЛичныйКод")->SetAsInteger(1);
    users->FieldByName("Логин")->SetAsString("PETROV");
    users->FieldByName("ИмяПольз.")->SetAsString("Петров П.П.");
    users->FieldByName("Уровень")->SetAsInteger(3);
    users->FieldByName("КодПольз.")->SetAsString("001.002");
    users->Post();
    Owned<TMeridDB_Table> roles(db_.Connection()->OpenDataSet("RTROLES", true));
    roles->Append();
    roles->FieldByName("Код роли")->SetAsInteger(1);
    roles->FieldByName("НазвРоли")->SetAsString("Портье");
    roles->FieldByName("ВидПримен")->SetAsInteger(1);
    roles->FieldByName("РазрабРоли")->SetAsInteger(3);
    roles->Post();
  }
  QImage user = Draw("USERS", "user_card.png");
  EXPECT_TRUE(Inked(user, QRect(0, 0, user.width(), user.height() / 2)));
  QImage role = Draw("RTROLES", "role_card.png");
  EXPECT_TRUE(Inked(role, QRect(0, 0, role.width(), role.height() / 2)));
}

}  // namespace
