// The system's warning tone: the pitch and length its warnings use, played
// on the sound card.
#pragma once

inline constexpr int kWarningToneHz = 659;
inline constexpr int kWarningToneMs = 310;

// Plays Hz for Ms milliseconds and returns when it has sounded. Where no
// sound card can play it the call returns at once and the program log says
// why, the first time only (a station without speakers would otherwise log
// every warning).
void WarningTone(int Hz = kWarningToneHz, int Ms = kWarningToneMs);
