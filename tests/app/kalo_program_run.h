// The program run in the test's process through the entry that main()
// calls, driven by a script of steps on a timer of its own event loop
// (modal loops included), each run once its condition holds. Message boxes
// are recorded and answered (Yes to closing, else No or OK); after the
// login, other modal dialogs are read and confirmed as a user would, except
// those the script answers itself (OwnsDialog). A step that does not hold
// within its budget of ticks ends the run as a failure naming the step and
// what was shown so far, so a hang is a clear failure, never a wait for ever.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/kalo_program.h"
#include "app/workspace/main_form.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/db_const.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/shell/authorization.h"

namespace kalotest {

struct ProgramRun {
  std::vector<std::string> boxes;     // message box texts, in order
  std::vector<std::string> dialogs;   // captions of other dialogs confirmed
  std::vector<std::string> failures;  // what the steps threw
  int closeQuestions = 0;
  int logIns = 0;
  int logOutsAfterLogIn = 0;
  // The process-wide code of the open session before the program started
  // and after it ended: 0 when none is open. A run that ends with one open
  // has not written its end, and the next login in this process would
  // write no session of its own.
  int32_t sessionBefore = -1;
  int32_t sessionAfter = -1;
  // Kept by the steps that count or read them.
  int loginDialogs = 0;
  std::string captionAfterLogIn;
  // The script: the first step whose turn it is runs when it answers true.
  std::vector<std::function<bool()>> steps;
  // The modal dialogs the steps answer themselves.
  std::function<bool(TCustomForm*)> ownsDialog;
  size_t next = 0;
  QTimer* timer = nullptr;
  // Ticks (one each 5 ms at the least) that one step may wait for its
  // condition; slow machines only make a tick longer.
  int stepBudget = 12000;
  int ticksOnStep = 0;
  // Once failed: the ticks spent closing what is still open.
  int ticksClosing = -1;

  static inline ProgramRun* current = nullptr;

  static int Box(const std::string& text, int, int buttons) {
    current->boxes.push_back(text);
    if (text == "Вы действительно хотите завершить работу с программой?") {
      ++current->closeQuestions;
      return kMbResultYes;
    }
    return buttons == kMbYesNo ? kMbResultNo : kMbResultOk;
  }
  static void LoggedIn(void*, TComEvent&) { ++current->logIns; }
  static void LoggedOut(void*, TComEvent&) {
    if (current->logIns > 0) ++current->logOutsAfterLogIn;
  }
  static std::string Joined(const std::vector<std::string>& Texts) {
    std::string text;
    for (const std::string& t : Texts) text += (text.empty() ? "\"" : "; \"") + t + "\"";
    return text.empty() ? "none" : text;
  }
  // What the user has in front of them: the focused form and the toolkit's
  // own modal dialog above it.
  static std::string InFront() {
    TCustomForm* form = Screen()->FocusedForm();
    QWidget* modal = QApplication::activeModalWidget();
    return "modal level " + std::to_string(Screen()->ModalLevel()) + ", form \"" +
           (form != nullptr ? form->Caption() : std::string()) + "\", dialog " +
           (modal != nullptr ? modal->metaObject()->className() : "none");
  }
  // Ends the run as failed: the modal windows are cancelled (their
  // questions answered No) and the program told to end.
  void Fail(std::string Why) {
    failures.push_back(std::move(Why));
    next = steps.size();
    ticksClosing = 0;
  }
  void Close() {
    // A program that will not close within a second budget is ended here,
    // with what the test saw, rather than left to the harness's time-out.
    if (++ticksClosing > stepBudget) {
      std::fprintf(stderr, "the driven run does not close: %s\n", Joined(failures).c_str());
      std::_Exit(3);
    }
    TCustomForm* form = Screen()->FocusedForm();
    if (Screen()->ModalLevel() > 0 && form != nullptr && form->Modal()) {
      form->SetModalResult(mrCancel);
      return;
    }
    Application()->Terminate();
  }
  void Tick() {
    if (ticksClosing >= 0) {
      Close();
      return;
    }
    if (next < steps.size() && ++ticksOnStep > stepBudget) {
      Fail("step " + std::to_string(next + 1) + " of " + std::to_string(steps.size()) +
           " did not hold within " + std::to_string(stepBudget) + " ticks; " + InFront() +
           "; boxes: " + Joined(boxes) + "; dialogs: " + Joined(dialogs));
      return;
    }
    if (logIns > 0 && Screen()->ModalLevel() > 0) {
      TCustomForm* form = Screen()->FocusedForm();
      if (form != nullptr && form->Modal() && form->Caption() != "Ввод пароля" &&
          !(ownsDialog && ownsDialog(form))) {
        dialogs.push_back(form->Caption());
        form->SetModalResult(mrOk);
        return;
      }
    }
    // A step that throws ends the run (and fails the test) instead of
    // leaving the script waiting.
    try {
      if (next < steps.size() && steps[next]()) {
        ++next;
        ticksOnStep = 0;
      }
    } catch (const std::exception& e) {
      Fail(e.what());
    }
  }
  static void Running(void*, TComEvent&) {
    MessageBoxWindowProc = &Box;
    current->timer = new QTimer;
    QObject::connect(current->timer, &QTimer::timeout, [] { current->Tick(); });
    current->timer->start(5);
  }

