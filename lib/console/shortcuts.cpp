// Shift states and shortcuts (shortcuts.h).
#include "lib/console/shortcuts.h"

#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"

namespace {

// Key names (the texts of the menu shortcut keys).
constexpr const char* _SmkcBkSp = "BkSp";
constexpr const char* _SmkcTab = "Tab";
constexpr const char* _SmkcEnter = "Enter";
constexpr const char* _SmkcEsc = "Esc";
constexpr const char* _SmkcSpace = "Space";
constexpr const char* _SmkcPgUp = "PgUp";
constexpr const char* _SmkcPgDn = "PgDn";
constexpr const char* _SmkcEnd = "End";
constexpr const char* _SmkcHome = "Home";
constexpr const char* _SmkcLeft = "Left";
constexpr const char* _SmkcUp = "Up";
constexpr const char* _SmkcRight = "Right";
constexpr const char* _SmkcDown = "Down";
constexpr const char* _SmkcIns = "Ins";
constexpr const char* _SmkcDel = "Del";
// The modifier texts include their plus sign, so they are joined to a key name, and stripped from
// it, without a separate separator.
constexpr const char* _SmkcShift = "Shift+";
constexpr const char* _SmkcCtrl = "Ctrl+";
constexpr const char* _SmkcAlt = "Alt+";

// One-character names of the keys that have them on the standard layout.
char SingleCharName(uint16_t key) {
  // Some characters belong to two keys: '-', '.' and '/' each appear for a numeric keypad code
  // (0x6D to 0x6F) and again for a main keyboard code (0xBD to 0xBF).
  switch (key) {
    case 0x6A:
      return '*';
    case 0x6B:
      return '+';
    case 0x6D:
      return '-';
    case 0x6E:
      return '.';
    case 0x6F:
      return '/';
    case 0xBA:
      return ';';
    case 0xBB:
      return '=';
    case 0xBC:
      return ',';
    case 0xBD:
      return '-';
    case 0xBE:
      return '.';
    case 0xBF:
      return '/';
    case 0xC0:
      return '`';
    case 0xDB:
      return '[';
    case 0xDC:
      return '\\';
    case 0xDD:
      return ']';
    case 0xDE:
      return '\'';
    default:
      return 0;
  }
}

std::string KeyName(uint16_t key) {
  switch (key) {
    case 0x08:
      return _SmkcBkSp;
    case 0x09:
      return _SmkcTab;
    case 0x0D:
      return _SmkcEnter;
    case 0x1B:
      return _SmkcEsc;
    case 0x20:
      return _SmkcSpace;
    case 0x21:
      return _SmkcPgUp;
    case 0x22:
      return _SmkcPgDn;
    case 0x23:
      return _SmkcEnd;
    case 0x24:
      return _SmkcHome;
    case 0x25:
      return _SmkcLeft;
    case 0x26:
      return _SmkcUp;
    case 0x27:
      return _SmkcRight;
    case 0x28:
      return _SmkcDown;
    case 0x2D:
      return _SmkcIns;
    case 0x2E:
      return _SmkcDel;
    default:
      break;
  }
  // Virtual-key codes of digits and Latin letters equal their ASCII codes. The two ranges below
  // are computed: keypad 0x65 gives '5', and 0x7B gives 0x7B - 0x70 + 1 = 12, so "F12"; 0x87 is
  // F24.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  if (key >= 0x60 && key <= 0x69) return std::string(1, char('0' + key - 0x60));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
  const char c = SingleCharName(key);
  return c != 0 ? std::string(1, c) : std::string();
}

// Strips `prefix` from the front of `text` without regard to case.
bool StripPrefix(std::string& text, std::string_view prefix) {
  // The length test comes first, so that a shorter text is never taken for a match. On false the
  // text is unchanged, which lets the caller try one prefix after another.
  if (text.size() < prefix.size() ||
      !SameText(std::string_view(text).substr(0, prefix.size()), prefix)) {
    return false;
  }
  text.erase(0, prefix.size());
  return true;
}

}  // namespace

// Takes the key flags that Windows mouse messages carry in WParam: 0x09 gives ssCtrl and ssLeft.
// These flags have no bit for Alt, so ssAlt is never set here.
tShiftState KeysToShiftState(uint16_t keys) {
  tShiftState s = 0;
  if (keys & 0x04) s |= ssShift;
  if (keys & 0x08) s |= ssCtrl;
  if (keys & 0x01) s |= ssLeft;
  if (keys & 0x02) s |= ssRight;
  if (keys & 0x10) s |= ssMiddle;
  return s;
}

