// The list window of a registration's scans (REG_FILE) when its layout comes
// with a frame, as the program's wiring asks for it.
#pragma once

#include "uiframework/forms/browser/table_browser_forms.h"

inline constexpr char kRegFileListFrame[] = "{3566FBA9-8621-46AF-A0D6-6D0270F1EA0E}";
inline constexpr char kRegFileListBrowser[] = "TableBrowser_List";

// Answers "IT42KSM3E" with the list form of the frame (owned by the data's
// Owner, over its connection and table) and marks it handled. A failure
// leaves no form and passes on.
void CreateRegFileListForm(TComEvent& Event);