  int Start(std::vector<std::string> args) {
    current = this;
    InstallAppEventHandler(kEvAppRunning, ProcToEventHandler(&Running));
    InstallAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&LoggedIn));
    InstallAppEventHandler(kEvUserLoggedOut, ProcToEventHandler(&LoggedOut));
    args.insert(args.begin(), "kalo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    sessionBefore = ::Connection;
    const int code = KaloMain(static_cast<int>(argv.size()), argv.data());
    sessionAfter = ::Connection;
    RemoveAppEventHandler(kEvUserLoggedOut, ProcToEventHandler(&LoggedOut));
    RemoveAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&LoggedIn));
    RemoveAppEventHandler(kEvAppRunning, ProcToEventHandler(&Running));
    delete timer;
    current = nullptr;
    return code;
  }
};

// The run's answers, but a card is closed without saving when asked.
inline int ClosingCardsWithoutSaving(const std::string& Text, int Kind, int Buttons) {
  if (Text != "Вы действительно хотите закрыть карточку без сохранения?")
    return ProgramRun::Box(Text, Kind, Buttons);
  ProgramRun::current->boxes.push_back(Text);
  return kMbResultYes;
}

inline TCustomForm* LoginDialog() {
  if (Screen()->ModalLevel() == 0) return nullptr;
  TCustomForm* form = Screen()->FocusedForm();
  return form != nullptr && form->Caption() == "Ввод пароля" ? form : nullptr;
}

inline void Press(TCustomForm* dialog, const char* button) {
  static_cast<QPushButton*>(As<TButton>(dialog->FindComponent(button))->Widget())->click();
}

inline TMainForm* MainForm() { return As<TMainForm>(Application()->MainForm()); }

// "&Регистрационный учёт ИГ" > "Регистрация" > "Гости" of the main menu,
// clicked as the clerk clicks them.
inline void ClickGuestsInTheMenu() {
  auto* foreign = As<TTBXSubmenuItem>(MainForm()->MainMenu()->Items()->Items(0));
  foreign->Click();
  auto* section = As<TTBXSubmenuItem>(foreign->Items(0));
  section->Click();
  section->Items(0)->Click();
}

// The item of the main menu that the captions name, from the bar down
// ("&" marks included), or nullptr when one of them is missing.
inline TMenuItem* MainMenuItem(const std::vector<std::string>& Captions) {
  TMenuItem* item = MainForm()->MainMenu()->Items();
  for (const std::string& caption : Captions) {
    TMenuItem* found = nullptr;
    for (int i = 0; i < item->Count() && found == nullptr; ++i)
      if (item->Items(i)->Caption() == caption) found = item->Items(i);
    if (found == nullptr) return nullptr;
    item = found;
  }
  return item;
}

}  // namespace kalotest
