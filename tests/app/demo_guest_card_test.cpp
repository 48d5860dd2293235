// A guest of the demo database in the card the program makes for a table
// without a designed card: its fields and, below them, a section list with
// one section per table that refers to the guest; two of them open in tabs.
// The database is made fresh in the test's folder; the card only reads it.
// Drawn off screen into "demo_guest_card.png" (KALO_KEEP_PNG keeps a copy).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/comctrls.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/cards/automatic_card.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/forms/sections/section_page_control.h"
#include "uiframework/shell/authorization.h"

namespace {

class DemoGuestCard : public DemoDatabaseTest {
 protected:
  void SetUp() override {
    DemoDatabaseTest::SetUp();
    connection_->GetAuthorization()->LogIn(kDefaultDemoLogin, kDefaultDemoPassword);
  }
};

TEST_F(DemoGuestCard, AGuestsCardShowsItsSectionsWithTwoTabsOpen) {
  Owned<TDataSet> list(connection_->OpenDataSet("PERSON", true));
  Owned<TDataSet> record(connection_->OpenDataSet("PERSON", true));
  list->SetRecNo(2);
  record->SetRecNo(2);
  ASSERT_EQ(record->FieldByName("Фамилия")->AsString(), "Шмидт");
  Owned<tCommonViewEditForm> card(
      CreateDataViewForm(list.get(), record.get(), ""));
  ASSERT_NE(card, nullptr);
  auto* sections = As<TSectionList>(card->FindComponent(kMainSectionListName));
  ASSERT_NE(sections, nullptr);
  // One section per table that refers to the guest, in the schema's order.
  std::vector<std::string> captions;
  for (TSection* s : sections->Sections()) captions.push_back(s->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"История исправлений лиц",
                                                "Законные представители", "Регистрации ИГ"}));
  card->Show();
  TSection* registrations = sections->GetSectionByName("Регистрации ИГ");
  TSection* representatives = sections->GetSectionByName("Законные представители");
  ASSERT_NE(registrations, nullptr);
  ASSERT_NE(representatives, nullptr);
  registrations->SetShowInTab(true);
  representatives->SetShowInTab(true);
  sections->ForceRefreshAll();
  QApplication::processEvents();
  TSectionPageControl* pages = sections->GetPageControl();
  ASSERT_EQ(pages->PageControl()->PageCount(), 2);
  // Anna Schmidt has one registration and no representative.
  EXPECT_EQ(registrations->Status(), SECTION_CHECKED);
  EXPECT_EQ(representatives->Status(), SECTION_UNCHECKED);
  EXPECT_EQ(pages->PageControl()->Pages(0)->Caption(), "Регистрации ИГ (1)");
  EXPECT_EQ(pages->PageControl()->Pages(1)->Caption(), "Законные представители");
  const QImage image = card->Widget()->grab().toImage();
  ASSERT_TRUE(image.save(QString::fromStdString(root_.path() + "/demo_guest_card.png")));
  if (const char* keep = std::getenv("KALO_KEEP_PNG"))
    image.save(QString::fromStdString(std::string(keep) + "/demo_guest_card.png"));
  card->Close();
}

}  // namespace
