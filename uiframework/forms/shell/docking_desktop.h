// The docking desktop: windows docked side by side on a dock site (a Qt main
// window whose dock widgets hold the forms), the tab desktop that puts one
// such site on a tab of the main form's page control, and the container of
// tab desktops.
//
// A desktop saves itself as a TDesktopFactory (desktop_file.h): it asks
// every docked window for a factory of its own ("5MK3YO9Z") and keeps the
// dock layout as Qt's saved state. Loading asks every stored factory to
// make its window again on this dock site ("1SPI9UY07"), scaled from the
// saved site size to the current one, then restores the layout and the
// focus. Window kinds answer both events; see docs/decisions/desktops.md.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string_view>
#include <vector>

#include "platform/widgets/controls.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/shell/desktop_file.h"

class QMainWindow;
class QDockWidget;
class TCustomForm;
class TSPageControl;
class TSTabSheet;

// Make your factory (on a docked window; data: TEvent_CreateWindowFactory):
// the window creates its factory component owned by Parent and reports
// success.
inline constexpr std::string_view kEvCreateWindowFactory = "5MK3YO9Z";
struct TEvent_CreateWindowFactory {
  TComponent* Parent = nullptr;
  bool Result = false;
};
// Create your window (on a stored window factory; data:
// TEvent_CreateDesktopWindow): the factory creates its window with Owner,
// docks it into Parent (DockFormInto) and scales its stored bounds.
inline constexpr std::string_view kEvCreateDesktopWindow = "1SPI9UY07";
struct TEvent_CreateDesktopWindow {
  TComponent* Owner = nullptr;
  TWinControl* Parent = nullptr;
  TCustomConnection* Connection = nullptr;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
};

inline constexpr char _SCantCreateFactory[] =
    "Операция не может быть выполнена, поскольку рабочий стол содержит\r\nне сохраняемые "
    "элементы: \"%s\".";
inline constexpr char _SNothingToSave[] = "Сохранять нечего.";
inline constexpr char _SNewDesktopTitle[] = "(Без имени)";

class ECantCreateFactory : public EError {
  KALO_EXCEPTION(ECantCreateFactory, EError)
 public:
  using EError::EError;
};

// A dock site: forms docked into it share its room in dock widgets. The
// forms stay owned by their owners; a form that is freed leaves the site.
// A docked form answers kEvGetDesktop with the site's desktop.
class TDockSite : public TWinControl {
  KALO_CLASS(TDockSite, TWinControl)
 public:
  TDockSite(TComponent* AOwner = nullptr);
  ~TDockSite() override;
  QMainWindow* Site() const;

  // Docks Form at the bottom (after the docked ones).
  void DockForm(TCustomForm* Form);
  // The docked forms in dock order (hidden ones included).
  const std::vector<TCustomForm*>& DockClients() const { return clients_; }
  // The docked windows can no longer be dragged out, floated or moved.
  void FixArrangement();
  // The docked form whose widget holds the focus, or nil.
  TCustomForm* FocusedClient() const;
  // Qt's layout of the dock widgets, and back (false when it does not fit).
  std::string SaveLayout() const;
  bool RestoreLayout(const std::string& Layout);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // Dying: the form is being freed (only its address may be used).
  void Undock(TCustomForm* Form, bool Dying);
  void hnd_ClientDesktop(TComEvent& Event);
  // Three lists of one length: a form, its dock widget, its widget.
  std::vector<TCustomForm*> clients_;
  std::vector<QDockWidget*> docks_;
  std::vector<QPointer<QWidget>> widgets_;
};

// Gives a docked form the focus: to the control that last had it there, else
// to its first control that takes the focus, else to the form itself. False
// when the form is hidden or disabled.
bool FocusDockedForm(TCustomForm* Form);

// Docks Form into Site when it is a dock site (the factories' way to put
// their window on a desktop); false otherwise.
bool DockFormInto(TCustomForm* Form, TWinControl* Site);

