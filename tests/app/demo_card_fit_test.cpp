// The demo's cards as the program opens them, on a work area the size of
// the walk's screen: the new foreign guest's registration, the new
// pre-registration and a guest's card. Every caption, label and button text
// of a card fits its room and no button is lower than its room (the strip
// of a card's sections), every part of the card's layout lies inside the
// drawn window or is brought into it on the card's page, which scrolls when
// the layout is taller than the screen (Tab scrolls it too) while the
// card's buttons stay in view, the pre-registration card is as tall as its
// layout, a check box carries its caption, and a card made wider
// (maximised) widens with it the last field of a row that can use the
// width (a choice of a record, here). The batch creation's question shows
// its whole title. Drawn into "demo_card_fit_*.png" in the test's folder
// (or KALO_PICTURES_DIR) for a look; a page that scrolls at its top and its
// bottom as well.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/predreg/create_registry_commands.h"
#include "app/predreg/creation_messages.h"
#include "app/workspace/kalo_tool_bar.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/qt_text.h"
#include "tests/app/demo_program.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

using kalotest::MainForm;
using kalotest::ProgramRun;

// The walk's screen.
constexpr TRect kWorkArea{0, 0, 1280, 800};
// The pre-registration's stored layout: its height, drawn for the stored
// frames' font size.
constexpr int32_t kPreRegistrationLayoutHeight = 780;
constexpr int32_t kStoredFontSize = 9;

// A text's width as Qt draws it in Widget's font (its widest line), "&"
// marks left out.
int32_t TextWidth(QWidget* Widget, QString Text) {
  Text.remove('&');
  int32_t widest = 0;
  for (const QString& line : Text.split('\n'))
    widest = std::max(widest, Widget->fontMetrics().horizontalAdvance(line.trimmed()));
  return widest;
}

// The card's page, which scrolls the layout when the screen is lower than
// it, and the part of the card it shows.
QScrollArea* PageOf(tCommonViewEditForm* Card) {
  return Card->ContentsPage != nullptr ? qobject_cast<QScrollArea*>(Card->ContentsPage->Widget())
                                       : nullptr;
}

QRect PlaceIn(QWidget* Root, QWidget* Widget) {
  return QRect(Widget->mapTo(Root, QPoint(0, 0)), Widget->size());
}

QRect ShownPart(tCommonViewEditForm* Card) {
  QWidget* root = Card->Widget();
  QScrollArea* page = PageOf(Card);
  return page != nullptr ? PlaceIn(root, page->viewport()) & root->rect() : root->rect();
}

// Every text of Card's window that its room cuts: labels on one line, check
// and radio boxes, push buttons (their text inside the button's frame);
// and every button lower than its room. The room is the widget's part left
// visible by its parents inside Card, on a card's page all of the layout
// (what is scrolled out of sight is whole there).
std::vector<std::string> CutTexts(TCustomForm* Card) {
  QWidget* root = Card->Widget();
  auto* card = As<tCommonViewEditForm>(Card);
  QWidget* inside = card != nullptr && PageOf(card) != nullptr ? PageOf(card)->widget() : nullptr;
  std::vector<std::string> cut;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    int32_t need = 0;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->wordWrap()) continue;
      text = label->text();
      need = TextWidth(w, text);
    } else if (qobject_cast<QCheckBox*>(w) != nullptr ||
               qobject_cast<QRadioButton*>(w) != nullptr) {
      text = static_cast<QAbstractButton*>(w)->text();
      need = text.isEmpty() ? 0 : w->sizeHint().width();
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      text = button->text();
      need = TextWidth(w, text) + 6 + (button->icon().isNull() ? 0 : button->iconSize().width());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      text = button->text();
    }
    if (text.isEmpty()) continue;
    QRect room = PlaceIn(root, w);
    for (QWidget* p = w->parentWidget(); p != nullptr && p != root && p != inside;
         p = p->parentWidget())
      room &= PlaceIn(root, p);
    room &= inside != nullptr && inside->isAncestorOf(w) ? PlaceIn(root, inside) : root->rect();
    if (room.width() <= 0 || room.height() <= 0) continue;
    std::string shown;
    TryFromQString(text, &shown);
    if (need > room.width())
      cut.push_back(shown + " (" + std::to_string(need) + " > " + std::to_string(room.width()) +
                    ")");
    if (qobject_cast<QAbstractButton*>(w) != nullptr && w->height() > room.height())
      cut.push_back(shown + " (height " + std::to_string(w->height()) + " > " +
                    std::to_string(room.height()) + ")");
  }
  return cut;
}

