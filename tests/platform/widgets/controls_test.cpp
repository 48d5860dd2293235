#include "platform/widgets/controls.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <vector>

#include "platform/widgets/stdctrls.h"
#include "widgets_fixture.h"

namespace {

class Recorder : public TObject {
 public:
  std::vector<std::string> calls;
  bool handle = false;
  uint16_t newKey = VK_DELETE;
  char newChar = 0;

  void hnd_Click(TComEvent& event) {
    calls.push_back("bus:" + static_cast<TEvent_Control_Click*>(event.Data)->Control->Name());
    event.Handled = handle;
  }
  void OnClick(TObject*) { calls.push_back("OnClick"); }
  void hnd_KeyDown(TComEvent& event) {
    auto* d = static_cast<TEvent_Control_Key*>(event.Data);
    calls.push_back("keydown " + std::to_string(d->Key));
    d->Key = newKey;
  }
  void hnd_KeyPress(TComEvent& event) {
    static_cast<TEvent_Control_KeyPress*>(event.Data)->Key = newChar;
  }
  void hnd_MouseDown(TComEvent& event) {
    calls.push_back("bus mouse");
    event.Handled = true;
  }
  void OnMouseDown(TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    calls.push_back("OnMouseDown");
  }
  void hnd_Parent(TComEvent& event) {
    calls.push_back("parent");
    PassEvent(event);
  }
};

void Type(TControl* control, int qtKey, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
  QCoreApplication::sendEvent(control->Widget(), &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
  QCoreApplication::sendEvent(control->Widget(), &release);
}

}  // namespace

class ControlsTest : public WidgetsTest {};

TEST_F(ControlsTest, ClickRaisesTheBusEventAndThenOnClick) {
  TForm form;
  auto* button = new TButton(&form);
  button->SetName("btnOk");
  button->SetParent(&form);
  Recorder r;
  InstallEventHandler(button, kEvControlClick, TComEventHandler::Bind<&Recorder::hnd_Click>(&r));
  button->SetOnClick(TNotifyEvent::Bind<&Recorder::OnClick>(&r));

  static_cast<QPushButton*>(button->Widget())->click();  // as the user's click arrives
  EXPECT_EQ(r.calls, (std::vector<std::string>{"bus:btnOk", "OnClick"}));

  r.calls.clear();
  r.handle = true;
  button->Click();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"bus:btnOk"}));
  RemoveEventHandler(button, kEvControlClick, TComEventHandler::Bind<&Recorder::hnd_Click>(&r));
}

TEST_F(ControlsTest, AMouseHandlerThatHandlesKeepsOnMouseDownFromRunning) {
  TForm form;
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  Recorder r;
  panel->SetOnMouseDown(TMouseEvent::Bind<&Recorder::OnMouseDown>(&r));
  panel->MouseDown(mbLeft, 0, 1, 1);
  InstallEventHandler(panel, kEvControlMouseDown,
                      TComEventHandler::Bind<&Recorder::hnd_MouseDown>(&r));
  panel->MouseDown(mbLeft, 0, 1, 1);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"OnMouseDown", "bus mouse"}));
}