class TDockingDesktop : public TDesktop {
  KALO_CLASS(TDockingDesktop, TDesktop)
 public:
  // Answers kEvGetDesktop on DockSite, which must outlive the desktop.
  explicit TDockingDesktop(TDockSite* DockSite);
  ~TDockingDesktop() override;
  TDockSite* DockSite() const { return site_; }

  TCustomForm* GetCurrentWindow() override;
  int GetWindowCount() override;
  TDesktopWindowDynArray GetWindows() override;
  // A nil stream raises EError "Неверная операция с указателем.".
  void LoadFromStream(TCustomConnection* Connection, TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void LoadFromFileStream(TCustomConnection* Connection, TStream* Stream) override;
  void SaveToFileStream(TStream* Stream) override;
  void Clear() override;
  void SafeClear() override;
  void Add(TWinControl* Window) override;
  void SelectNextWindow() override;
  void SelectPrevWindow() override;

  // A new factory of the windows (the caller's): ECantCreateFactory for a
  // window without one; "Сохранять нечего." and EAbort when there is none.
  TDesktopFactory* GetDesktopFactory();
  // Makes the windows of Factory; then, unless SkipDockInfo, its layout.
  void LoadFromFactory(TCustomConnection* Connection, TDesktopFactory* Factory, bool SkipDockInfo);
  // The stored layout and the focus of the stored focused window.
  void LoadDockInfo(TDesktopFactory* Factory);

 protected:
  // Frees the windows without the guard (the desktop's own end).
  void FreeWindows();

 private:
  void hnd_GetDesktop(TComEvent& Event);
  void SelectWindow(int Step);
  TDockSite* site_;
};

class TMultiTabbedDesktopsContainer;

// A docking desktop on its own tab: the sheet answers kEvGetDesktop and its
// client-aligned dock site holds the windows. Freeing it frees its windows
// and its sheet.
class TTabDesktop : public TDockingDesktop {
  KALO_CLASS(TTabDesktop, TDockingDesktop)
 public:
  explicit TTabDesktop(TSPageControl* PageControl);
  ~TTabDesktop() override;
  TSTabSheet* Sheet() const { return sheet_; }
  void SetTitle(const std::string& Title) override;

 private:
  friend class TMultiTabbedDesktopsContainer;
  TTabDesktop(TSPageControl* PageControl, TSTabSheet* Sheet);
  void hnd_GetDesktop(TComEvent& Event);
  TSTabSheet* sheet_;
  TMultiTabbedDesktopsContainer* container_ = nullptr;
  // The control inside one of the tab's windows that had the focus last;
  // gone with the control.
  QPointer<QWidget> lastFocused_;
};

// The desktops as the tabs of a page control: a tab's close box closes its
// desktop safely, a double click beside the tabs opens a new one. Each tab
// keeps the control of its windows that had the focus last, and gets it back
// when it becomes active again; the focus leaving for a control outside the
// page control makes the active tab forget it.
class TMultiTabbedDesktopsContainer : public TDesktopsContainer {
  KALO_CLASS(TMultiTabbedDesktopsContainer, TDesktopsContainer)
 public:
  // PageControl must outlive the container.
  explicit TMultiTabbedDesktopsContainer(TSPageControl* PageControl);
  ~TMultiTabbedDesktopsContainer() override;

  TDesktop* GetActiveDesktop() override;
  // Desktop must be a TTabDesktop of this container (EInvalidCast otherwise).
  void SetActiveDesktop(TDesktop* Desktop) override;
  int GetDesktopCount() override;
  TDesktop* GetDesktops(int Index) override;
  TDesktop* NewDesktop() override;
  void NextDesktop() override;
  void PrevDesktop() override;

 private:
  friend class TTabDesktop;
  void DesktopGone(TTabDesktop* Desktop);
  void hnd_ClosePage(TComEvent& Event);
  void hnd_DblClick(TComEvent& Event);
  TWinControl* DblClickTarget() const;
  void Step(int Delta);
  void FocusChanged(QWidget* Now);
  void PageChanged(TObject* Sender);
  TSPageControl* pages_;
  std::vector<TTabDesktop*> desktops_;
  TNotifyEvent onChange_;  // the page control's own, run first
  QMetaObject::Connection focusWatch_;
};
