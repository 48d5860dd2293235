// Font scaling of forms: a whole form (fonts, control places and sizes) is
// shown in a larger or smaller font. A form resizer attached to a form
// offers the commands of the form's actions button, Ctrl+numeric plus and
// minus and Ctrl+wheel; a burst of steps is applied once, 300 ms after the
// last one. The application-wide resizer (app_resizer.h) keeps one font
// size for all top-level forms. UI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/widgets/forms.h"

class QObject;
class TTimer;
class TSActionsButton;

// Asks a form for its resizer (sent on the form; data: TResizeAbstract**,
// nil on sending; the resizer writes itself).
inline constexpr std::string_view kEvGetFormResizer = "66P2EZQIG";

inline constexpr char _SMaxFontSize[] = "Максимальный шрифт";
inline constexpr char _SMinFontSize[] = "Минимальный шрифт";
inline constexpr char _SIncFontSize[] = "Увеличить шрифт";
inline constexpr char _SDecFontSize[] = "Уменьшить шрифт";
inline constexpr char _SRestoreFontSize[] = "Восстановить исходные";

class TResizeAbstract;

// The font size at which the form would be as wide as the work area; a
// form of width 0 or font size 0 is not scaled by it (its current font
// size comes back). Without a form: the minimum scaled by work area / 750.
int32_t GetMaxFormFontSize(TCustomForm* Form);
int32_t GetMaxFormFontSize(TResizeAbstract* Resizer);
// The configured "РазмШрифта" when there is one, else GetMinFormFontSize.
int32_t GetDefaultFormFontSize();

// Scales the control's tree from font size D to M: fonts, places and sizes,
// never taking a font of the tree below GetMinFormFontSize (the factor is
// lowered instead). Nothing when M equals D or either is 0 or less. With
// Lock a visible control is hidden with its updates off while it is scaled,
// and shown again with its focus (also on failure).
void ScaleForm(TControl* Control, int32_t M, int32_t D, bool Lock);

// Through kEvGetFormResizer; GetFormResizer breaks a contract check when
// the form has none.
bool TryGetFormResizer(TCustomForm* Form, TResizeAbstract*& Resizer);
TResizeAbstract* GetFormResizer(TCustomForm* Form);
// Passed to the form's TResizeForm; nothing for another resizer or none.
void AllowScaling(TCustomForm* Form, bool Allow);
void AllowResizingState(TCustomForm* Form, bool Allow);

// A resizer of a form: the menu, the keys and the step timer. Dies with
// its form.
class TResizeAbstract : public TSBaseClass {
  KALO_CLASS(TResizeAbstract, TSBaseClass)
 public:
  explicit TResizeAbstract(TCustomForm* Form);
  ~TResizeAbstract() override;

  TCustomForm* Form() const { return form_; }
  int32_t PendingStep() const { return step_; }
  TTimer* StepTimer() const { return timer_; }

  virtual int32_t GetCurrentFontSize() = 0;
  virtual void SetCurrentFontSize(int32_t Size) = 0;
  // The form resized to its content (when allowed) and centred.
  virtual void SetSizeAndPos() = 0;
  // Applies the pending step (the step timer's tick).
  virtual void onTimer(TObject* Sender) = 0;

  // Adds Step to the pending step and restarts the timer.
  void SetTimer(int32_t Step);
  // At least the minimal form font size, at most GetMaxFormFontSize.
  int32_t CheckRangeScale(int32_t Size);

 protected:
  // The menu items; nothing without a button.
  virtual void SetMenu(TSActionsButton* Button);
  // Called by the constructor of the final class: the actions button and
  // its menu (virtual calls do not reach it from the base's constructor).
  void AttachMenu();
  void SetPendingStep(int32_t Step) { step_ = Step; }
  // The timer stopped and the pending step dropped.
  void ClearStep();

 private:
  void hnd_KeyDown(TComEvent& event);
  void hnd_GetFormResizer(TComEvent& event);
  void onUpdateMenu(TObject* Sender);
  void onMaxFontSize(TObject* Sender);
  void onMinFontSize(TObject* Sender);
  void onIncFontSize(TObject* Sender);
  void onDecFontSize(TObject* Sender);

  TCustomForm* form_;
  int32_t step_ = 0;
  TTimer* timer_;  // owned
};

// The resizer of one form.
class TResizeForm : public TResizeAbstract {
  KALO_CLASS(TResizeForm, TResizeAbstract)
 public:
  // Attaches to the form; a form wider than the work area is scaled down
  // at once and made as wide as the work area. Then SetSizeAndPos.
  explicit TResizeForm(TCustomForm* Form);
  ~TResizeForm() override;

  int32_t GetCurrentFontSize() override;
  void SetCurrentFontSize(int32_t Size) override;
  void SetSizeAndPos() override;
  void onTimer(TObject* Sender) override;

  // Nested switches: false forbids, true allows again (never below 0).
  void SetAllowResizeForm(bool Allow);
  bool GetAllowResizeForm() const { return forbidResize_ == 0; }
  void SetAllowScaling(bool Allow);
  bool GetAllowScaling() const { return forbidScaling_ == 0; }

  // Scaling from D to M (nothing while forbidden), then SetSizeAndPos.
  void ResizeAndSetSize(int32_t M, int32_t D);
  // The pending step applied through the minimal size (nothing while
  // scaling is forbidden).
  void DoScaleForm();
  // The work area's width changed: scaled by new / old width.
  void DoScaleScreen();
  // Back to the application's size (or the minimum), window state normal.
  void onRestoreClick(TObject* Sender);
  // Components inserted into the form later take its font size.
  void Reset();

 protected:
  void SetMenu(TSActionsButton* Button) override;

 private:
  void SetResizingState(bool State);
  void hnd_ControlWnd(TComEvent& event);
  void hnd_InsertingComponent(TComEvent& event);
  void ScreenChanged();

  int32_t forbidResize_ = 0;
  int32_t forbidScaling_ = 0;
  TFormBorderStyle borderStyle_;
  int32_t workAreaWidth_;
  int32_t scrollMargin_;
  bool resetInstalled_ = false;
  // Carries the connection to the screen's work-area changes (owned).
  QObject* screenWatch_ = nullptr;
};