// The controls of the card's layout that cannot be brought into the card's
// drawn area: one outside it is first scrolled into sight on the card's
// page, as the focus brings it there. The page is scrolled back to its top.
std::vector<std::string> OutOfReach(tCommonViewEditForm* Card) {
  QWidget* root = Card->Widget();
  const QRect shown = ShownPart(Card);
  std::vector<std::string> outside;
  for (int i = 0; i < Card->Contents->ControlCount(); ++i) {
    TControl* c = Card->Contents->Controls(i);
    if (!c->Visible()) continue;
    if (!shown.contains(PlaceIn(root, c->Widget())) && Card->ContentsPage != nullptr) {
      Card->ContentsPage->ScrollInView(c);
      Application()->ProcessMessages();
    }
    if (!shown.contains(PlaceIn(root, c->Widget()))) outside.push_back(c->Name());
  }
  if (QScrollArea* page = PageOf(Card)) page->verticalScrollBar()->setValue(0);
  Application()->ProcessMessages();
  return outside;
}

int32_t WidthOf(TCustomForm* Card, const char* Name) {
  return As<TControl>(FindComponentByName(Card, Name, true))->Width();
}

int CheckBoxesCaptioned(TCustomForm* Card, const char* Caption) {
  int found = 0;
  for (QCheckBox* box : Card->Widget()->findChildren<QCheckBox*>()) {
    std::string text;
    TryFromQString(box->text(), &text);
    if (text == Caption && box->isVisibleTo(Card->Widget())) ++found;
  }
  return found;
}

using kalotest::ClosingCardsWithoutSaving;

struct Seen {
  std::string caption;
  std::vector<std::string> cut, cutWider, outside;
  // Whether the card's page scrolls, and its button bar lies inside the
  // window.
  bool scrolls = false, barInside = false;
  // On a page that scrolls: the fields Tab reached while out of sight, how
  // many it reached and the farthest it scrolled.
  std::vector<std::string> tabbedOutOfSight;
  int tabbed = 0, tabScrolled = 0;
  int32_t contentsHeight = 0, fontSize = 0;
  int manualInputBoxes = 0;
  // The last field of a row before and after the card is made wider.
  int32_t rowEnd = 0, rowEndWider = 0, widened = 0;
};

class DemoCardFit : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    Screen()->SetWorkAreaRect(&kWorkArea);
  }
  void TearDown() override {
    Screen()->SetWorkAreaRect(nullptr);
    unsetenv("XDG_DATA_HOME");
  }
  void Save(const QImage& Picture, const std::string& Name) {
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    const std::string path = (keep != nullptr ? keep : pictures_.path()) + "/" + Name;
    std::cout << Name << ": " << path << "\n";
    EXPECT_TRUE(Picture.save(QString::fromStdString(path)));
  }
  // Looks at the card in front, then makes it wider and looks again (at
  // RowEnd, the last field of a row, when given); cancels it.
  bool Look(Seen& Out, const char* RowEnd, const std::string& Png) {
    TCustomForm* form = Screen()->FocusedForm();
    auto* card = form != nullptr && form->Modal() ? As<tCommonViewEditForm>(form) : nullptr;
    if (card == nullptr) return false;
    MessageBoxWindowProc = &ClosingCardsWithoutSaving;
    Application()->ProcessMessages();
    Out.caption = card->Caption();
    Out.cut = CutTexts(card);
    Out.outside = OutOfReach(card);
    Out.barInside =
        card->Widget()->rect().contains(PlaceIn(card->Widget(), card->ControlPanel->Widget()));
    QScrollArea* page = PageOf(card);
    Out.scrolls = page != nullptr && page->verticalScrollBar()->isVisible();
    if (Out.scrolls) {
      Save(card->Widget()->grab().toImage(), Png + "_top.png");
      Walk(card, Out);
      page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
      Application()->ProcessMessages();
      Save(card->Widget()->grab().toImage(), Png + "_bottom.png");
      page->verticalScrollBar()->setValue(0);
      Application()->ProcessMessages();
    }
    Out.contentsHeight = card->Contents->Height();
    Out.fontSize = card->Font()->Size();
    Out.manualInputBoxes = CheckBoxesCaptioned(card, "Ручной ввод");
    Save(card->Widget()->grab().toImage(), Png + ".png");
    constexpr int32_t kWider = 240;
    if (RowEnd != nullptr) {
      Out.rowEnd = WidthOf(card, RowEnd);
      Out.widened = kWider;
    }
    card->SetWidth(card->Width() + kWider);
    Application()->ProcessMessages();
    if (RowEnd != nullptr) Out.rowEndWider = WidthOf(card, RowEnd);
    Out.cutWider = CutTexts(card);
    Save(card->Widget()->grab().toImage(), Png + "_wider.png");
    card->SetModalResult(mrCancel);
    return true;
  }

  // Tab from the layout's first text field through every control of the
  // page, each looked at when it has the focus (the wheel is turned under
  // X, in the walk: Qt passes on to the page only a wheel event from the
  // window system).
  static void Walk(tCommonViewEditForm* Card, Seen& Out) {
    QScrollArea* page = PageOf(Card);
    QWidget* inside = page->widget();
    QWidget* first = nullptr;
    for (QLineEdit* edit : inside->findChildren<QLineEdit*>())
      if (first == nullptr && edit->isVisible() && edit->isEnabled()) first = edit;
    if (first == nullptr) return;
    first->setFocus();
    Application()->ProcessMessages();
    for (int step = 0; step < 200; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      Application()->ProcessMessages();
      QWidget* now = QApplication::focusWidget();
      if (now == nullptr || now == first || !inside->isAncestorOf(now)) break;
      ++Out.tabbed;
      Out.tabScrolled = std::max(Out.tabScrolled, page->verticalScrollBar()->value());
      if (!ShownPart(Card).contains(PlaceIn(Card->Widget(), now)))
        Out.tabbedOutOfSight.push_back(now->metaObject()->className());
    }
    page->verticalScrollBar()->setValue(0);
    Application()->ProcessMessages();
  }

  TempDir home_, pictures_;
};

