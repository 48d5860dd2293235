/*
 * Loads a form with menus from its stored text, acts on the Qt objects behind it and checks that
 * both sides agree. Four tests start from kMenuForm: FormStream makes a stream of it, LoadForm
 * builds the form, Find picks components by name, and QAction::trigger or a sent event plays the
 * user. The other two build menus in code, for the rules of the item tree and for captions on a
 * tool bar. Where handlers are needed they are bound to a local ClickLog, whose list of calls is
 * then compared.
 */
#include "platform/widgets/menus.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "platform/classes/filer.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "tests/support/window_shot.h"
#include "widgets_fixture.h"

namespace {

// Several references point forward: Menu, Images and Action name objects that come later in the
// text, so loading has to resolve them after those components are read. ShortCut 16463 is 0x4000
// plus 79, the code of the letter O, and is expected to come out as Ctrl+O. miExit has a caption
// that differs from acExit's, which shows whose caption wins.
const char kMenuForm[] = R"(object frmRooms: TForm
  Caption = 'Номера'
  ClientHeight = 200
  ClientWidth = 300
  Menu = mmMain
  Position = poScreenCenter
  BorderStyle = bsDialog
  object mmMain: TMainMenu
    Images = ilIcons
    object miFile: TMenuItem
      Caption = '&Файл'
      object miOpen: TMenuItem
        Caption = '&Открыть'
        ShortCut = 16463
        ImageIndex = 0
      end
      object miSep: TMenuItem
        Caption = '-'
      end
      object miExit: TMenuItem
        Caption = 'Выход'
        Action = acExit
      end
    end
    object miView: TMenuItem
      Caption = 'Вид'
      object miList: TMenuItem
        Caption = 'Список'
        RadioItem = True
        Checked = True
        GroupIndex = 1
      end
      object miCards: TMenuItem
        Caption = 'Карточки'
        RadioItem = True
        GroupIndex = 1
      end
    end
  end
  object pmRoom: TPopupMenu
    object miClean: TMenuItem
      Caption = 'Убрать номер'
      AutoCheck = True
    end
  end
  object pnlRooms: TPanel
    Align = alClient
    PopupMenu = pmRoom
  end
  object ilIcons: TImageList
    Width = 12
    Height = 12
  end
  object alMain: TActionList
    object acExit: TAction
      Caption = 'Выйти из программы'
      Enabled = False
    end
  end
end
)";

}  // namespace

class MenusTest : public WidgetsTest {};

