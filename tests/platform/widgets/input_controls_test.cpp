/*
 * Loads one stored form and checks that its input controls show their stored values in the Qt
 * widgets beneath them. It then changes controls from both sides, by their own methods and through
 * the Qt widgets as a user would, and compares the logged events. The mask test covers the
 * translation to Qt's mask language on its own and then in a live edit. The last test runs four
 * kinds of control through one table, to prove that they share the same order of events.
 */
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <functional>

#include "platform/widgets/checklst.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/edits.h"
#include "platform/widgets/qt_text.h"
#include "widgets_fixture.h"

namespace {

const char kInputForm[] = R"(object frmInput: TForm
  ClientHeight = 300
  ClientWidth = 400
  object tcFloors: TTabControl
    Width = 400
    Height = 120
    TabIndex = 1
    Tabs.Strings = (
      'Этаж 1'
      'Этаж 2'
      'Этаж 3')
    object clbServices: TCheckListBox
      Width = 150
      Height = 80
      Items.Strings = (
        'Завтрак'
        'Парковка')
    end
  end
  object edNights: TEdit
    Top = 130
    Width = 40
    Height = 24
  end
  object udNights: TUpDown
    Left = 40
    Top = 130
    Width = 16
    Height = 24
    Associate = edNights
    Min = 1
    Max = 3
    Position = 2
    Wrap = True
  end
  object tbFloor: TTrackBar
    Top = 160
    Width = 200
    Height = 30
    Max = 9
    Position = 4
  end
  object cbColour: TColorBox
    Top = 200
    Width = 150
    Height = 24
    Selected = clRed
  end
  object hkCall: THotKey
    Left = 160
    Top = 200
    Width = 100
    Height = 24
    HotKey = 16454
  end
  object meTelephone: TMaskEdit
    Top = 230
    Width = 150
    Height = 24
    EditMask = '!\(999\)000-00-00;1;_'
  end
  object reNotes: TRichEdit
    Left = 200
    Top = 230
    Width = 150
    Height = 60
  end
end
)";

class InputLog : public TObject {
 public:
  std::vector<std::string> calls;
  bool allow = true;
  void OnChanging(TObject*, bool& Allow) {
    // Logged before the answer is given, so a refused change leaves its trace too.
    calls.push_back("changing");
    Allow = allow;
  }
  void OnChange(TObject*) { calls.push_back("change"); }
  void OnClickCheck(TObject*) { calls.push_back("check"); }
};

}  // namespace

class InputControlsTest : public WidgetsTest {};

TEST_F(InputControlsTest, StoredInputControlsShowTheirValues) {
  auto stream = FormStream(kInputForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* tabs = Find<TTabControl>(form.get(), "tcFloors");
  EXPECT_EQ(tabs->TabIndex(), 1);  // stored before the tabs
  EXPECT_EQ(static_cast<QTabBar*>(tabs->Widget()->findChild<QTabBar*>())->currentIndex(), 1);
  // A child of the tab control sits on its client area and not directly on its outer widget.
  EXPECT_EQ(Find<TCheckListBox>(form.get(), "clbServices")->Widget()->parentWidget(),
            tabs->ClientWidget());
  // The edit stores no text of its own; the 2 is the Position of the up-down that names it as
  // Associate.
  EXPECT_EQ(Find<TEdit>(form.get(), "edNights")->Text(), "2");
  EXPECT_EQ(static_cast<QSlider*>(Find<TTrackBar>(form.get(), "tbFloor")->Widget())->value(), 4);
  auto* colour = Find<TColorBox>(form.get(), "cbColour");
  EXPECT_EQ(colour->Selected(), clRed);
  EXPECT_EQ(static_cast<QComboBox*>(colour->Widget())->currentText(),
            QString::fromUtf16(u"Красный"));
  auto* hot = Find<THotKey>(form.get(), "hkCall");
  // 16454 is 16384 + 70: 70 is the code of the letter F, and 16384 stands for Ctrl.
  EXPECT_EQ(static_cast<QKeySequenceEdit*>(hot->Widget())->keySequence(),
            QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(hot->HotKey(), 16454);
  // The form stores nothing about scroll bars, so this is the control's default.
  EXPECT_TRUE(Find<TRichEdit>(form.get(), "reNotes")->HasVertScroll());
}

TEST_F(InputControlsTest, ChoicesGoThroughTheirEvents) {
  auto stream = FormStream(kInputForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  InputLog log;
  auto* tabs = Find<TTabControl>(form.get(), "tcFloors");
  tabs->SetOnChanging(TTabChangingEvent::Bind<&InputLog::OnChanging>(&log));
  tabs->SetOnChange(TNotifyEvent::Bind<&InputLog::OnChange>(&log));
  auto* bar = tabs->Widget()->findChild<QTabBar*>();
  log.allow = false;
  bar->setCurrentIndex(2);  // the user's choice, refused
  EXPECT_EQ(bar->currentIndex(), 1);
  log.allow = true;
  tabs->SetTabIndex(0);
  EXPECT_EQ(bar->currentIndex(), 0);
  // The refused choice leaves a lone "changing". SetTabIndex, though called by the program, asks
  // as well and then reports the change.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"changing", "changing", "change"}));

  log.calls.clear();
  auto* services = Find<TCheckListBox>(form.get(), "clbServices");
  services->SetOnClickCheck(TNotifyEvent::Bind<&InputLog::OnClickCheck>(&log));
  services->SetChecked(1, true);  // the program's: no event
  EXPECT_TRUE(services->Checked(1));
  static_cast<QListWidget*>(services->Widget())->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"check"}));
  // The list holds two items, so 2 is the first index past the end.
  EXPECT_THROW(services->Checked(2), EListError);

  // The arrows step within Min and Max and wrap round.
  auto* updown = Find<TUpDown>(form.get(), "udNights");
  auto* nights = Find<TEdit>(form.get(), "edNights");
  std::string seen;
  // Starts at 2 with Min 1 and Max 3. Up gives 3, up again wraps to 1, down wraps to 3, and down
  // gives 2, which reads "3132".
  for (TUDBtnType b : {btNext, btNext, btPrev, btPrev}) {
    updown->Step(b);
    seen += nights->Text();
  }
  EXPECT_EQ(seen, "3132");
}

