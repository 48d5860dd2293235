// The insurance-number card: the owner's data beside the number follow the
// owner chosen, re-read once per idle pass however often it changed.
#include "guestdomain/forms/snils_card.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/picture_ink.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/idle_vcl.h"

namespace {

void CountRequery(void* count, TComEvent& event) {
  ++*static_cast<int*>(count);
  PassEvent(event);
}

class SNILSCardTest : public GuestTablesCardTest {
 protected:
  void SetUp() override {
    GuestTablesCardTest::SetUp();
    TDateTime born = 0;
    TryEncodeDate(1980, 5, 17, born);
    Add("HOSTSIDE",
        {{"КодПрСтор", 1}, {"Фамилия", "Иванов"}, {"НасПункт", "Москва"}, {"ДатаРожден", born}});
    Add("HOSTSIDE",
        {{"КодПрСтор", 2}, {"Фамилия", "Петрова"}, {"НасПункт", "Тверь"}, {"КодПола", 2}});
    Add("SNILS", {{"КодПрСтор", 1}, {"СНИЛС", "112-233-445 95"}});
    card = OpenCard("SNILS", kSNILSFrame, ROW_MODIFY);
    card->Edit();
    new TFHGuestcoreSNILS(card.form.get());
    card.form->Show();
    QCoreApplication::processEvents();
    owner = FindComponentOfClass<TTableDataSource>(card.form.get(), "TableDataSource_HOSTSIDE")
                ->DataSet();
    InstallEventHandler(owner, kEvRequeryDataSet, ProcToEventHandler(&requeries, &CountRequery));
  }
  void IdlePasses() {
    for (int i = 0; i < 10; ++i) GetIdleManager(nullptr)->Perform();
  }
  std::string Place() { return owner->FieldByName("НасПункт")->AsString(); }

  TDataSet* owner = nullptr;
  int requeries = 0;
};

TEST_F(SNILSCardTest, TheOwnersDataFollowTheOwnerOncePerIdlePass) {
  EXPECT_EQ(Place(), "Москва");
  F("КодПрСтор")->SetAsInteger(2);
  F("КодПрСтор")->SetAsInteger(1);
  F("КодПрСтор")->SetAsInteger(2);
  EXPECT_EQ(requeries, 0) << "nothing before the idle pass";
  IdlePasses();
  EXPECT_EQ(requeries, 1);
  EXPECT_EQ(Place(), "Тверь");
  IdlePasses();
  EXPECT_EQ(requeries, 1) << "nothing more to do";
  F("КодПрСтор")->SetAsInteger(1);
  IdlePasses();
  EXPECT_EQ(requeries, 2);
  EXPECT_EQ(Place(), "Москва");
}

TEST_F(SNILSCardTest, TheNumberIsTypedThroughItsMaskAndTheCardIsDrawn) {
  auto* edit =
      qobject_cast<QLineEdit*>(FindEditFrameByFieldName(card.form.get(), "СНИЛС", card.record.get())
                                   ->GetControl()
                                   ->Widget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->inputMask().toStdString(), "999-999-999 99;_");
  EXPECT_EQ(edit->text().toStdString(), "112-233-445 95");
  QImage image = Draw(card.form.get(), "snils_card.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
}

}  // namespace
