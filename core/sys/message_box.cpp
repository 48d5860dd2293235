// The core's message box: hook, window layer or console.
#include "core/sys/message_box.h"

#include <iostream>

#include "core/exceptions/exceptions.h"
#include "core/sys/ui_hooks.h"
#include "platform/os/codepage.h"

TMessageBoxWindowProc MessageBoxWindowProc = nullptr;

namespace {

// Neither pointer is ever null: SetMessageBoxConsole puts the standard stream in place of a null
// argument, each on its own.
std::istream* gConsoleIn = &std::cin;
std::ostream* gConsoleOut = &std::cout;

std::string WithoutMarks(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (c != '\x03') r += c;
  }
  return r;
}

int WindowButtons(int flags) {
  // The window layer is promised one of four button sets. Flags with no button, or with another
  // mix such as 0x700, become a lone OK.
  switch (flags & 0xF00) {
    case kMbYesNo:
    case kMbOk:
    case kMbYesNoCancel:
    case kMbOkCancel:
      return flags & 0xF00;
    default:
      return kMbOk;
  }
}

const char* KindTitle(int kind) {
  switch (kind) {
    case kMbKindWarning:
      return "Внимание";
    case kMbKindError:
      return "Ошибка";
    case kMbKindInformation:
      return "Информация";
    case kMbKindConfirmation:
      return "Подтверждение";
    default:
      return nullptr;
  }
}

int AskOnConsole(const std::string& oemText, int flags) {
  std::ostream& out = *gConsoleOut;
  std::istream& in = *gConsoleIn;
  // Titles are in code page 1251 and need one conversion; the message is OEM text and needs two,
  // through 1251 to UTF-8.
  if (const char* title = KindTitle(flags & 0xF)) out << os::Cp1251ToUtf8(title) << '\n';
  out << os::Cp1251ToUtf8(os::OemToAnsi(WithoutMarks(oemText)));

  // The combined flags are sums of these bits: kMbYesNoCancel is 0xB00, which sets yes, no and
  // cancel and shows "[YNC]".
  const bool yes = flags & kMbYes, no = flags & kMbNo, ok = flags & kMbOk,
             cancel = flags & kMbCancel;
  // Stays the answer when no button is offered; no key is asked for then.
  int answer = kMbResultOk;
  if (yes || no || ok || cancel) {
    std::string letters;
    // Y stands for both Yes and OK, so it is listed once even when both are offered, and Yes then
    // wins.
    if (yes || ok) letters += 'Y';
    if (no) letters += 'N';
    if (cancel) letters += 'C';
    out << " [" << letters << "]" << std::flush;
    // An ended input must not loop: it answers the most cautious offered button.
    answer = cancel ? kMbResultCancel : no ? kMbResultNo : yes ? kMbResultYes : kMbResultOk;
    // Line ends and letters that are not offered are skipped: with "[YN]" the input "c", Enter,
    // "n" answers No.
    for (char c; in.get(c);) {
      const char key = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      if (key == 'Y' && (yes || ok)) {
        answer = yes ? kMbResultYes : kMbResultOk;
      } else if (key == 'N' && no) {
        answer = kMbResultNo;
      } else if (key == 'C' && cancel) {
        answer = kMbResultCancel;
      } else {
        continue;
      }
      break;
    }
  }
  out << '\n';
  if (flags & kMbPressAnyKey) {
    out << os::Cp1251ToUtf8("Нажмите любую клавишу") << std::flush;
    std::string line;
    std::getline(in, line);
    out << '\n';
  }
  out.flush();
  return answer;
}

}  // namespace

void SetMessageBoxConsole(std::istream* in, std::ostream* out) {
  gConsoleIn = in != nullptr ? in : &std::cin;
  gConsoleOut = out != nullptr ? out : &std::cout;
}

int MessageBox(const std::string& text, int flags) {
  // The hook gets the text as it came, still OEM and with its #3 marks, and all the flags.
  if (fMessageBoxSt != nullptr) return fMessageBoxSt(text, flags);
  if (MessageBoxWindowProc != nullptr) {
    // Flags 0x1B03 arrive as kind 0x1003 and buttons 0xB00; kMbPressAnyKey is not passed on.
    const int answer = MessageBoxWindowProc(os::OemToAnsi(WithoutMarks(text)),
                                            flags & (0xF | kMbFixedPitch), WindowButtons(flags));
    // The four answers are the consecutive values 10 to 13, so a range test covers them. It does
    // not check that the answered button was offered.
    Contract(answer >= kMbResultOk && answer <= kMbResultNo);
    return answer;
  }
  return AskOnConsole(text, flags);
}

int MessageBox(const std::string& fmt, const std::vector<std::string>& args, int flags) {
  std::string text;
  if (fmt.empty()) {
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) text += "\r\n";
      text += args[i];
    }
  } else {
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
      const char c = fmt[i];
      // A "%" at the very end, or before another letter as in "%x", is copied as it stands.
      if (c == '%' && i + 1 < fmt.size()) {
        const char spec = fmt[i + 1];
        if (spec == '%') {
          text += '%';
          ++i;
          continue;
        }
        if (spec == 's' || spec == 'd') {
          // Arguments that run out leave nothing behind: "%s of %s" with the single argument "3"
          // gives "3 of ". Inserted text is not scanned again, so a "%" inside an argument is
          // harmless.
          if (next < args.size()) text += args[next++];
          ++i;
          continue;
        }
      }
      text += c;
    }
  }
  return MessageBox(text, flags);
}
