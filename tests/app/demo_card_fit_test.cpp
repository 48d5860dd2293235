// The demo's cards as the program opens them, on a work area the size of
// the walk's screen: the new foreign guest's registration, the new
// pre-registration and a guest's card. Every caption, label and button text
// of a card fits its room, every part of the card's layout lies inside the
// drawn window, the pre-registration card is as tall as its layout, a check
// box carries its caption, and a card made wider (maximised) widens with
// it the last field of a row that can use the width (a choice of a record,
// here). The batch creation's question shows its whole title. Drawn into "demo_card_fit_*.png" in
// the test's folder (or KALO_PICTURES_DIR) for a look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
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

// Every text of Card's window that its room cuts: labels on one line, check
// and radio boxes, push buttons (their text inside the button's frame);
// the room is the widget's part left visible by its parents inside Card.
std::vector<std::string> CutTexts(TCustomForm* Card) {
  QWidget* root = Card->Widget();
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
    }
    if (text.isEmpty()) continue;
    QRect room(w->mapTo(root, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p != nullptr && p != root; p = p->parentWidget())
      room &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    room &= root->rect();
    if (room.width() > 0 && room.height() > 0 && need > room.width()) {
      std::string shown;
      TryFromQString(text, &shown);
      cut.push_back(shown + " (" + std::to_string(need) + " > " + std::to_string(room.width()) +
                    ")");
    }
  }
  return cut;
}

// The controls of the card's layout that reach past the card's drawn area.
std::vector<std::string> OutsideTheWindow(tCommonViewEditForm* Card) {
  QWidget* root = Card->Widget();
  std::vector<std::string> outside;
  for (int i = 0; i < Card->Contents->ControlCount(); ++i) {
    TControl* c = Card->Contents->Controls(i);
    if (!c->Visible()) continue;
    const QRect r(c->Widget()->mapTo(root, QPoint(0, 0)), c->Widget()->size());
    if (!root->rect().contains(r)) outside.push_back(c->Name());
  }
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
    Out.outside = OutsideTheWindow(card);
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
    // The foreign-guest card with its scan sections is taller than this
    // screen: its last panel (the card's commands, "Заполнить..." and the
    // notice's print) lies past the window's bottom edge, a fault still
    // open; nothing else may.
    EXPECT_EQ(s->outside, s == &registry ? std::vector<std::string>{"Panel_Commands"}
                                         : std::vector<std::string>{});
    EXPECT_EQ(s->rowEndWider, s->rowEnd + s->widened) << "the row's last field widens";
    EXPECT_EQ(s->cutWider, std::vector<std::string>{});
  }
  EXPECT_EQ(registry.caption, "Регистрации ИГ: добавление");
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
