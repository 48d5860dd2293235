// An edit box that takes only an integer within a range: characters that
// cannot be part of such a number are not typed, and leaving the box with
// a number outside the range (or no number) shows a message naming the
// value and gives the box the focus back.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"

class TEdit;

inline constexpr char _SIntegerOutOfRange[] =
    "Значение \"%s\" должно быть целым числом от %d до %d.";

class TIntegerValidator : public TSBaseClass {
  KALO_CLASS(TIntegerValidator, TSBaseClass)
 public:
  // Dies with the edit.
  TIntegerValidator(TEdit* Edit, int32_t Minimum, int32_t Maximum, const std::string& Caption);
  // Whether the text is an integer within the range; otherwise the message
  // is shown and the edit gets the focus.
  bool Check();
  // The text as an integer; false when it is none (range not looked at).
  static bool TryValue(const std::string& Text, int32_t& Value);
  TEdit* Edit() const { return edit_; }

 private:
  void on_KeyPress(TObject* Sender, char& Key);
  void on_Exit(TObject* Sender);

  TEdit* edit_;
  int32_t minimum_;
  int32_t maximum_;
  std::string caption_;
};

// The validator of an edit; the caller does not own it.
TIntegerValidator* InstallIntegerValidator(TEdit* Edit, int32_t Minimum, int32_t Maximum,
                                           const std::string& Caption);
