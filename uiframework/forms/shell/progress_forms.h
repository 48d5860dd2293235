// The progress windows: the dialog that answers the application's request
// for a progress window (kEvCreateProgress), the small window that sits at
// the main form's status line, and the search for the progress dialog that
// is showing. Each window is bound to its progress by a tVCLProgressHandler
// (progress_handler.h) and lives exactly as long as the progress.
#pragma once

#include "lib/progress/progress.h"
#include "platform/widgets/forms.h"

class TControl;
class TProgressBar;

inline constexpr char kFormProgressLayout[] = "{89ECF232-CD81-4594-A871-7E163B16FF77}";
inline constexpr char kFormProgressToStatusBarLayout[] = "{C4AC42A5-E282-48F4-9FC0-02A0819C5EDB}";

// The progress dialog, centred on the main form. Derived windows (the
// export packager's) keep its three controls.
// The controls both windows bind to their progress, found by name.
struct TProgressWindowParts {
  TProgressBar* ProgressBar = nullptr;
  TControl* Button_Cancel = nullptr;
  TControl* StaticText = nullptr;
  // The progress the window shows (not owned: the progress owns the window).
  tProgress* Progress = nullptr;
};

class TFormProgress : public TForm, public TProgressWindowParts {
  KALO_CLASS(TFormProgress, TForm)
 public:
  // Loads the stored layout; a damaged layout raises its error.
  explicit TFormProgress(TComponent* AOwner = nullptr);
};

// The border-less window at the status line: text above, bar below, a
// square cancel button at the right. It places itself when it is shown
// (PlaceAtStatusLine).
class TFormProgressToStatusBar : public TForm, public TProgressWindowParts {
  KALO_CLASS(TFormProgressToStatusBar, TForm)
 public:
  explicit TFormProgressToStatusBar(TComponent* AOwner = nullptr);

  // Over the main form's "PanelBottom" (its height, right-aligned left of
  // the panel's end, past "MessageServiceStatusBar" when there is one),
  // kept inside the screen's work area; without that panel at the
  // bottom-right corner of the main form's inside. Nothing without a main
  // form.
  void PlaceAtStatusLine();

 private:
  void hnd_Show(TComEvent& event);
};

// The answer to kEvCreateProgress: a new progress (the caller owns it) and
// a TFormProgress that it owns through its handler. A failure frees both
// and passes on.
void hnd_CreateProgressWindow(void* Data, TComEvent& event);
// The same wiring with a status-line window; Progress receives the new
// progress (the caller owns it), the window is returned.
TFormProgressToStatusBar* CreateProgressFormToStatusBar(const tStandardProgressParams& Params,
                                                        Owned<tProgress>& Progress);
// The progress dialog that shows: the screen's active form when it is one,
// else the first visible one, else the last one found; nil when none.
// Progress receives that form's progress.
TFormProgress* FindMeridProgressForm(tProgress*& Progress);

// True installs hnd_CreateProgressWindow on the application list; false
// removes it.
void InstallProgressWindows(bool Install);
