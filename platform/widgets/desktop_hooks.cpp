#include "platform/widgets/desktop_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QWindow>

#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/actions.h"
#include "platform/os/clipboard.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/russian_texts.h"

namespace {

QMessageBox::Icon IconOf(int kind) {
  switch (kind) {
    case kMbKindWarning:
      return QMessageBox::Warning;
    case kMbKindError:
      return QMessageBox::Critical;
    case kMbKindConfirmation:
      return QMessageBox::Question;
    default:
      return QMessageBox::Information;
  }
}

int DesktopMessageBox(const std::string& text, int kind, int buttons) {
  QMessageBox box(IconOf(kind & 0xF), ToQString(Application()->Title()), ToQString(text));
  if (kind & kMbFixedPitch) {
    // Columns laid out by blanks line up only when every character is as
    // wide as the next.
    box.setTextFormat(Qt::PlainText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  }
  struct Choice {
    int flag;
    QMessageBox::StandardButton button;
    int answer;
  };
  static constexpr Choice kChoices[] = {{kMbYes, QMessageBox::Yes, kMbResultYes},
                                        {kMbNo, QMessageBox::No, kMbResultNo},
                                        {kMbOk, QMessageBox::Ok, kMbResultOk},
                                        {kMbCancel, QMessageBox::Cancel, kMbResultCancel}};
  QMessageBox::StandardButtons offered;
  for (const Choice& c : kChoices)
    if (buttons & c.flag) offered |= c.button;
  box.setStandardButtons(offered);
  SetOwnButtonTexts(box);
  QMessageBox::StandardButton pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Choice& c : kChoices)
    if (pressed == c.button) return c.answer;
  // Closed by the window's button: the softest answer offered.
  return (buttons & kMbCancel) ? kMbResultCancel : (buttons & kMbNo) ? kMbResultNo : kMbResultOk;
}

// The status line is the main form's status bar (when it has one).
TStatusBar* StatusBarOfMainForm() {
  TCustomForm* main = Application()->MainForm();
  if (main == nullptr) return nullptr;
  for (int i = 0; i < main->ComponentCount(); ++i)
    if (auto* bar = dynamic_cast<TStatusBar*>(main->Components(i))) return bar;
  return nullptr;
}

void ShowStatusText(void*, TComEvent& event) {
  if (TStatusBar* bar = StatusBarOfMainForm())
    bar->SetSimpleText(static_cast<tEvent_SetStatusText*>(event.Data)->Text);
}

void GiveStatusLineBack(void*, TComEvent&) {
  if (TStatusBar* bar = StatusBarOfMainForm()) bar->SetSimpleText("");
}

void ProcessNonKeyboardEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Remembers the last character typed anywhere, for KeyPressed.
class TKeyWatch : public QObject {
 public:
  char last = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* e = static_cast<QKeyEvent*>(event);
      std::string typed;
      if (e->key() == Qt::Key_Escape)
        last = 27;
      else if (e->text().size() == 1 && TryFromQString(e->text(), &typed))
        last = typed[0];
    }
    return false;
  }
};

TKeyWatch* gKeyWatch = nullptr;

