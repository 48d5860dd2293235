// A pre-registration of the demo database in its designed card with the
// card's handlers, as the program opens it for a new record and for one
// already kept: the fresh demo must hold every field and the scans' table
// the card asks for. Drawn off screen into "demo_predreg_card_*.png" in the
// test's folder (KALO_KEEP_PNG keeps a copy).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <string>

#include "app/workspace/workspace_attach.h"
#include "tests/app/demo_database_fixture.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr char kPreRegistrationLayout[] = "{3B9B0F36-DA72-4110-AC8B-6D6A72B6D877}";

class DemoPreRegistrationCard : public DemoDatabaseTest {
 protected:
  void SetUp() override {
    DemoDatabaseTest::SetUp();
    connection_->GetAuthorization()->LogIn(kDefaultDemoLogin, kDefaultDemoPassword);
  }
  // Opens the card of Command (on the first row unless inserting) and
  // attaches its handlers as the program does; draws it into Png.
  void OpenAndDraw(TRowCommand Command, const std::string& Png) {
    Owned<TDataSet> list(connection_->OpenDataSet("PREDREG", true));
    Owned<TDataSet> record(connection_->OpenDataSet("PREDREG", true));
    if (Command == ROW_INSERT) {
      record->Append();
    } else {
      list->First();
      record->First();
    }
    Owned<tCommonViewEditForm> card(
        CreateFormByCommand(list.get(), record.get(), kPreRegistrationLayout, Command));
    ASSERT_NE(card, nullptr);
    TEvent_RowCommandForm data;
    data.NewDataSet = record.get();
    data.DataSet = list.get();
    data.Form = card.get();
    data.Command = Command;
    TComEvent event;
    event.Data = &data;
    ASSERT_NO_THROW(hnd_PrepareCardForm(nullptr, event));
    card->Show();
    QApplication::processEvents();
    const QImage image = card->Widget()->grab().toImage();
    ASSERT_TRUE(image.save(QString::fromStdString(root_.path() + "/" + Png)));
    if (const char* keep = std::getenv("KALO_KEEP_PNG"))
      image.save(QString::fromStdString(std::string(keep) + "/" + Png));
    // Freed at once: a closed card would wait for the event loop to go.
    card.reset();
    if (record->State() != dsBrowse) record->Cancel();
  }
};

TEST_F(DemoPreRegistrationCard, OpensForANewAndAKeptRecord) {
  OpenAndDraw(ROW_INSERT, "demo_predreg_card_new.png");
  {
    Owned<TDataSet> t(connection_->OpenDataSet("PREDREG", true));
    t->Append();
    t->FieldByName("КодРежВвод")->SetAsVariant(1);
    t->FieldByName("Фамилия")->SetAsVariant("Иванова");
    t->FieldByName("Имя")->SetAsVariant("Мария");
    t->FieldByName("КодПола")->SetAsVariant(2);
    t->FieldByName("Номер ДУЛ")->SetAsVariant("123456");
    t->Post();
  }
  OpenAndDraw(ROW_MODIFY, "demo_predreg_card_kept.png");
}

}  // namespace