TEST_F(MenusTest, AStoredMenuReachesTheMenuBarOfItsForm) {
  auto stream = FormStream(kMenuForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* menu = Find<TMainMenu>(form.get(), "mmMain");
  ASSERT_EQ(form->Menu(), menu);
  EXPECT_EQ(menu->QtMenuBar()->parentWidget(), form->Widget());
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  // The inside keeps its stored height; the bar stands above it.
  EXPECT_EQ(form->ClientHeight(), 200);
  // Height counts the bar as well, so it exceeds the stored 200 by the bar's height; the
  // client-aligned panel must begin exactly that far down.
  EXPECT_GT(form->Height(), 200);
  auto* panel = Find<TPanel>(form.get(), "pnlRooms");
  EXPECT_EQ(panel->Height(), 200);
  EXPECT_EQ(panel->Widget()->mapTo(form->Widget(), QPoint(0, 0)).y(), form->Height() - 200);

  QList<QAction*> top = menu->QtMenuBar()->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), QString::fromUtf16(u"&Файл"));
  QList<QAction*> file = top[0]->menu()->actions();
  ASSERT_EQ(file.size(), 3);
  EXPECT_EQ(file[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_TRUE(file[1]->isSeparator());
  // The action gives its caption and state.
  EXPECT_EQ(file[2]->text(), QString::fromUtf16(u"Выйти из программы"));
  EXPECT_FALSE(file[2]->isEnabled());
  EXPECT_EQ(Find<TMenuItem>(form.get(), "miOpen")->GetParentMenu(), menu);
  EXPECT_EQ(menu->Items()->Find("Вид"), Find<TMenuItem>(form.get(), "miView"));

  // A picture added later reaches the item.
  EXPECT_TRUE(file[0]->icon().isNull());
  // ImageIndex 0 finds nothing while the list is empty, hence the null icon above. The picture is
  // 4 by 4, yet the icon reports the list's 12 by 12 even when asked for 64 by 64: the list's size
  // governs.
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  Find<TImageList>(form.get(), "ilIcons")->Add(red);
  EXPECT_EQ(file[0]->icon().actualSize(QSize(64, 64)), QSize(12, 12));

  // Written and read again, the tree is the same.
  auto copy = MakeOwned<TMemoryStream>();
  WriteComponentToStream(copy.get(), form.get());
  // Writing leaves the position at the end of the stream, so reading needs it moved back.
  copy->SetPosition(0);
  Owned<TCustomForm> again(LoadForm(*copy));
  auto* view = Find<TMenuItem>(again.get(), "miView");
  ASSERT_EQ(view->Count(), 2);
  EXPECT_EQ(view->Parent(), Find<TMainMenu>(again.get(), "mmMain")->Items());
  EXPECT_TRUE(view->Items(0)->Checked());
}

TEST_F(MenusTest, AFormOutlivesItsMenu) {
  auto stream = FormStream(kMenuForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  int inside = form->ClientHeight();
  // Freeing the menu by itself must clear the form's reference and lay the panel out again;
  // otherwise Menu() would dangle and the panel would keep its 200 pixels.
  Find<TMainMenu>(form.get(), "mmMain")->Free();
  EXPECT_EQ(form->Menu(), nullptr);
  EXPECT_EQ(form->ClientHeight(), form->Height());
  EXPECT_GT(form->ClientHeight(), inside);  // the bar's room joins the inside
  EXPECT_EQ(Find<TPanel>(form.get(), "pnlRooms")->Height(), form->Height());
}

TEST_F(MenusTest, ChoosingAnItemRunsOnClickOrItsAction) {
  auto stream = FormStream(kMenuForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  ClickLog c;
  auto* open = Find<TMenuItem>(form.get(), "miOpen");
  open->SetOnClick(TNotifyEvent::Bind<&ClickLog::OnClick>(&c));
  auto* exit = Find<TMenuItem>(form.get(), "miExit");
  auto* action = Find<TAction>(form.get(), "acExit");
  action->SetOnExecute(TNotifyEvent::Bind<&ClickLog::OnExecute>(&c));
  // acExit is stored disabled, and Qt ignores trigger() on a disabled action, so the click below
  // needs this to reach the log.
  action->SetEnabled(true);
  EXPECT_TRUE(exit->QtAction()->isEnabled());  // follows its action

  open->QtAction()->trigger();
  exit->QtAction()->trigger();
  EXPECT_EQ(c.calls, (std::vector<std::string>{"miOpen", "execute"}));

  // Radio items of one group switch each other off; Qt's own toggling of
  // a plain checked item does not stick.
  auto* cards = Find<TMenuItem>(form.get(), "miCards");
  cards->SetChecked(true);
  EXPECT_FALSE(Find<TMenuItem>(form.get(), "miList")->Checked());
  auto* list = Find<TMenuItem>(form.get(), "miList");
  // miList is off by now. trigger() makes Qt flip the checkable action on first; miList has no
  // AutoCheck, so the item keeps its own state and has to set the action back.
  list->QtAction()->trigger();
  EXPECT_FALSE(list->Checked());
  EXPECT_FALSE(list->QtAction()->isChecked());

  // The action freed: the item stays and forgets it.
  action->Free();
  EXPECT_EQ(exit->Action(), nullptr);
  // There is no result to compare: what matters is that the item does not reach for the freed
  // action.
  exit->QtAction()->trigger();
}

TEST_F(MenusTest, ARightClickShowsThePopupMenuUnlessAHandlerTakesIt) {
  auto stream = FormStream(kMenuForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  form->Show();
  auto* panel = Find<TPanel>(form.get(), "pnlRooms");
  auto* popup = Find<TPopupMenu>(form.get(), "pmRoom");
  ClickLog c;
  popup->SetOnPopup(TNotifyEvent::Bind<&ClickLog::OnPopup>(&c));
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(50, 50));
  // sendEvent delivers on the spot, so the log can be read on the next line. The menu must be
  // shown without waiting for a choice, or this call would not return.
  QCoreApplication::sendEvent(panel->Widget(), &event);
  EXPECT_EQ(c.calls, (std::vector<std::string>{"popup"}));
  EXPECT_EQ(popup->PopupComponent(), panel);
  EXPECT_TRUE(popup->Items()->QtMenu()->isVisible());
  popup->Items()->QtMenu()->hide();

  auto* clean = popup->Items()->Items(0);
  clean->QtAction()->trigger();
  EXPECT_TRUE(clean->Checked());  // AutoCheck

  popup->Free();
  EXPECT_EQ(panel->PopupMenu(), nullptr);
  // The same event goes out again. The panel has let go of the freed menu, so the log stays at its
  // one entry.
  QCoreApplication::sendEvent(panel->Widget(), &event);
  EXPECT_EQ(c.calls.size(), 1u);
}

TEST_F(MenusTest, ItemsRefuseCyclesAndSecondParents) {
  TMainMenu menu;
  auto* a = new TMenuItem(&menu);
  auto* b = new TMenuItem(&menu);
  menu.Items()->Add(a);
  a->Add(b);
  // a already holds b, so putting a below b would close a loop.
  EXPECT_THROW(b->Add(a), EMenuError);
  EXPECT_THROW(menu.Items()->Add(b), EMenuError);
  // a holds one item, so 5 is past its end. The refused item still belongs to its owner, menu,
  // which is why one component is left below: of the three created, a goes and takes b with it.
  EXPECT_THROW(a->Insert(5, new TMenuItem(&menu)), EMenuError);
  a->Free();  // with its items
  EXPECT_EQ(menu.Items()->Count(), 0);
  EXPECT_EQ(menu.ComponentCount(), 1);
}

// The main form's menu is a tool bar of submenu items: a click on a
// caption opens its menu, as on a menu bar.
TEST_F(MenusTest, AClickOnACaptionOfABarOpensItsMenu) {
  TForm form;
  form.SetBounds(0, 0, 400, 200);
  auto* bar = new TTBXToolbar(&form);
  bar->SetParent(&form);
  bar->SetAlign(alTop);
  auto* desk = new TTBXSubmenuItem(&form);
  desk->SetCaption("Регистрация");
  bar->Items()->Add(desk);
  auto* guests = new TTBXItem(&form);
  guests->SetCaption("Гости");
  desk->Add(guests);
  // A submenu item that gets its menu after it is on the bar.
  auto* later = new TTBXItem(&form);
  later->SetCaption("Справка");
  bar->Items()->Add(later);
  auto* about = new TTBXItem(&form);
  about->SetCaption("О программе");
  later->Add(about);
  form.Show();
  QCoreApplication::processEvents();

  for (TMenuItem* item : {static_cast<TMenuItem*>(desk), static_cast<TMenuItem*>(later)}) {
    auto* button = qobject_cast<QToolButton*>(
        static_cast<QToolBar*>(bar->Widget())->widgetForAction(item->QtAction()));
    ASSERT_NE(button, nullptr);
    bool opened = false;
    // Queued before the press, because opening the menu may hold sendEvent inside the menu's own
    // event loop; the timer then runs in that loop and closes the popup so that the press can
    // return. It captures locals by reference, which holds because the processEvents call below
    // runs it within this iteration at the latest.
    QTimer::singleShot(0, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      opened = popup != nullptr && popup == item->QtMenu();
      if (opened && item == desk) {
        WindowShot(bar->Widget(), "menu_bar.png");
        WindowShot(popup, "menu_opened_by_caption.png");
      }
      if (popup != nullptr) popup->close();
    });
    // A press and release on the caption, away from any arrow.
    const QPoint at(button->width() / 4, button->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened) << FromQString(item->QtAction()->text());
  }
}
