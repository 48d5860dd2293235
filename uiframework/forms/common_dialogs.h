// Small shared dialogs: the line number to go to, and the password prompt.
// Each is built from its stored layout in this library (FormsModule).
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/datasets/object_xml.h"

// The layouts' resources.
inline constexpr char kLineNumberDialog[] = "{64EC69C5-7AA3-4760-BEBC-EE378C310CFC}";
inline constexpr char kPasswordFrame[] = "{A7E07724-9969-4038-AF76-7EC4C656FCDB}";

// The classes the two layouts may create.
const TObjectXMLClasses& CommonDialogClasses();

// Asks for a line number: the box starts with "1" and takes digits only.
// OK gives the number (1 when the text is none); Cancel raises the silent
// EAbort. The dialog is freed in any case.
int64_t EnterLineNumber();

// Asks for the password in a simple dialog: StaticText above, LabelCaption
// before the box. A wrong text closed with OK shows LabelCaption + " введен
// неверно" and asks again; the answer is whether the last text typed equals
// Password (Cancel before any typing compares an empty text).
bool InputPassWord(const std::string& Password, const std::string& Caption,
                   const std::string& StaticText, const std::string& LabelCaption);
bool InputPassWord(const std::string& Password, const std::string& Caption,
                   const std::string& LabelCaption);
