// Freeing from inside handlers: a control, its form or the form's owner goes
// while Qt and the control are still under the handler. Run under the
// sanitizers, a wrong order shows as a use after free; each case also checks
// that the object is gone once control is back at the loop.
#include "platform/widgets/safe_free.h"

#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

#include "core/bus/bus.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "tests/support/deadline.h"
#include "tests/support/log_capture.h"
#include "tests/support/mouse_input.h"
#include "widgets_fixture.h"

namespace {

// Whether an object has been freed (its kEvBeforeFree was raised).
struct Gone {
  bool gone = false;
  explicit Gone(TObject* watched) {
    InstallEventHandler(watched, kEvBeforeFree, ProcToEventHandler(&gone, [](void* g, TComEvent&) {
                          *static_cast<bool*>(g) = true;
                        }));
  }
};

// A form with one button, owned by nothing: the tests free it themselves.
struct ButtonForm {
  TForm* form = new TForm;
  TButton* button = new TButton(form);
  ButtonForm() {
    form->SetBounds(0, 0, 200, 100);
    button->SetParent(form);
    button->SetBounds(10, 10, 80, 30);
  }
  void Click() { ClickAt(button->Widget(), Middle(button->Widget())); }
};

// What a click handler of a test does, with the test's state.
struct Handler {
  std::function<void()> step;
  void OnClick(TObject*) { step(); }
  TNotifyEvent Bind() { return TNotifyEvent::Bind<&Handler::OnClick>(this); }
};

struct Reports {
  std::vector<std::string> messages;
  void OnException(TObject*, const Exception& E) { messages.push_back(E.Message()); }
};

}  // namespace

class SafeFreeTest : public WidgetsTest {
 protected:
  // Back at the loop's level: what waited for it is freed.
  static void BackAtTheLoop() { Application()->ProcessMessages(); }
};

// The handler frees the form (and so the button) in every way a handler
// can: directly, through its owner, and by Release.
TEST_F(SafeFreeTest, AClickHandlerFreesItsOwnForm) {
  enum Way { kFree, kOwner, kRelease };
  for (Way way : {kFree, kOwner, kRelease}) {
    SCOPED_TRACE(way);
    auto* owner = new TComponent(nullptr);
    ButtonForm f;
    owner->InsertComponent(f.form);
    f.form->Show();
    Gone gone(f.form);
    Handler h;
    bool aliveInHandler = false;
    h.step = [&] {
      if (way == kFree) f.form->Free();
      if (way == kOwner) owner->Free();
      if (way == kRelease) f.form->Release();
      aliveInHandler = !gone.gone;
    };
    f.button->SetModalResult(mrOk);  // read after the handler in the old order
    f.button->SetOnClick(h.Bind());
    f.Click();
    EXPECT_TRUE(aliveInHandler);
    if (way == kFree) {
      EXPECT_FALSE(f.form->Widget()->isVisible());  // gone for the user at once
    }
    BackAtTheLoop();
    EXPECT_TRUE(gone.gone);
    if (way != kOwner) owner->Free();
  }
}

// The button sets the form's result before its handler runs: the handler
// sees it and may take it back, and a handler that fails leaves the form
// open.
TEST_F(SafeFreeTest, AButtonSetsTheResultBeforeItsHandlerWhichMayTakeItBack) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    ButtonForm f;
    Handler h;
    TModalResult seen = mrNone;
    h.step = [&] {
      seen = f.form->ModalResult();
      if (fails) throw EConvertError("Неверная дата выезда");
      f.form->SetModalResult(mrNone);
    };
    f.button->SetModalResult(mrOk);
    f.button->SetOnClick(h.Bind());
    if (fails)
      EXPECT_THROW(f.button->Click(), EConvertError);
    else
      f.button->Click();
    EXPECT_EQ(seen, mrOk);
    EXPECT_EQ(f.form->ModalResult(), mrNone);
    f.form->Free();
  }
}