// A press outside an open pop-up (a completion list, a calendar) closes it,
// and Qt then gives the keyboard back to the field that had it before the
// pop-up opened; the press itself reaches the field under the mouse only
// later, posted after the keys the user typed meanwhile, which would go to
// the old field. Here the pop-up closes at once and the field under the
// mouse takes the keyboard before the next event is read; Qt's replayed
// press still places the cursor.
//
// Keys that reach a window behind a modal one (typed while the desktop
// still gave the keyboard to the window the user worked in) go to the
// modal window's focused field: nobody can mean the blocked window.
class TInputRouting : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        (AltCombination(watched, static_cast<QKeyEvent*>(event)) ||
         CtrlCombination(watched, static_cast<QKeyEvent*>(event))))
      return true;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
      return ToModalWindow(watched, static_cast<QKeyEvent*>(event));
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(watched);
    // Menus keep their own ways: a click on the caption that opened one
    // closes it without opening it again.
    if (popup != QApplication::activePopupWidget() || qobject_cast<QMenu*>(popup) != nullptr)
      return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (popup->frameGeometry().contains(at)) return false;
    popup->close();
    if (QApplication::activePopupWidget() != nullptr) return false;  // an outer pop-up stays
    QWidget* target = QApplication::widgetAt(at);
    while (target != nullptr && !target->isWindow() &&
           !((target->focusPolicy() & Qt::ClickFocus) && target->isEnabled()))
      target = target->parentWidget();
    if (target == nullptr || BlockedByModal(target)) return false;
    if ((target->focusPolicy() & Qt::ClickFocus) && target->isEnabled()) {
      if (!target->isActiveWindow()) target->activateWindow();
      target->setFocus(Qt::MouseFocusReason);
    }
    return false;
  }

 private:
  // Whether a modal window other than the target's own blocks it.
  static bool BlockedByModal(QWidget* target) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != target->window() && !modal->isAncestorOf(target);
  }

  // The window system hands keys to a window; a key the program sends to a
  // widget itself goes where it is sent.
  static QWidget* WindowOf(QObject* watched) {
    if (!watched->isWindowType()) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == watched) return top;
    return nullptr;
  }

  bool ToModalWindow(QObject* watched, QKeyEvent* key) {
    if (rerouting_ || QApplication::activePopupWidget() != nullptr) return false;
    QWidget* window = WindowOf(watched);
    if (window == nullptr || window->windowType() == Qt::Popup || !BlockedByModal(window))
      return false;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   static_cast<ushort>(key->count()));
    rerouting_ = true;
    QCoreApplication::sendEvent(target, &copy);
    rerouting_ = false;
    return true;
  }

  // A key with Alt (and no Ctrl, which AltGr may stand for) that reached a
  // widget is no shortcut of its window (Qt tries those first). It types
  // nothing: Qt's edits would insert its letter ("X" for Alt+X). Typed in
  // the main window or in a modal window in front of it, it may be the
  // shortcut of one of the main window's actions (Alt+X, the program's
  // exit, whose menu is a tool bar that carries no shortcuts), which then
  // runs as it would from the menu.
  bool AltCombination(QObject* watched, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (rerouting_ || !(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) ||
        !watched->isWidgetType() || key->text().isEmpty() ||
        QApplication::activePopupWidget() != nullptr)
      return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (TCustomAction* action = MainFormAction(widget, key)) {
      try {
        action->Execute();
      } catch (...) {
        Application()->HandleException(action);
      }
      return true;
    }
    // Only fields that take typed text lose the letter; other widgets may
    // read it (a mnemonic).
    if (!widget->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    QKeyEvent copy(key->type(), key->key(), mods, QString(), key->isAutoRepeat(),
                   static_cast<ushort>(key->count()));
    rerouting_ = true;
    QCoreApplication::sendEvent(widget, &copy);
    rerouting_ = false;
    return true;
  }

  // A key with Ctrl typed in the main window, with no modal window in front,
  // runs the main window's action with that shortcut (Ctrl+I, the login
  // again; Ctrl+W, Ctrl+N): its menu is a tool bar that carries no
  // shortcuts. The keys of editing (copy, paste, undo, select all) stay the
  // field's.
  bool CtrlCombination(QObject* watched, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (rerouting_ || !(mods & Qt::ControlModifier) || (mods & Qt::AltModifier) ||
        !watched->isWidgetType() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
      return false;
    for (QKeySequence::StandardKey editing :
         {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll})
      if (key->matches(editing)) return false;
    TCustomAction* action = MainFormAction(static_cast<QWidget*>(watched), key);
    if (action == nullptr) return false;
    try {
      action->Execute();
    } catch (...) {
      Application()->HandleException(action);
    }
    return true;
  }

  // The enabled action of the main form (its menus' modules included) with
  // the key as shortcut, for a key typed in the main window or in the
  // modal window in front of it.
  static TCustomAction* MainFormAction(QWidget* Target, QKeyEvent* Key) {
    TCustomForm* main = Application()->MainForm();
    if (main == nullptr) return nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (Target->window() != (modal != nullptr ? modal : main->Widget())) return nullptr;
    const uint16_t shortCut = ShortCutOf(QKeySequence(Key->keyCombination()));
    return shortCut != 0 ? ActionWithShortCut(main, shortCut) : nullptr;
  }

  static TCustomAction* ActionWithShortCut(TComponent* Owner, uint16_t ShortCut) {
    for (int i = 0; i < Owner->ComponentCount(); ++i) {
      TComponent* child = Owner->Components(i);
      if (auto* action = As<TCustomAction>(child);
          action != nullptr && action->ShortCut() == ShortCut) {
        action->Update();
        if (action->Enabled() && action->Visible()) return action;
      }
      if (TCustomAction* found = ActionWithShortCut(child, ShortCut)) return found;
    }
    return nullptr;
  }

  bool rerouting_ = false;
};

TInputRouting* gInputRouting = nullptr;

char DesktopKeyPressed() {
  QCoreApplication::processEvents();
  char key = gKeyWatch->last;
  gKeyWatch->last = 0;
  return key;
}

// The desktop's clipboard: text as text, HTML as HTML, other formats as
// data of their own type, so that they travel between the program's
// processes.
class TDesktopClipboard : public os::Clipboard {
 public:
  void Replace(os::ClipboardFormats formats) override {
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) {
      if (format == os::kClipboardText) {
        std::string text = bytes.substr(0, bytes.find('\0'));
        data->setText(ToQString(text));
      } else if (format == os::kClipboardHtml) {
        data->setHtml(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
      } else {
        data->setData(MimeOf(format),
                      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
      }
    }
    QGuiApplication::clipboard()->setMimeData(data);
  }

  bool Get(uint32_t format, std::string* bytes) override {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) return false;
    if (format == os::kClipboardText) {
      if (!data->hasText() || !TryFromQString(data->text(), bytes)) return false;
      bytes->push_back('\0');
      return true;
    }
    if (format == os::kClipboardHtml) {
      if (!data->hasHtml()) return false;
      *bytes = data->html().toStdString();
      return true;
    }
    if (!data->hasFormat(MimeOf(format))) return false;
    QByteArray raw = data->data(MimeOf(format));
    bytes->assign(raw.constData(), static_cast<size_t>(raw.size()));
    return true;
  }

 private:
  static QString MimeOf(uint32_t format) {
    return QStringLiteral("application/x-kalo-clipboard-%1").arg(format);
  }
};

TDesktopClipboard* gClipboard = nullptr;
os::Clipboard* gPreviousClipboard = nullptr;
uint32_t gClipboardChanges = 0;
QMetaObject::Connection gClipboardWatch;

}  // namespace

