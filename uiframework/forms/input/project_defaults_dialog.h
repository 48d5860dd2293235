// The framework's own project configuration dialog, the default answer to
// "L1RCKW6TC": the project's configuration record in the framework's frame
// of its own settings, captioned "Умолчания проекта". Without a
// configuration record, or when none of its fields may be edited, there is
// nothing to show and the answer is false. A program with a dialog of its
// own answers the event first.
#pragma once

inline constexpr char kProjectDefaultsLayout[] = "{6C1E133C-4949-45AF-999F-D02E53FDE4DF}";
inline constexpr char _SProjectDefaultsCaption[] = "Умолчания проекта";

void InstallProjectDefaultsDialog(bool Install);
