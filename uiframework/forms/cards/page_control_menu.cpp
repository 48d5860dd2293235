#include "uiframework/forms/cards/page_control_menu.h"

#include <QCursor>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "uiframework/forms/forms_module.h"

TPageControlMenu::TPageControlMenu(TCustomForm* Form, TPageControl* PageControl)
    : PageControl(PageControl) {
  auto* frame =
      As<TWinControl>(LoadComponentFromResource(nullptr, FormsModule(), kPageControlMenuLayout));
  Form->InsertComponent(frame);
  // Only the frame's action list and menu are wanted: it is never shown.
  frame->SetName("");
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(FindComponentByName(frame, "Action_Previous", true), kEvActionExecute,
                      TComEventHandler::Bind<&TPageControlMenu::hnd_Previous>(this));
  InstallEventHandler(FindComponentByName(frame, "Action_Next", true), kEvActionExecute,
                      TComEventHandler::Bind<&TPageControlMenu::hnd_Next>(this));
  menu_ = As<TPopupMenu>(FindComponentByName(frame, "TBXPopupMenu_PageControl", true));
  PageControl->SetPopupMenu(menu_);
  InstallEventHandler(PageControl, kEvControlMouseUp,
                      TComEventHandler::Bind<&TPageControlMenu::hnd_MouseUp>(this));
}

void TPageControlMenu::SelectNextPage(bool Forward) {
  const int count = PageControl->PageCount();
  if (count == 0) return;
  const int step = Forward ? 1 : count - 1;
  PageControl->SetActivePageIndex((PageControl->ActivePageIndex() + step) % count);
}

void TPageControlMenu::hnd_Previous(TComEvent& event) {
  SelectNextPage(false);
  event.Handled = true;
}

void TPageControlMenu::hnd_Next(TComEvent& event) {
  SelectNextPage(true);
  event.Handled = true;
}

void TPageControlMenu::hnd_MouseUp(TComEvent& event) {
  PassEvent(event);
  if (static_cast<TEvent_Control_Mouse*>(event.Data)->Button != mbRight) return;
  const QPoint at = QCursor::pos();
  menu_->Popup(at.x(), at.y());
}

void InstallPageControlMenu(TCustomForm* Form) {
  auto* pages = As<TPageControl>(TryFindComponentByName(Form, "MainPageControl", true));
  if (pages != nullptr && pages->PageCount() > 1) new TPageControlMenu(Form, pages);
}