// What reaches an edit when a key-down handler leaves Key as it is, zeroes
// it, or a key-press handler changes or drops the character.
TEST_F(ControlsTest, KeyHandlersDecideWhatIsTyped) {
  struct Case {
    const char* what;
    uint16_t keyDownAnswer;  // VK_DELETE: leave Key alone (a marker here)
    char keyPressAnswer;     // 0: drop; 'x': leave alone
    std::string typed;
  };
  const Case cases[] = {
      {"untouched", VK_DELETE, 'x', "a"},
      {"key zeroed", 0, 'x', ""},
      {"character dropped", VK_DELETE, 0, ""},
      {"character changed", VK_DELETE, 'Ж', "Ж"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    Recorder r;
    if (c.keyDownAnswer != VK_DELETE) {
      r.newKey = c.keyDownAnswer;
      InstallEventHandler(edit, kEvControlKeyDown,
                          TComEventHandler::Bind<&Recorder::hnd_KeyDown>(&r));
    }
    if (c.keyPressAnswer != 'x') {
      r.newChar = c.keyPressAnswer;
      InstallEventHandler(edit, kEvControlKeyPress,
                          TComEventHandler::Bind<&Recorder::hnd_KeyPress>(&r));
    }
    Type(edit, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(edit->Text(), c.typed);
    if (c.keyDownAnswer != VK_DELETE) {
      EXPECT_EQ(r.calls, (std::vector<std::string>{"keydown 65"}));
    }
  }
}

TEST_F(ControlsTest, LeavingAnEditPutsTheCaretAtTheStart) {
  TForm form;
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetText("Иванов");
  auto* line = static_cast<QLineEdit*>(edit->Widget());
  line->setSelection(2, 3);
  edit->DoExit();
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(ControlsTest, ParentChangeGoesThroughTheBusAndRefusesCycles) {
  TForm form;
  auto* outer = new TPanel(&form);
  auto* inner = new TPanel(&form);
  outer->SetParent(&form);
  Recorder r;
  InstallEventHandler(inner, kEvControlParentChange,
                      TComEventHandler::Bind<&Recorder::hnd_Parent>(&r));
  inner->SetParent(outer);
  inner->SetParent(outer);  // no change, no event
  EXPECT_EQ(r.calls, std::vector<std::string>{"parent"});
  EXPECT_EQ(inner->Widget()->parentWidget(), outer->Widget());
  ASSERT_EQ(outer->ControlCount(), 1);
  EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
  EXPECT_THROW(outer->SetParent(outer), EInvalidOperation);
}

TEST_F(ControlsTest, ScalingMultipliesPlacesAndSizesOfChildren) {
  TForm form;
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 20, 100, 50);
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  label->SetBounds(3, 4, 30, 13);
  panel->ChangeScale(3, 2);
  EXPECT_EQ(panel->Left(), 15);
  EXPECT_EQ(panel->Height(), 75);
  EXPECT_EQ(label->Left(), 5);  // 4.5 rounds away from zero
  EXPECT_EQ(label->Height(), 20);
}

TEST_F(ControlsTest, FreeingAParentLeavesItsChildrenWhole) {
  TForm form;
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* edit = new TEdit(&form);
  edit->SetParent(panel);
  FreeObject(panel);
  EXPECT_EQ(edit->Parent(), nullptr);
  edit->SetText("жив");
  EXPECT_EQ(edit->Text(), "жив");
}

TEST_F(ControlsTest, AlignedControlsShareTheirParentAndFollowItsSize) {
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  struct Case {
    TAlign align;
    int size;  // height for top and bottom, width for left and right
    QRect expected;
  };
  const Case cases[] = {{alTop, 30, QRect(0, 0, 400, 30)},
                        {alBottom, 20, QRect(0, 280, 400, 20)},
                        {alLeft, 50, QRect(0, 30, 50, 250)},
                        {alRight, 60, QRect(340, 30, 60, 250)},
                        {alClient, 0, QRect(50, 30, 290, 250)}};
  std::vector<TPanel*> panels;
  for (const Case& c : cases) {
    auto* p = new TPanel(&form);
    p->SetBounds(5, 5, c.size, c.size);
    p->SetAlign(c.align);
    p->SetParent(&form);
    panels.push_back(p);
  }
  for (size_t i = 0; i < panels.size(); ++i)
    EXPECT_EQ(panels[i]->Widget()->geometry(), cases[i].expected);
  form.SetBounds(0, 0, 500, 300);
  EXPECT_EQ(panels[4]->Widget()->geometry(), QRect(50, 30, 390, 250));
}

namespace {

class MessageWatcher : public TObject {
 public:
  std::vector<uint32_t> appSeen;
  int parentPageKeys = 0;
  bool pass = false;

  void hnd_AppMessage(TComEvent& event) {
    auto* d = static_cast<TEvent_App_ControlMessage*>(event.Data);
    if (d->Message->Msg == WM_KEYDOWN) {
      appSeen.push_back(d->Message->Msg);
      d->Message->Result = 1;  // swallowed before the control sees it
      event.Handled = true;
    }
  }
  void hnd_ParentKey(TComEvent& event) {
    auto* d = static_cast<TEvent_Control_Key*>(event.Data);
    if (d->Key == VK_NEXT) {
      ++parentPageKeys;
      d->Key = 0;
    }
  }
  void hnd_Pass(TComEvent& event) {
    static_cast<TEvent_Control_PassToParent*>(event.Data)->Pass = pass;
  }
  void hnd_Preprocess(TComEvent& event) {
    auto* d = static_cast<TEvent_App_Message*>(event.Data);
    if (d->Msg.Msg == WM_KEYDOWN) d->Handled = true;
  }
};

}  // namespace

TEST_F(ControlsTest, MessagesPassTheApplicationAndTheControlFirst) {
  TForm form;
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  MessageWatcher w;
  auto h = TComEventHandler::Bind<&MessageWatcher::hnd_AppMessage>(&w);
  InstallEventHandler(Application(), kEvAppControlMessage, h);
  Type(edit, Qt::Key_B, QStringLiteral("b"));
  RemoveEventHandler(Application(), kEvAppControlMessage, h);
  EXPECT_EQ(w.appSeen, std::vector<uint32_t>{WM_KEYDOWN});
  EXPECT_EQ(edit->Text(), "");
  Type(edit, Qt::Key_B, QStringLiteral("b"));
  EXPECT_EQ(edit->Text(), "b");

  auto pre = TComEventHandler::Bind<&MessageWatcher::hnd_Preprocess>(&w);
  InstallEventHandler(Application(), kEvAppMessage, pre);
  Type(edit, Qt::Key_C, QStringLiteral("c"));
  RemoveEventHandler(Application(), kEvAppMessage, pre);
  EXPECT_EQ(edit->Text(), "b");
}

// Page Down goes to the parent first from a control that does not scroll
// by itself; a memo keeps it unless a handler says to pass it.
TEST_F(ControlsTest, PageKeysGoToTheParentOfControlsThatDoNotScroll) {
  struct Case {
    const char* what;
    bool memo;
    bool handlerPasses;
    int parentSees;
  };
  const Case cases[] = {
      {"edit", false, false, 1}, {"memo", true, false, 0}, {"memo told to pass", true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    TWinControl* control = c.memo ? static_cast<TWinControl*>(new TMemo(&form)) : new TEdit(&form);
    control->SetParent(panel);
    MessageWatcher w;
    w.pass = c.handlerPasses;
    InstallEventHandler(panel, kEvControlKeyDown,
                        TComEventHandler::Bind<&MessageWatcher::hnd_ParentKey>(&w));
    if (c.handlerPasses)
      InstallEventHandler(control, kEvControlPassToParent,
                          TComEventHandler::Bind<&MessageWatcher::hnd_Pass>(&w));
    Type(control, Qt::Key_PageDown, QString());
    EXPECT_EQ(w.parentPageKeys, c.parentSees);
  }
}

TEST_F(ControlsTest, APasteIsAnnouncedOnTheApplicationList) {
  TForm form;
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  struct Seen {
    TObject* control = nullptr;
    void hnd(TComEvent& event) { control = static_cast<TObject*>(event.Data); }
  } seen;
  auto h = TComEventHandler::Bind<&Seen::hnd>(&seen);
  InstallAppEventHandler(kEvAppPaste, h);
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
  QCoreApplication::sendEvent(edit->Widget(), &paste);
  RemoveAppEventHandler(kEvAppPaste, h);
  EXPECT_EQ(seen.control, edit);
}

TEST_F(ControlsTest, FontChangesReachTheApplicationListWhileSomebodyListens) {
  struct Seen {
    std::vector<TControl*> controls;
    void hnd(TComEvent& event) {
      controls.push_back(static_cast<TEvent_Control_FontChange*>(event.Data)->Control);
      PassEvent(event);
    }
  } seen;
  TForm form;
  auto* before = new TLabel(&form);  // made before anyone listened: follows all the same
  auto h = TComEventHandler::Bind<&Seen::hnd>(&seen);
  InstallAppEventHandler(kEvAppFontChange, h);
  auto* after = new TLabel(&form);
  after->Font()->SetStyle(fsBold);
  before->Font()->SetSize(14);
  RemoveAppEventHandler(kEvAppFontChange, h);
  after->Font()->SetSize(20);
  EXPECT_EQ(seen.controls, (std::vector<TControl*>{after, before}));
  EXPECT_TRUE(after->Widget()->font().bold());
  EXPECT_EQ(after->Widget()->font().pointSize(), 20);  // the default still applies
  EXPECT_EQ(before->Widget()->font().pointSize(), 14);
}

TEST(MinFormFontTest, ElevenPixelsAtTheScreensResolution) {
  StartWidgets();
  double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  EXPECT_EQ(GetMinFormFontSize(), static_cast<int32_t>(std::lround(11 * 72 / dpi)));
}

TEST_F(ControlsTest, ASplitterFollowsTheScalingOfItsParent) {
  TForm form;
  auto* small = new TPanel(&form);
  auto* large = new TPanel(&form);
  small->Font()->SetSize(8);
  large->Font()->SetSize(12);
  auto* splitter = new TSplitter(&form);
  splitter->SetMinSize(40);
  splitter->SetParent(small);
  EXPECT_EQ(splitter->MinSize(),
            static_cast<int32_t>(std::lround(40.0 * 8 / GetMinFormFontSize())));
  splitter->SetMinSize(40);
  splitter->SetParent(large);
  EXPECT_EQ(splitter->MinSize(), 60);  // 40 * 12 / 8
  small->ChangeScale(2, 1);            // the old parent no longer moves it
  EXPECT_EQ(splitter->MinSize(), 60);
  large->ChangeScale(3, 2);
  EXPECT_EQ(splitter->MinSize(), 90);
}
