/*
 * Swaps the table browser made by the base form for one found inside a frame loaded from a
 * resource, then fits the form to that frame. The whole exchange happens in the constructor, and
 * its order keeps the old browser alive until the form has the new one.
 */
#include "guestdomain/forms/table_browser_form_list.h"

#include <QWidget>

#include "descriptions/components/component_utils.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/real_size.h"

TTableBrowserForm_List::TTableBrowserForm_List(TComponent* Owner,
                                               const std::string& FrameResourceName,
                                               const std::string& BrowserName)
    : TTableBrowserForm(Owner) {
  // The browser the base made is replaced by the frame's.
  Owned<TTableBrowser> own(Browser());
  own->SetParent(nullptr);
  auto* frame = As<TWinControl>(LoadComponent(nullptr, FrameResourceName));
  Contract(frame != nullptr, "Ресурс " + FrameResourceName + " не является окном.");
  // The size is taken before the alignment below stretches the frame to the form, because the
  // form's client area is set from it later.
  const int32_t width = frame->Width(), height = frame->Height();
  InsertComponent(frame);
  frame->SetParent(this);
  frame->SetAlign(alClient);
  auto* browser = As<TTableBrowser>(FindComponentByName(frame, BrowserName, true));
  Contract(browser != nullptr, BrowserName + " не является списком таблицы.");
  browser->Grid()->SetVisible(true);
  // The form is not shown yet: the grid takes the focus when it is.
  browser->Grid()->Widget()->setFocus(Qt::OtherFocusReason);
  SetBrowser(browser);
  // The old browser is freed only now, after SetBrowser has replaced it, so the form does not
  // point to a freed object in between.
  own.reset();
  SetClientWidth(width);
  SetClientHeight(height);
  // The flag is raised for this one ResizeForm call and lowered again, so later resizing is not
  // bound to the content.
  SetResizeFlags(GetResizeFlags() | kResizeToContent);
  ResizeForm(this);
  SetResizeFlags(GetResizeFlags() & ~kResizeToContent);
  SetPosition(poMainFormCenter);
}
