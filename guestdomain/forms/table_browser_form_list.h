// A list window built around a stored frame that holds a table browser
// (lists of the guest domain laid out with more than the browser).
#pragma once

#include <string>

#include "uiframework/forms/browser/table_browser_form.h"

class TTableBrowserForm_List : public TTableBrowserForm {
  KALO_CLASS(TTableBrowserForm_List, TTableBrowserForm)
 public:
  // Puts the frame stored as FrameResourceName on the form and makes its
  // browser named BrowserName the form's: the grid visible and focused, the
  // form as large as its content once, centred on the main form. A missing
  // frame or browser raises the loader's exception.
  TTableBrowserForm_List(TComponent* Owner, const std::string& FrameResourceName,
                         const std::string& BrowserName);
};
