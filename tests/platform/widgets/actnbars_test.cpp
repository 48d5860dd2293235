#include "platform/widgets/actnbars.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "widgets_fixture.h"

namespace {

const char kDeskForm[] = R"(object frmDesk: TForm
  ClientHeight = 200
  ClientWidth = 400
  object ambMain: TActionMainMenuBar
    Height = 24
    Align = alTop
  end
  object atbMain: TActionToolBar
    Top = 24
    Height = 30
    Align = alTop
  end
  object amDesk: TActionManager
    ActionBars = <
      item
        Items = <
          item
            Caption = '&Гости'
            Items = <
              item
                Action = acNew
              end
              item
                Caption = '-'
              end
              item
                Action = acClose
              end>
          end>
        ActionBar = ambMain
      end
      item
        Items = <
          item
            Action = acNew
          end
          item
            Action = acClose
            Caption = 'Закрыть'
          end>
        ActionBar = atbMain
      end>
    object acNew: TAction
      Caption = 'Новый гость'
    end
    object acClose: TAction
      Caption = 'Закрыть день'
      Enabled = False
    end
  end
end
)";

}  // namespace

class ActionBarsTest : public WidgetsTest {};

TEST_F(ActionBarsTest, TheManagersItemsBecomeMenusAndButtonsThatRunTheActions) {
  auto stream = FormStream(kDeskForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* menuBar = static_cast<QMenuBar*>(Find<TControl>(form.get(), "ambMain")->Widget());
  ASSERT_EQ(menuBar->actions().size(), 1);
  EXPECT_EQ(menuBar->actions()[0]->text(), QString::fromUtf16(u"&Гости"));
  QList<QAction*> guests = menuBar->actions()[0]->menu()->actions();
  ASSERT_EQ(guests.size(), 3);
  EXPECT_EQ(guests[0]->text(), QString::fromUtf16(u"Новый гость"));
  EXPECT_TRUE(guests[1]->isSeparator());
  EXPECT_FALSE(guests[2]->isEnabled());

  auto* toolBar = static_cast<QToolBar*>(Find<TControl>(form.get(), "atbMain")->Widget());
  QList<QAction*> buttons;
  for (QAction* a : toolBar->actions())
    if (a->parent() == toolBar) buttons.push_back(a);
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[1]->text(), QString::fromUtf16(u"Закрыть"));  // its own caption

  ClickLog log;
  auto* acNew = Find<TAction>(form.get(), "acNew");
  acNew->SetOnExecute(TNotifyEvent::Bind<&ClickLog::OnExecute>(&log));
  guests[0]->trigger();
  buttons[0]->trigger();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"execute", "execute"}));

  // A freed action leaves the bars.
  Find<TAction>(form.get(), "acClose")->Free();
  auto* manager = Find<TActionManager>(form.get(), "amDesk");
  EXPECT_EQ(manager->ActionBars()->Items(1)->Items()->Items(1)->Action(), nullptr);
  EXPECT_EQ(menuBar->actions()[0]->menu()->actions()[2]->text(), QString());
}
