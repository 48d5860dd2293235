/*
 * Loads tool bars and a cool bar from form text and checks the Qt widgets behind them. Each test
 * turns its text into a binary stream, loads the form from it, finds controls by name and compares
 * their geometry, or the state of the QToolButton behind a button, with what the stored properties
 * ask for. Later steps change or free a linked object and check that the bar follows.
 */
#include "platform/widgets/toolbars.h"

#include <QIcon>
#include <QToolButton>

#include "platform/widgets/comctrls.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/menus.h"
#include "widgets_fixture.h"

namespace {

// tbMain names ilTools and pmPrint before the stream has created them, so loading must settle such
// references by name afterwards. tbNew stores a Left that its place in the row must override.
const char kToolForm[] = R"(object frmTools: TForm
  ClientHeight = 120
  ClientWidth = 300
  object tbMain: TToolBar
    Height = 40
    Align = alTop
    ButtonWidth = 60
    ButtonHeight = 36
    ShowCaptions = True
    Images = ilTools
    object tbNew: TToolButton
      Left = 200
      Caption = 'Новый'
      ImageIndex = 0
    end
    object tbSep: TToolButton
      Style = tbsSeparator
    end
    object tbList: TToolButton
      Caption = 'Список'
      Style = tbsCheck
      Grouped = True
      Down = True
    end
    object tbCards: TToolButton
      Caption = 'Карточки'
      Style = tbsCheck
      Grouped = True
    end
    object tbPrint: TToolButton
      Caption = 'Печать'
      Style = tbsDropDown
      DropdownMenu = pmPrint
    end
  end
  object ilTools: TImageList
    Width = 24
    Height = 24
  end
  object pmPrint: TPopupMenu
    object miPreview: TMenuItem
      Caption = 'Просмотр'
    end
  end
end
)";

}  // namespace

class ToolBarsTest : public WidgetsTest {};

TEST_F(ToolBarsTest, AStoredToolBarRowsItsButtonsWithPicturesAndCaptions) {
  auto stream = FormStream(kToolForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* bar = Find<TToolBar>(form.get(), "tbMain");
  ASSERT_EQ(bar->ButtonCount(), 5);
  // In a row in the order they joined; the stored Left gives way.
  std::vector<int> lefts;
  for (int i = 0; i < bar->ButtonCount(); ++i) lefts.push_back(bar->Buttons(i)->Left());
  // Each button starts where the one before it ends: tbNew takes 0 to 60 by ButtonWidth, the
  // separator just 8, to 68, and the next two 60 each, to 128 and 188.
  EXPECT_EQ(lefts, (std::vector<int>{0, 60, 68, 128, 188}));
  EXPECT_EQ(bar->Buttons(0)->Height(), 36);
  auto* qnew = static_cast<QToolButton*>(bar->Buttons(0)->Widget());
  EXPECT_EQ(qnew->text(), QString::fromUtf16(u"Новый"));
  EXPECT_EQ(qnew->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  // ImageIndex 0 points into a list that is still empty, so there is no picture yet. Adding one
  // must refresh the button without touching it, and the 8 by 8 image comes out at the list's own
  // 24 by 24.
  EXPECT_TRUE(qnew->icon().isNull());
  QImage green(8, 8, QImage::Format_ARGB32);
  green.fill(Qt::green);
  Find<TImageList>(form.get(), "ilTools")->Add(green);
  EXPECT_EQ(qnew->icon().actualSize(QSize(64, 64)), QSize(24, 24));
  // Without captions the text moves to the tool tip, so the button can still be told apart.
  bar->SetShowCaptions(false);
  EXPECT_TRUE(qnew->text().isEmpty());
  EXPECT_EQ(qnew->toolTip(), QString::fromUtf16(u"Новый"));

  auto* print = static_cast<QToolButton*>(Find<TToolButton>(form.get(), "tbPrint")->Widget());
  EXPECT_EQ(print->menu(), Find<TPopupMenu>(form.get(), "pmPrint")->Items()->QtMenu());
  Find<TPopupMenu>(form.get(), "pmPrint")->Free();
  EXPECT_EQ(print->menu(), nullptr);
}

TEST_F(ToolBarsTest, AButtonClickGoesThroughTheBusAndGroupedButtonsSwitch) {
  auto stream = FormStream(kToolForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  ClickLog c;
  auto* cards = Find<TToolButton>(form.get(), "tbCards");
  auto* list = Find<TToolButton>(form.get(), "tbList");
  InstallEventHandler(cards, kEvControlClick, TComEventHandler::Bind<&ClickLog::hnd_Click>(&c));
  cards->SetOnClick(TNotifyEvent::Bind<&ClickLog::OnClick>(&c));
  EXPECT_TRUE(list->Down());
  // The click runs the bus handler before the button's own OnClick, as the order in the log shows.
  // It also puts tbCards down and lets tbList up, since both are grouped check buttons standing
  // side by side.
  static_cast<QToolButton*>(cards->Widget())->click();
  EXPECT_EQ(c.calls, (std::vector<std::string>{"bus tbCards", "tbCards"}));
  EXPECT_TRUE(cards->Down());
  EXPECT_FALSE(list->Down());
  RemoveEventHandler(cards, kEvControlClick, TComEventHandler::Bind<&ClickLog::hnd_Click>(&c));
}

// A cool bar puts the controls of its bands in rows; a freed control leaves
// its band empty.
TEST_F(ToolBarsTest, ACoolBarRowsTheControlsOfItsBands) {
  const char kCoolForm[] = R"(object frmCool: TForm
  ClientHeight = 100
  ClientWidth = 400
  object cbTop: TCoolBar
    Width = 400
    Height = 60
    Bands = <
      item
        Control = tbFile
        Width = 150
      end
      item
        Control = tbEdit
        Width = 120
        Break = False
      end
      item
        Control = tbView
        Width = 200
      end>
    object tbFile: TToolBar
      Height = 26
    end
    object tbEdit: TToolBar
      Height = 26
    end
    object tbView: TToolBar
      Height = 28
    end
  end
end
)";
  auto stream = FormStream(kCoolForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto place = [&](const char* name) {
    TControl* c = Find<TControl>(form.get(), name);
    return std::vector<int>{c->Left(), c->Top(), c->Width()};
  };
  // tbEdit has Break = False and goes on in the first row at 150, right after tbFile. tbView
  // stores no Break and starts a new row, whose top is 26, the height of the row above.
  EXPECT_EQ(place("tbFile"), (std::vector<int>{0, 0, 150}));
  EXPECT_EQ(place("tbEdit"), (std::vector<int>{150, 0, 120}));
  EXPECT_EQ(place("tbView"), (std::vector<int>{0, 26, 200}));
  auto* bar = Find<TCoolBar>(form.get(), "cbTop");
  Find<TToolBar>(form.get(), "tbEdit")->Free();
  EXPECT_EQ(bar->Bands()->Items(1)->Control(), nullptr);
  // Arranging again must get past the band whose control is now null.
  bar->ArrangeBands();
}
