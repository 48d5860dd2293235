// Keyboard shift states and menu shortcuts: a shortcut is a 16-bit value
// with the key code in the low 13 bits and 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt; its text is "Shift+Ctrl+Alt+" and the key's name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using TShortCut = uint16_t;

// Bits of a shift state, in this order.
enum tShiftStateBit : uint8_t {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
};
using tShiftState = uint8_t;

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// From the key flags of a mouse message (1 left, 2 right, 4 Shift, 8 Ctrl,
// 16 middle button).
tShiftState KeysToShiftState(uint16_t keys);
// Alt from bit 29 of a key message's data.
tShiftState KeyDataToShiftState(int32_t keyData);
// From a 256-byte keyboard state (high bit = key down).
tShiftState KeyboardStateToShiftState(const std::array<uint8_t, 256>& state);

// 0 when the key has a high byte; else the key with the modifier bits.
TShortCut ShortCut(uint16_t key, tShiftState shift);
void ShortCutToKey(TShortCut shortCut, uint16_t& key, tShiftState& shift);
// The modifiers in the order "Shift+", "Ctrl+", "Alt+", then the key's
// name; a key without a name gives an empty text.
std::string ShortCutToText(TShortCut shortCut);
// The shortcut of a text: modifiers ("Shift+", "Ctrl+" or "^", "Alt+", in
// any order and case) and a key name; 0 when nothing matches.
TShortCut TextToShortCut(const std::string& text);

// True when the character after the first "&" of `caption` is `c`, without
// regard to case.
bool IsAccel(char c, const std::string& caption);
// The caption without its "&" marks.
std::string StripHotKey(const std::string& caption);