// The form's owner goes while the form waits in ShowModal, and the form's
// own click frees it while ShowModal runs: ShowModal returns mrCancel
// without touching the dead form.
TEST_F(SafeFreeTest, AFormFreedDuringItsShowModal) {
  for (bool byClick : {false, true}) {
    SCOPED_TRACE(byClick);
    auto* owner = new TComponent(nullptr);
    ButtonForm f;
    owner->InsertComponent(f.form);
    Gone gone(f.form);
    Handler h;
    h.step = [&] { f.form->Free(); };
    f.button->SetOnClick(h.Bind());
    QTimer::singleShot(0, [&] {
      if (byClick)
        f.Click();
      else
        owner->Free();
    });
    Deadline deadline;
    EXPECT_EQ(f.form->ShowModal(), mrCancel);
    EXPECT_FALSE(deadline.Expired());
    EXPECT_TRUE(gone.gone);
    EXPECT_EQ(Screen()->ModalLevel(), 0);
    if (byClick) owner->Free();
  }
}

// Release waits for the loop level it was called from: nested processing
// inside the same handler (ProcessMessages, a message box's loop) leaves the
// form alive.
TEST_F(SafeFreeTest, ReleaseOutlivesNestedProcessingInItsHandler) {
  ButtonForm f;
  Gone gone(f.form);
  Handler h;
  bool aliveAfterProcessing = false, aliveAfterNestedLoop = false;
  h.step = [&] {
    f.form->Release();
    Application()->ProcessMessages();
    aliveAfterProcessing = !gone.gone;
    QEventLoop nested;
    QTimer::singleShot(0, &nested, &QEventLoop::quit);
    nested.exec();
    aliveAfterNestedLoop = !gone.gone;
  };
  f.button->SetOnClick(h.Bind());
  f.form->Show();
  f.Click();
  EXPECT_TRUE(aliveAfterProcessing);
  EXPECT_TRUE(aliveAfterNestedLoop);
  EXPECT_FALSE(gone.gone);
  BackAtTheLoop();
  EXPECT_TRUE(gone.gone);
}

// A draw handler that raises: the failure is logged, the paint goes on, and
// the user hears of it once, after the paint, however often it repeats.
TEST_F(SafeFreeTest, ADrawHandlerThatRaisesIsReportedOnceAfterThePaint) {
  auto form = MakeOwned<TForm>();
  form->SetBounds(0, 0, 100, 80);
  auto* box = new TPaintBox(form.get());
  box->SetParent(form.get());
  box->SetBounds(0, 0, 60, 40);
  Reports reports;
  Application()->SetOnException(TExceptionEvent::Bind<&Reports::OnException>(&reports));
  Handler h;
  int paints = 0;
  h.step = [&] {
    ++paints;
    throw EConvertError("рисование не удалось");
  };
  box->SetOnPaint(h.Bind());
  LogCapture log;
  form->Show();
  form->Widget()->grab();
  form->Widget()->grab();
  EXPECT_GE(paints, 2);
  EXPECT_TRUE(reports.messages.empty());  // nothing from inside the paint
  EXPECT_EQ(log.Count("рисование не удалось"), 1);
  BackAtTheLoop();
  EXPECT_EQ(reports.messages, std::vector<std::string>{"рисование не удалось"});
  // A paint box freed with a report still queued is not reported.
  form->Widget()->grab();
  box->Free();
  BackAtTheLoop();
  EXPECT_EQ(reports.messages.size(), 1u);
  Application()->SetOnException(TExceptionEvent());
}

// A menu item's handler frees the form that owns the menu: the item lives
// until its handler and Qt's trigger are over.
TEST_F(SafeFreeTest, AMenuItemFreesItsForm) {
  auto* form = new TForm;
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  menu->Items()->Add(item);
  Gone gone(form);
  Handler h;
  bool aliveInHandler = false;
  h.step = [&] {
    form->Free();
    aliveInHandler = !gone.gone;
    throw EConvertError("после закрытия");  // reported with the item as sender
  };
  item->SetOnClick(h.Bind());
  Reports reports;
  Application()->SetOnException(TExceptionEvent::Bind<&Reports::OnException>(&reports));
  item->QtAction()->trigger();
  Application()->SetOnException(TExceptionEvent());
  EXPECT_TRUE(aliveInHandler);
  EXPECT_EQ(reports.messages, std::vector<std::string>{"после закрытия"});
  BackAtTheLoop();
  EXPECT_TRUE(gone.gone);
}
