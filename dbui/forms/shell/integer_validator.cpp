#include "dbui/forms/shell/integer_validator.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/stdctrls.h"

TIntegerValidator::TIntegerValidator(TEdit* Edit, int32_t Minimum, int32_t Maximum,
                                     const std::string& Caption)
    : edit_(Edit), minimum_(Minimum), maximum_(Maximum), caption_(Caption) {
  edit_->SetOnKeyPress(TKeyPressEvent::Bind<&TIntegerValidator::on_KeyPress>(this));
  edit_->SetOnExit(TNotifyEvent::Bind<&TIntegerValidator::on_Exit>(this));
  InstallEventHandler(edit_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

bool TIntegerValidator::TryValue(const std::string& Text, int32_t& Value) {
  const char* begin = Text.c_str();
  while (*begin == ' ') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(begin, &end, 10);
  while (*end == ' ') ++end;
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

bool TIntegerValidator::Check() {
  int32_t value = 0;
  if (TryValue(edit_->Text(), value) && value >= minimum_ && value <= maximum_) return true;
  MessageBox(os::AnsiToOem(Format(_SIntegerOutOfRange, caption_.c_str(), minimum_, maximum_)),
             kMbKindError | kMbOk);
  if (edit_->CanFocus()) edit_->SetFocus();
  return false;
}

void TIntegerValidator::on_KeyPress(TObject*, char& Key) {
  if (static_cast<unsigned char>(Key) < 32) return;
  const bool digit = Key >= '0' && Key <= '9';
  if (!digit && !(Key == '-' && minimum_ < 0)) Key = 0;
}

void TIntegerValidator::on_Exit(TObject*) { Check(); }

TIntegerValidator* InstallIntegerValidator(TEdit* Edit, int32_t Minimum, int32_t Maximum,
                                           const std::string& Caption) {
  return new TIntegerValidator(Edit, Minimum, Maximum, Caption);
}