// Runs Command once the step that asks for it has returned.
void Later(std::function<void()> Command, bool& Done) {
  Done = false;
  QTimer::singleShot(0, [Command, &Done] {
    Command();
    Done = true;
  });
}

void OpenCardOf(const char* Table, TRowCommand Command, bool& Done) {
  Later(
      [Table, Command] {
        Owned<TDataSet> rows(As<TMeridDB_Connection>(MainForm()->DBC())->OpenDataSet(Table, true));
        PerformRowCommand(rows.get(), Command);
      },
      Done);
}

TEST_F(DemoCardFit, TheCardsShowTheirWholeLayoutWithEveryTextAndWidenWithTheWindow) {
  const std::string kst = kalotest::MakeProgramDemoDatabase();
  ProgramRun run;
  run.ownsDialog = [](TCustomForm* f) {
    return As<tCommonViewEditForm>(f) != nullptr || f->Caption() == "Подтверждение";
  };
  bool closed = false;
  Seen registry, predreg, person;
  std::vector<std::string> boxCut{"not shown"};
  auto idle = [&] { return closed && Screen()->ModalLevel() == 0; };
  run.steps = {
      kalotest::LogInStep(kDefaultDemoClerkLogin, kDefaultDemoClerkPassword),
      [&] {
        if (run.logIns == 0 || Screen()->ModalLevel() > 0) return false;
        TAction* add = MainForm()->ToolBar()->ActionOf("AddRegistry");
        Later([add] { add->Execute(); }, closed);
        return true;
      },
      [&] { return Look(registry, "DBEditFrame_HostSideDocument", "demo_card_fit_registry"); },
      [&] {
        if (!idle()) return false;
        OpenCardOf("PREDREG", ROW_INSERT, closed);
        return true;
      },
      [&] { return Look(predreg, "TableBrowser1", "demo_card_fit_predreg"); },
      [&] {
        if (!idle()) return false;
        OpenCardOf("PERSON", ROW_MODIFY, closed);
        return true;
      },
      [&] { return Look(person, nullptr, "demo_card_fit_person"); },
      [&] {
        if (!idle()) return false;
        Later(
            [] {
              ShowCreationMessage(std::string(_SBatchTitle) + "\r\n\r\n" + BatchAskText(3),
                                  mtConfirmation, MsgDlgButtons({mbOK, mbCancel}), mbOK);
            },
            closed);
        return true;
      },
      [&] {
        TCustomForm* box = Screen()->FocusedForm();
        if (box == nullptr || !box->Modal() || box->Caption() == "") return false;
        Application()->ProcessMessages();
        boxCut = CutTexts(box);
        Save(box->Widget()->grab().toImage(), "demo_card_fit_batch_box.png");
        box->SetModalResult(mrCancel);
        return true;
      },
      [&] {
        if (!idle()) return false;
        MainForm()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{});
  for (Seen* s : {&registry, &predreg, &person}) {
    SCOPED_TRACE(s->caption);
    EXPECT_EQ(s->cut, std::vector<std::string>{});
    // Every part of the layout is in the window or scrolled into it, and
    // the card's buttons stay in view.
    EXPECT_EQ(s->outside, std::vector<std::string>{});
    EXPECT_TRUE(s->barInside);
    if (s->scrolls) {
      EXPECT_EQ(s->tabbedOutOfSight, std::vector<std::string>{}) << "Tab to a field out of sight";
      EXPECT_GT(s->tabbed, 20);
      EXPECT_GT(s->tabScrolled, 0) << "Tab did not scroll the page";
    }
    EXPECT_EQ(s->rowEndWider, s->rowEnd + s->widened) << "the row's last field widens";
    EXPECT_EQ(s->cutWider, std::vector<std::string>{});
  }
  EXPECT_EQ(registry.caption, "Регистрации ИГ: добавление");
  // The foreign-guest card, with its scan sections, is taller than this
  // screen.
  EXPECT_TRUE(registry.scrolls);
  EXPECT_EQ(predreg.caption, "Предварительные регистрации: добавление");
  // As tall as its layout in the font the card shows (a pixel of rounding).
  EXPECT_GE(predreg.contentsHeight + 1,
            kPreRegistrationLayoutHeight * predreg.fontSize / kStoredFontSize);
  // The batch's question, shown in the font the program scales boxes to.
  EXPECT_EQ(boxCut, std::vector<std::string>{});
  // The switch of each issuing authority to manual input says what it is.
  EXPECT_EQ(predreg.manualInputBoxes, 3);
}

}  // namespace