// Stored masks as Qt's input masks: digits, letters, literals, case.
TEST_F(InputControlsTest, MasksBecomeQtInputMasks) {
  // The two mask languages use 0 and 9 the other way round: a stored 0 is a required digit, Qt's
  // 9, and a stored 9 an optional one, Qt's 0. The middle field and a leading "!" are dropped, and
  // "<>", which ends case conversion, becomes "!". The last field is the blank character, "_" when
  // absent. An empty mask stays empty and gets no blank character.
  struct Case {
    const char* stored;
    const char* qt;
  } cases[] = {{"!\\(999\\)000-00-00;1;_", "\\(000\\)999-99-99;_"},
               {"00.00.0000;1; ", "99.99.9999; "},
               {">LL 000000;0;*", ">AA 999999;*"},
               {"aaaa", "nnnn;_"},
               {"C>c<>c", "X>x!x;_"},
               {"ДОМ-0", "ДОМ-9;_"},
               {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(QtInputMask(c.stored), ToQString(c.qt));
  }
  auto stream = FormStream(kInputForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* phone = static_cast<QLineEdit*>(Find<TMaskEdit>(form.get(), "meTelephone")->Widget());
  // Only the ten digits are set; the brackets and dashes in the result come from the mask.
  phone->setText("9161234567");
  EXPECT_EQ(phone->text(), QString("(916)123-45-67"));
}

// Every control with an OnChange raises the change on the bus first: a
// listener hears it without taking OnChange over, and one that handles it
// keeps OnChange from running.
TEST_F(InputControlsTest, ChangesGoThroughTheBusBeforeOnChange) {
  struct Case {
    const char* name;
    // SetOnChange is called on the concrete class, so each row makes its own control. The change
    // function beside it casts back to that same class, so the two must be altered together.
    std::function<TControl*(TForm*, TNotifyEvent)> make;
    std::function<void(TControl*)> change;
  };
  const std::vector<Case> cases{
      {"edit",
       [](TForm* f, TNotifyEvent e) {
         auto* c = new TEdit(f);
         c->SetOnChange(e);
         return c;
       },
       [](TControl* c) { static_cast<TEdit*>(c)->SetText("Иванов"); }},
      {"memo",
       [](TForm* f, TNotifyEvent e) {
         auto* c = new TMemo(f);
         c->SetOnChange(e);
         return c;
       },
       [](TControl* c) { static_cast<TMemo*>(c)->SetText("строка"); }},
      {"combo",
       [](TForm* f, TNotifyEvent e) {
         auto* c = new TComboBox(f);
         c->SetOnChange(e);
         return c;
       },
       [](TControl* c) { static_cast<TComboBox*>(c)->SetText("Люкс"); }},
      {"track bar",
       [](TForm* f, TNotifyEvent e) {
         auto* c = new TTrackBar(f);
         c->SetOnChange(e);
         return c;
       },
       [](TControl* c) { static_cast<TTrackBar*>(c)->SetPosition(3); }},
  };
  for (const Case& c : cases) {
    for (bool handled : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (handled ? " handled" : ""));
      auto form = MakeOwned<TForm>();
      InputLog log;
      TControl* control = c.make(form.get(), TNotifyEvent::Bind<&InputLog::OnChange>(&log));
      control->SetParent(form.get());
      // The handler gets the address of this pair as a bare pointer and casts it back, so the type
      // here and in the cast must match, and the pair must live until the change is made.
      std::pair<InputLog*, bool> listener{&log, handled};
      InstallEventHandler(control, kEvControlChange,
                          ProcToEventHandler(&listener, [](void* data, TComEvent& event) {
                            auto* l = static_cast<std::pair<InputLog*, bool>*>(data);
                            l->first->calls.push_back("bus");
                            event.Handled = l->second;
                          }));
      c.change(control);
      std::vector<std::string> expected{"bus"};
      if (!handled) expected.push_back("change");
      // Compares the whole list, so an event raised twice for one change fails as well.
      EXPECT_EQ(log.calls, expected);
    }
  }
}
