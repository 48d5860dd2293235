// The main form's status line and clock. The status line shows the form's
// font size, the logged-in user with his access level and the station; any
// part of the system may show a temporary text in its place over the bus.
// The clock sits at the right end of the main menu's dock.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "core/idle/idle.h"

class TCustomForm;
class TStatusBar;
class TTimer;
class TTBXToolbar;
class TTBXLabelItem;
class TWinControl;

// A status text is set (application list; data: std::string*): the panels
// stop refreshing and the bar shows the text alone. Handled.
inline constexpr std::string_view kEvStatusTextSet = "3Q0NDO4Z";
// The status text is removed (application list; no data): the panels are
// refreshed at once and shown again. Handled.
inline constexpr std::string_view kEvStatusTextRemoved = "GHETK6ER";

inline constexpr char _SWrongComponentClass[] = "Компонент \"%s\" должен быть типа \"%s\".";

class TMainFormStatusBar : public TSBaseClass {
  KALO_CLASS(TMainFormStatusBar, TSBaseClass)
 public:
  // Form's "MainStatusBar" must be a TStatusBar (EError, logged, otherwise).
  // Lives as long as the form's status bar.
  explicit TMainFormStatusBar(TCustomForm* Form);
  ~TMainFormStatusBar() override;

  // Refreshes the three panels (at most every 500 ms at idle time, and at
  // once when a status text goes).
  void UpdatePanels();
  TIdleClient* IdleClient() const { return idle_; }

 private:
  void hnd_TextSet(TComEvent& Event);
  void hnd_TextRemoved(TComEvent& Event);
  void hnd_BarGone(TComEvent& Event);
  TCustomForm* form_;
  TStatusBar* bar_;
  TIdleClient* idle_;  // owned
};

// The clock: a label on its own toolbar in the form's "MainMenuDock", set to
// the current time whenever the text changes (checked every 100 ms).
class TSClock : public TSBaseClass {
  KALO_CLASS(TSClock, TSBaseClass)
 public:
  // Form's "MainMenuDock" must be a windowed control (EError otherwise).
  explicit TSClock(TCustomForm* Form);
  ~TSClock() override;
  TTBXLabelItem* Label() const { return label_; }
  TTimer* Timer() const { return timer_; }
  // The text of the current time.
  static std::string CurrentTimeText();

 private:
  void Tick(TObject* Sender);
  TTBXToolbar* bar_;
  TTBXLabelItem* label_;
  TTimer* timer_;
};

// Creates the status line content and the clock; both are freed with the
// form.
void InstallDefaultStatusLineContentAndClock(TCustomForm* Form);