void ShowDesktopMessage(const std::string& text, bool error) {
  // Through the window procedure of every message box, so that whoever
  // answers the boxes (a script, a station without a desktop) hears it too.
  TMessageBoxWindowProc show = MessageBoxWindowProc ? MessageBoxWindowProc : DesktopMessageBox;
  show(text, error ? kMbKindError : kMbKindInformation, kMbOk);
}

void InstallDesktopHooks() {
  MessageBoxWindowProc = DesktopMessageBox;
  InstallAppEventHandler(kEvSetStatusText, ProcToEventHandler(&ShowStatusText));
  InstallAppEventHandler(kEvEnableStatus, ProcToEventHandler(&GiveStatusLineBack));
  fProcessNonKeyboardMessages = ProcessNonKeyboardEvents;
  fIsInProcessMessages = [] { return Application()->InProcessMessages(); };
  gKeyWatch = new TKeyWatch;
  qApp->installEventFilter(gKeyWatch);
  gInputRouting = new TInputRouting;
  qApp->installEventFilter(gInputRouting);
  fKeyPressed = DesktopKeyPressed;
  gClipboard = new TDesktopClipboard;
  gPreviousClipboard = os::SetClipboard(gClipboard);
  gClipboardWatch = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                     [] { ++gClipboardChanges; });
}

void RemoveDesktopHooks() {
  MessageBoxWindowProc = nullptr;
  RemoveAppEventHandler(kEvSetStatusText, ProcToEventHandler(&ShowStatusText));
  RemoveAppEventHandler(kEvEnableStatus, ProcToEventHandler(&GiveStatusLineBack));
  fProcessNonKeyboardMessages = nullptr;
  fIsInProcessMessages = nullptr;
  fKeyPressed = nullptr;
  QObject::disconnect(gClipboardWatch);
  os::SetClipboard(gPreviousClipboard);
  delete gClipboard;
  gClipboard = nullptr;
  delete gKeyWatch;
  gKeyWatch = nullptr;
  delete gInputRouting;
  gInputRouting = nullptr;
}

uint32_t GetClipboardSequenceNumber() { return gClipboardChanges; }
