// Capitalization of input: while the application asks for upper-case input
// (GetUppercaseFlag), every character typed into a windowed control and
// every text pasted into one becomes upper case (1251), except in the
// controls that keep the case of their input: file and folder names, which
// the file system tells apart by case.
#pragma once

class TSBaseClass;

// The control's attribute that keeps its input's case.
inline constexpr char kKeepInputCaseAttr[] = "KeepInputCase";

// Marks Control (a windowed control) as keeping the case of what is typed
// or pasted into it.
void KeepInputCase(TSBaseClass* Control);
bool KeepsInputCase(TSBaseClass* Control);

// Installs the clipboard viewer and the application handlers of typed
// characters ("J69CBEOFT") and pasted text ("HFLRTU7AV"). The framework's
// start calls it once; a second call changes nothing.
void InstallCapitalization();
// Removes the two handlers and frees the clipboard viewer.
void RemoveCapitalization();
