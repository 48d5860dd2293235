// The shortcut editor lives apart: the console's shortcut texts and the
// visual layer's shift states cannot share one translation unit.
#include "dbui/forms/designer/property_editors.h"
#include "lib/console/shortcuts.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {
// Stands for the shortcut value 0 both ways: GetValue shows it for 0, and SetValue turns it back
// into 0 in any letter case.
constexpr char kNoShortCut[] = "(Нет)";
}  // namespace

// Built on the first call and then shared by all callers, so the returned reference stays valid
// while the program runs. The list holds 1 + 2 * 26 + 4 * 12 + 8 = 109 texts, the no-shortcut
// entry first.
const std::vector<std::string>& frxShortCutTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t{kNoShortCut};
    for (const char* prefix : {"Ctrl+", "Ctrl+Alt+"})
      for (char c = 'A'; c <= 'Z'; ++c) t.push_back(prefix + std::string(1, c));
    for (const char* prefix : {"", "Ctrl+", "Shift+", "Shift+Ctrl+"})
      for (int f = 1; f <= 12; ++f) t.push_back(prefix + Format("F%d", f));
    for (const char* s : {"Ins", "Shift+Ins", "Ctrl+Ins", "Del", "Shift+Del", "Ctrl+Del",
                          "Alt+BkSp", "Shift+Alt+BkSp"})
      t.emplace_back(s);
    return t;
  }();
  return texts;
}

tfrPropertyAttributes tfrShortCutProperty::GetAttributes() {
  return PA(paValueList) | PA(paMultiSelect);
}
std::string tfrShortCutProperty::GetValue() {
  const auto value = static_cast<TShortCut>(GetOrdValue());
  return value == 0 ? std::string(kNoShortCut) : ShortCutToText(value);
}
void tfrShortCutProperty::GetValues() {
  tfrPropertyEditor::GetValues();
  for (const std::string& text : frxShortCutTexts()) GetStrProc(text);
}
void tfrShortCutProperty::SetValue(const std::string& Value) {
  // An emptied field clears the shortcut here and never reaches TextToShortCut.
  if (Value.empty() || AnsiSameText(Value, kNoShortCut)) return SetOrdValue(0);
  SetOrdValue(TextToShortCut(Value));
}

