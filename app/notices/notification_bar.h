// The notification bars above the desktops: one coloured bar per pending
// matter, each with a content frame (a short text and its links) and a
// close button. A bar is always freed at an idle moment, never inside the
// click that closes it, so a content may close its own bar from its link's
// handler. Several bars stack at the top of the main form's work space.
// UI thread only.
#pragma once

#include <string>

#include "platform/widgets/forms.h"

class TCustomConnection;
class TIdleClient;
class TNotificationBar;
class TPanel;

inline constexpr char kNotificationBarLayout[] = "{8B5F6A21-76DE-436F-B7C6-133F7A0DA036}";
// The main form's panel that holds the tool bar and the desktops' tabs.
inline constexpr char kNotificationBarsPanel[] = "Panel_WorkSpace";

// The base of every content. Its colour and height decide its bar's.
class TNotificationContent : public TFrame {
  KALO_CLASS(TNotificationContent, TFrame)
 public:
  // Loads the layout LayoutId of the program's module into the frame.
  TNotificationContent(TCustomConnection* Connection, const std::string& LayoutId);

  // The bar that shows the content; nil until ShowNotificationContent.
  TNotificationBar* Bar = nullptr;
  TCustomConnection* Connection = nullptr;  // not owned

  // The component of the layout named Name; EComponentError when missing.
  template <class T>
  T* Part(const char* Name) const {
    return static_cast<T*>(PartByName(Name));
  }
  // Closes the bar deferred; nothing while the content is not shown.
  void CloseBar();

 protected:
  // A link label visible exactly when Link is, and the label "LabelCallToAdm"
  // the other way round.
  void ShowLinkOrCallToAdm(const char* Link, bool LinkVisible);

 private:
  TControl* PartByName(const char* Name) const;
};

class TNotificationBar : public TFrame {
  KALO_CLASS(TNotificationBar, TFrame)
 public:
  explicit TNotificationBar(TComponent* AOwner);
  ~TNotificationBar() override;

  TPanel* PanelContent() const;
  TControl* ButtonClose() const;
  // Frees the bar (and its content) at the next idle moment.
  void CloseDeferred();

 private:
  void FreeBar();
  void ButtonCloseClick(TObject* Sender);
  void hnd_UserLoggedOut(TComEvent& Event);
  TIdleClient* idleClient_;
};

// Shows Content in a new bar at the top of the main form's work space (see
// kNotificationBarsPanel); the bar owns the content from then on, and the
// main form owns the bar. When anything fails the bar and the content are
// freed and the failure passes on.
TNotificationBar* ShowNotificationContent(TNotificationContent* Content);
