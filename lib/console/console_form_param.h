// The settings of the emulated console window (console/window), kept in the
// section "System" of a settings file in the INI form:
//
//   [System]
//   ScreenWidth=80     columns of the text screen
//   ScreenHeight=25    rows
//   FontWidth=10       pixels of a character cell
//   FontHeight=18
//   ScreenLeft=20      the window's place on the desktop
//   ScreenTop=20
//   FontName=Courier New
//   FontWeight=400
//
// Section and key names compare without regard to ASCII case; other
// sections and keys of the file are kept when the settings are written.
#pragma once

#include <string>

struct tConsoleFormParam {
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  int FontWidth = 0;
  int FontHeight = 0;
  int ScreenLeft = 0;
  int ScreenTop = 0;
  std::string FontName;
  int FontWeight = 0;
};

// The defaults above.
void SetSafeFormParam(tConsoleFormParam& Param);
// The settings of `IniFile`: a missing file, section or key, or a value that
// is no number in its range (sizes 1 to 1000 cells, cells 3 to 36 pixels,
// places -32768 to 32767, weights 1 to 1000), gives the default.
tConsoleFormParam ReadFormParam(const std::string& IniFile);
// Writes the settings into the file's "System" section, keeping the rest of
// the file; the file is replaced whole (a crash leaves the old or the new
// one). Returns an errno value.
int WriteFormParam(const std::string& IniFile, const tConsoleFormParam& Param);
