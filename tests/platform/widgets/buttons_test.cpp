#include "platform/widgets/buttons.h"

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "platform/widgets/extctrls.h"
#include "widgets_fixture.h"

namespace {

const char kPanelForm[] = R"(object frmPay: TForm
  ClientHeight = 200
  ClientWidth = 300
  object rgPay: TRadioGroup
    Width = 200
    Height = 90
    Caption = 'Оплата'
    Columns = 2
    Items.Strings = (
      'Наличные'
      'Карта'
      'Счёт')
    ItemIndex = 1
  end
  object sbList: TSpeedButton
    Left = 210
    Width = 40
    Height = 24
    Caption = 'Список'
    GroupIndex = 1
    Down = True
  end
  object sbCards: TSpeedButton
    Left = 250
    Width = 40
    Height = 24
    Caption = 'Карты'
    GroupIndex = 1
  end
  object btnOk: TBitBtn
    Top = 150
    Width = 90
    Height = 28
    Kind = bkOK
  end
  object btnClose: TBitBtn
    Left = 100
    Top = 150
    Width = 90
    Height = 28
    Kind = bkClose
    Caption = 'Выйти'
  end
  object fpTags: TFlowPanel
    Top = 100
    Width = 100
    Height = 40
    object stA: TStaticText
      Width = 60
      Height = 16
      Caption = 'Завтрак'
    end
    object stB: TStaticText
      Width = 60
      Height = 16
      Caption = 'Парковка'
    end
  end
  object bvLine: TBevel
    Top = 145
    Width = 300
    Height = 2
    Shape = bsTopLine
  end
end
)";

class PaintLog : public TObject {
 public:
  int paints = 0;
  void OnPaint(TObject* Sender) {
    ++paints;
    auto* box = static_cast<TPaintBox*>(Sender);
    box->Canvas()->Brush()->SetColor(clBlue);
    box->Canvas()->FillRect(TRect{0, 0, box->Width(), box->Height()});
  }
};

}  // namespace

class ButtonsTest : public WidgetsTest {};

TEST_F(ButtonsTest, StoredButtonsAndGroupsKeepTheirKindsAndChoices) {
  auto stream = FormStream(kPanelForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* ok = Find<TBitBtn>(form.get(), "btnOk");
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_TRUE(ok->Default());
  EXPECT_EQ(Find<TBitBtn>(form.get(), "btnClose")->Caption(), "Выйти");  // stored later: wins

  auto* pay = Find<TRadioGroup>(form.get(), "rgPay");
  EXPECT_EQ(pay->Items()->Count(), 3);
  EXPECT_EQ(pay->ItemIndex(), 1);
  auto radios = pay->Widget()->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 3);
  EXPECT_TRUE(radios[1]->isChecked());
  EXPECT_EQ(radios[2]->x(), radios[0]->x() + (200 - 16) / 2);  // the second column
  ClickLog log;
  pay->SetOnClick(TNotifyEvent::Bind<&ClickLog::OnClick>(&log));
  radios[2]->click();
  EXPECT_EQ(pay->ItemIndex(), 2);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"rgPay"}));
  pay->SetItemIndex(-1);
  EXPECT_FALSE(radios[2]->isChecked());

  auto* list = Find<TSpeedButton>(form.get(), "sbList");
  auto* cards = Find<TSpeedButton>(form.get(), "sbCards");
  EXPECT_TRUE(list->Down());
  static_cast<QToolButton*>(cards->Widget())->click();
  EXPECT_TRUE(cards->Down());
  EXPECT_FALSE(list->Down());
  static_cast<QToolButton*>(cards->Widget())->click();  // stays down without AllowAllUp
  EXPECT_TRUE(cards->Down());
  cards->SetAllowAllUp(true);
  static_cast<QToolButton*>(cards->Widget())->click();
  EXPECT_FALSE(cards->Down());

  auto* second = Find<TStaticText>(form.get(), "stB");
  EXPECT_EQ((std::pair{second->Left(), second->Top()}), (std::pair{0, 16}));  // the next row
}

TEST_F(ButtonsTest, ACloseButtonClosesItsFormAndAPaintBoxPaintsThroughOnPaint) {
  auto stream = FormStream(kPanelForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* box = new TPaintBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(210, 60, 40, 30);
  PaintLog log;
  box->SetOnPaint(TNotifyEvent::Bind<&PaintLog::OnPaint>(&log));
  form->Show();
  QImage image = form->Widget()->grab().toImage();
  EXPECT_GE(log.paints, 1);
  EXPECT_EQ(image.pixelColor(box->Widget()->mapTo(form->Widget(), QPoint(5, 5))),
            QColor(0, 0, 255));

  static_cast<QPushButton*>(Find<TBitBtn>(form.get(), "btnClose")->Widget())->click();
  EXPECT_FALSE(form->Widget()->isVisible());
}
