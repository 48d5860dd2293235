// Capitalization of input: while the application asks for upper-case input
// (GetUppercaseFlag), every character typed into a windowed control and
// every text pasted into one becomes upper case (1251).
#pragma once

// Installs the clipboard viewer and the application handlers of typed
// characters ("J69CBEOFT") and pasted text ("HFLRTU7AV"). The framework's
// start calls it once; a second call changes nothing.
void InstallCapitalization();
// Removes the two handlers and frees the clipboard viewer.
void RemoveCapitalization();
