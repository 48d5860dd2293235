// The countdown panel of an automatic shutdown: a light-yellow strip at
// the bottom of the main form that tells the user maintenance is coming and
// how many seconds remain. The DB-bound services drive it while they watch
// the database's maintenance marker.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"

class TFrame;

inline constexpr char kAutoCloseProgressFrame[] = "{0AFC39A9-CCDE-4121-ADA7-B3F2CF0BCEB5}";

// The warning sound of the countdown: the desktop's bell and the warning
// tone (platform/rtl/warning_tone.h) unless replaced.
using TAutoCloseBeepProc = void (*)();
extern TAutoCloseBeepProc AutoCloseBeepProc;

class TAppAutoCloseProgress : public TSBaseClass {
  KALO_CLASS(TAppAutoCloseProgress, TSBaseClass)
 public:
  TAppAutoCloseProgress() = default;
  ~TAppAutoCloseProgress() override;

  // Beeps when the remaining milliseconds are divisible by 5; shows the
  // panel on the main form (loaded once), the position (0 to 100) and
  // "До завершения осталось N сек." with N = RemainingMs / 1000.
  void UpdateProgress(int32_t Position, int64_t RemainingMs);
  // Removes the panel.
  void FreeProgress();
  // The panel while it is shown (freed with the main form too), else nil.
  TFrame* Panel() const { return panel_; }

 private:
  void hnd_PanelFree(TComEvent& event);
  void SetPanel(TFrame* Panel);

  TFrame* panel_ = nullptr;
};