tShiftState KeyDataToShiftState(int32_t keyData) {
  // Bit 29 of a key message's LParam is set while Alt is held. Shift and Ctrl are not in this
  // value, so they are not reported.
  return (static_cast<uint32_t>(keyData) & (1u << 29)) != 0 ? ssAlt : 0;
}

tShiftState KeyboardStateToShiftState(const std::array<uint8_t, 256>& state) {
  tShiftState s = 0;
  // The array is indexed by virtual-key code, and the high bit of an entry means that the key is
  // down. The low bit, the toggle state, is ignored.
  if (state[0x10] & 0x80) s |= ssShift;
  if (state[0x11] & 0x80) s |= ssCtrl;
  if (state[0x12] & 0x80) s |= ssAlt;
  if (state[0x01] & 0x80) s |= ssLeft;
  if (state[0x02] & 0x80) s |= ssRight;
  if (state[0x04] & 0x80) s |= ssMiddle;
  return s;
}

TShortCut ShortCut(uint16_t key, tShiftState shift) {
  // The key must fit the low byte, the part ShortCutToText reads back as the key; a larger code
  // gives 0, no shortcut.
  if ((key & 0xFF00) != 0) return 0;
  TShortCut sc = key;
  if (shift & ssShift) sc |= scShift;
  if (shift & ssCtrl) sc |= scCtrl;
  if (shift & ssAlt) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut shortCut, uint16_t& key, tShiftState& shift) {
  key = shortCut & ~(scShift | scCtrl | scAlt);
  shift = 0;
  if (shortCut & scShift) shift |= ssShift;
  if (shortCut & scCtrl) shift |= ssCtrl;
  if (shortCut & scAlt) shift |= ssAlt;
}

std::string ShortCutToText(TShortCut shortCut) {
  const std::string name = KeyName(shortCut & 0xFF);
  // Modifiers without a nameable key give an empty text, not a dangling "Ctrl+".
  if (name.empty()) return std::string();
  std::string text;
  if (shortCut & scShift) text += _SmkcShift;
  if (shortCut & scCtrl) text += _SmkcCtrl;
  if (shortCut & scAlt) text += _SmkcAlt;
  return text + name;
}

TShortCut TextToShortCut(const std::string& text) {
  std::string rest = text;
  TShortCut shift = 0;
  // Each pass strips one modifier, so they may come in any order or repeat. "Alt+^F4" loses
  // "Alt+", then "^", which also stands for Ctrl; the third pass finds nothing and leaves "F4",
  // key 0x73.
  for (bool more = true; more;) {
    more = false;
    if (StripPrefix(rest, _SmkcShift)) {
      shift |= scShift;
      more = true;
    } else if (StripPrefix(rest, "^") || StripPrefix(rest, _SmkcCtrl)) {
      shift |= scCtrl;
      more = true;
    } else if (StripPrefix(rest, _SmkcAlt)) {
      shift |= scAlt;
      more = true;
    }
  }
  if (rest.empty()) return 0;
  // The scan goes upward from Backspace, the lowest named key, and the first match wins. So "5"
  // gives the main key 0x35, not keypad 0x65, while "-" gives keypad 0x6D, not 0xBD.
  for (uint16_t key = 8; key <= 255; ++key) {
    const std::string name = KeyName(key);
    if (!name.empty() && AnsiSameText(name, rest)) return key | shift;
  }
  return 0;
}

bool IsAccel(char c, const std::string& caption) {
  // Only the first ampersand counts, and one at the very end marks nothing. Both characters are
  // upper-cased in code page 1251, so Cyrillic letters match in either case too: "Save &As"
  // accepts 'a' and 'A'.
  const size_t amp = caption.find('&');
  return amp != std::string::npos && amp + 1 < caption.size() &&
         os::UpperChar1251(caption[amp + 1]) == os::UpperChar1251(c);
}

// Drops each ampersand, not just the first one that IsAccel looks at.
std::string StripHotKey(const std::string& caption) {
  std::string out;
  for (char c : caption) {
    if (c != '&') out.push_back(c);
  }
  return out;
}
