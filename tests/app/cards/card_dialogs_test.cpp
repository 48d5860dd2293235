// The small dialogs and messages of registration cards: the date-and-time
// dialog driven through its controls (drawn into the test's folder), and
// the message shown at the next idle pass.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <deque>
#include <functional>
#include <vector>

#include "app/cards/idle_message.h"
#include "app/cards/input_date_time.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/input/idle_vcl.h"

using testsupport::Day;

namespace {

// The empty-time questions answered from a list (OK once it is empty),
// their texts kept.
struct TimeQuestions {
  static inline std::deque<bool> answers;
  static inline std::vector<std::string> texts;
  TEmptyTimeQuestion saved = AskLeaveTimeEmpty;
  explicit TimeQuestions(std::deque<bool> Answers) {
    answers = std::move(Answers);
    texts.clear();
    AskLeaveTimeEmpty = [](const std::string& text) {
      texts.push_back(text);
      if (answers.empty()) return true;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
  }
  ~TimeQuestions() { AskLeaveTimeEmpty = saved; }
};

class CardDialogsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    StartTarqCommon();
  }
  void TearDown() override {
    StopTarqCommon();
    StopComponentLoader();
  }
  static TDBEditFrame* Frame(TCustomForm* Form, const char* Name) {
    return FindComponentOfClass<TDBEditFrame>(Form, Name);
  }
  static TWinControl* Edit(TCustomForm* Form, const char* Name) {
    return Frame(Form, Name)->GetControl();
  }
  static void Accept(TCustomForm* Form) { Form->SetModalResult(mrOk); }
  // The edit that has the focus in the shown dialog.
  static std::string Focused(TCustomForm* Form) {
    // The dialog's own focus child: off screen no window becomes active.
    QWidget* focus = Form->Widget()->focusWidget();
    for (const char* name : {kInputDateFrameName, kInputTimeFrameName}) {
      QWidget* edit = Edit(Form, name)->Widget();
      if (focus != nullptr && (focus == edit || edit->isAncestorOf(focus))) return name;
    }
    return "";
  }
  // The test's folder, or KALO_PICTURES_DIR to keep the pictures.
  std::string PicturesDir() {
    const char* keep = std::getenv("KALO_PICTURES_DIR");
    return keep != nullptr ? keep : pictures_.path();
  }
  TempDir pictures_;
};

TEST_F(CardDialogsTest, AnEmptyTimeIsQuestionedOnEveryConfirmation) {
  std::vector<std::string> focused;
  std::vector<std::string> checked;
  ModalScript script({
      [&](TCustomForm* form) {
        // Drawn for a look: the prompt as caption, the date and the empty time.
        const QImage image = form->Widget()->grab().toImage();
        EXPECT_TRUE(image.save(QString::fromStdString(PicturesDir() + "/input_date_time.png")));
        Accept(form);
      },
      [&](TCustomForm* form) {
        focused.push_back(Focused(form));
        Accept(form);
      },
  });
  TimeQuestions boxes({false, true});
  Variant date = Day(2025, 6, 10), time = Null();
  const bool ok =
      InputDateTime("Дата и время убытия", date, time, [&](const Variant& d, const Variant& t) {
        checked.push_back(VarToStr(d) + "|" + (t.IsNull() ? "" : "t"));
        return dtcAccept;
      });
  EXPECT_TRUE(ok);
  EXPECT_EQ(script.Done(), 2u);
  ASSERT_EQ(boxes.texts.size(), 2u) << "one question per confirmation";
  for (const std::string& text : boxes.texts) {
    EXPECT_EQ(text.rfind("Введите время убытия, или программа установит", 0), 0u);
  }
  EXPECT_EQ(focused, std::vector<std::string>{kInputTimeFrameName}) << "Cancel: back to the time";
  EXPECT_EQ(checked, std::vector<std::string>{"10.06.2025|"});
  EXPECT_TRUE(time.IsNull());
  EXPECT_EQ(VarToStr(date), "10.06.2025");
}

TEST_F(CardDialogsTest, TheCheckSendsTheUserBackToTheEditAtFault) {
  std::vector<std::string> focused;
  ModalScript script({
      [&](TCustomForm* form) { Accept(form); },
      [&](TCustomForm* form) {
        focused.push_back(Focused(form));
        Accept(form);
      },
      [&](TCustomForm* form) {
        focused.push_back(Focused(form));
        Accept(form);
      },
  });
  TimeQuestions boxes({});
  std::deque<TDateTimeCheckResult> answers = {dtcDate, dtcTime, dtcAccept};
  Variant date = Day(2025, 6, 10), time = 0.5;
  EXPECT_TRUE(InputDateTime("Дата и время убытия", date, time, [&](const Variant&, const Variant&) {
    const TDateTimeCheckResult answer = answers.front();
    answers.pop_front();
    return answer;
  }));
  EXPECT_TRUE(boxes.texts.empty()) << "a time was given";
  EXPECT_EQ(focused, (std::vector<std::string>{kInputDateFrameName, kInputTimeFrameName}));
  EXPECT_FALSE(time.IsNull());
}

// The question itself: OK and Cancel, Cancel preselected.
TEST_F(CardDialogsTest, TheEmptyTimeQuestionPreselectsCancel) {
  const std::string text = Format(_SEmptyTimeQuestion, "__:__");
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->text() == ToQString(text));
      EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                box->button(QMessageBox::Cancel));
      box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(AskLeaveTimeEmpty(text), ok);
  }
}

TEST_F(CardDialogsTest, CancelAnswersFalse) {
  ModalScript script({[](TCustomForm* form) { form->SetModalResult(mrCancel); }});
  TimeQuestions boxes({});
  Variant date = Null(), time = Null();
  EXPECT_FALSE(InputDateTime("Дата", date, time));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(CardDialogsTest, TheIdleMessageShowsOnceAtTheNextPassOrNeverWithoutItsOwner) {
  ShownMessages shown;
  auto owner = MakeOwned<TComponent>(nullptr);
  new TIdleMessage(owner.get(), "Срок действия документа истёк.");
  EXPECT_TRUE(shown.texts.empty());
  for (int i = 0; i < 3; ++i) GetIdleManager(nullptr)->Perform();
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], "Срок действия документа истёк.");

  auto gone = MakeOwned<TComponent>(nullptr);
  new TIdleMessage(gone.get(), "не показывается");
  gone.reset();
  for (int i = 0; i < 3; ++i) GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(shown.texts.size(), 1u);
}

}  // namespace
