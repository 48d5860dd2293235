/*
 * Puts a content frame into a bar on the main form and sees to the removal of both.
 * ShowNotificationContent builds the bar, hands it the content and sizes it to fit. Closing by the
 * button or by the content goes through CloseDeferred, which switches on an idle client whose
 * callback frees the bar; a logout frees it directly. The content goes with its bar, so neither
 * may be used afterwards.
 */
#include "app/notices/notification_bar.h"

#include "app/workspace/app_module.h"
#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/authorization.h"

// The frame starts without an owner; until ShowNotificationContent takes it over, its creator is
// responsible for freeing it.
TNotificationContent::TNotificationContent(TCustomConnection* ConnectionObject,
                                           const std::string& LayoutId)
    : TFrame(nullptr), Connection(ConnectionObject) {
  LoadComponentFromResource(this, KaloAppModule(), LayoutId);
}

TControl* TNotificationContent::PartByName(const char* Name) const {
  return static_cast<TControl*>(
      FindComponentByName(const_cast<TNotificationContent*>(this), Name, false));
}

void TNotificationContent::CloseBar() {
  if (Bar != nullptr) Bar->CloseDeferred();
}

void TNotificationContent::ShowLinkOrCallToAdm(const char* Link, bool LinkVisible) {
  Part<TControl>(Link)->SetVisible(LinkVisible);
  Part<TControl>("LabelCallToAdm")->SetVisible(!LinkVisible);
}

TNotificationBar::TNotificationBar(TComponent* AOwner)
    : TFrame(AOwner),
      idleClient_(new TIdleClient(GetIdleManager(nullptr),
                                  TIdleMethod::Bind<&TNotificationBar::FreeBar>(this))) {
  // The client stays disabled until CloseDeferred, since an enabled one would have FreeBar remove
  // the new bar at an idle moment.
  idleClient_->Enabled = false;
  LoadComponentFromResource(this, KaloAppModule(), kNotificationBarLayout);
  // Several bars stand on the main form at once; names are unique per owner.
  SetName("");
  ButtonClose()->SetOnClick(TNotifyEvent::Bind<&TNotificationBar::ButtonCloseClick>(this));
  InstallAppEventHandler(kEvUserLoggedOut,
                         TComEventHandler::Bind<&TNotificationBar::hnd_UserLoggedOut>(this));
}

TNotificationBar::~TNotificationBar() {
  RemoveAppEventHandler(kEvUserLoggedOut,
                        TComEventHandler::Bind<&TNotificationBar::hnd_UserLoggedOut>(this));
  FreeObject(idleClient_);
}

TPanel* TNotificationBar::PanelContent() const {
  return static_cast<TPanel*>(
      FindComponentByName(const_cast<TNotificationBar*>(this), "PanelContent", false));
}

TControl* TNotificationBar::ButtonClose() const {
  return static_cast<TControl*>(
      FindComponentByName(const_cast<TNotificationBar*>(this), "ButtonClose", false));
}

// This only sets a flag, so a second call before the idle moment changes nothing.
void TNotificationBar::CloseDeferred() { idleClient_->Enabled = true; }

void TNotificationBar::FreeBar() { FreeObject(this); }

void TNotificationBar::ButtonCloseClick(TObject*) { CloseDeferred(); }

void TNotificationBar::hnd_UserLoggedOut(TComEvent& Event) {
  // The event is passed on first, because no member of the bar may be touched after FreeObject.
  PassEvent(Event);
  FreeObject(this);
}

TNotificationBar* ShowNotificationContent(TNotificationContent* Content) {
  TCustomForm* main = Application()->MainForm();
  TNotificationBar* bar = nullptr;
  // Until the bar exists the content has no owner, so a failure to construct the bar must free the
  // content here.
  try {
    bar = new TNotificationBar(main);
  } catch (...) {
    FreeObject(Content);
    throw;
  }
  try {
    // Once this has run, the bar owns the content, and the handler below frees both by freeing the
    // bar.
    bar->InsertComponent(Content);
    bar->SetColor(Content->Color());
    TPanel* place = bar->PanelContent();
    // The bar grows by what the content needs beyond the present client area: a bar of 40 with 30
    // inside and a content of 50 becomes 60.
    bar->SetHeight(bar->Height() + Content->Height() - place->ClientHeight());
    Content->Bar = bar;
    Content->SetParent(place);
    Content->SetAlign(alClient);
    bar->SetParent(
        static_cast<TWinControl*>(FindComponentByName(main, kNotificationBarsPanel, false)));
    bar->SetAlign(alTop);
  } catch (...) {
    FreeObject(bar);
    throw;
  }
  return bar;
}
