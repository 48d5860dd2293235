// Hint messages: small yellow windows next to the control concerned that
// never take the focus, stay fully visible for a while, fade out and
// vanish, unless the mouse pointer rests on them. One hint per control: a
// new one replaces the old. A hint without a control is centred in the
// screen's work area.
//
// Times are os::TickCount milliseconds, read at every idle pass of the
// application's idle manager: with the default 3000 ms a hint is fully
// visible for 2000 ms, fades during the last 1000 ms and is gone after
// 3000 ms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/widgets/forms.h"

class TIdleClient;
class TLabel;
class TPanel;

// Which handler shows a hint for this control (sent on the control; data:
// THintMessageHandler**, nil at the start). The handler sets it.
inline constexpr std::string_view kEvFindHintHandler = "6XVO2V4JS";
// Every hint of a control of this form goes (sent on the form; no data).
inline constexpr std::string_view kEvHideHintMessages = "D4OGKHTL8";
// The area of a control that a hint points at (application list; data:
// TEvent_HintArea, Rect preset to the control's client rectangle).
inline constexpr std::string_view kEvHintArea = "J5QVKYEP5";
struct TEvent_HintArea {
  TControl* Control;
  TRect Rect;  // in the control's client coordinates
};

// The hint window's layout in the framework's visual library.
inline constexpr char kHintFormLayout[] = "{9E260C77-B1AD-46D1-AE3F-247D629AA907}";
inline constexpr int64_t kDefaultHintShowTime = 3000;
inline constexpr int64_t kDefaultHintFadeTime = 1000;
inline constexpr int32_t kMinHintWrapWidth = 200;
inline constexpr uint8_t kShadowAlpha = 70;

class THintForm : public TForm {
  KALO_CLASS(THintForm, TForm)
 public:
  explicit THintForm(TComponent* AOwner = nullptr);
  ~THintForm() override;

  std::string HintMessage() const;
  void SetHintMessage(const std::string& Value);
  // A shadow window below and to the right of the hint.
  bool UseShadow() const { return shadow_ != nullptr; }
  void SetUseShadow(bool Value);
  // Wrapped, the panel and the label fill the hint; otherwise the hint
  // takes the label's size when shown.
  bool UseWordWrap() const;
  void SetUseWordWrap(bool Value);
  int64_t ShowTime() const { return showTime_; }
  void SetShowTime(int64_t Value) { showTime_ = Value; }
  int64_t FadeTime() const { return fadeTime_; }
  TForm* Shadow() const { return shadow_; }
  TLabel* Label() const { return label_; }

  // Shows the hint (and its shadow) without activating it; the fading
  // starts now.
  void ShowHint();
  // 255 fully visible .. 0.
  uint8_t Opacity() const { return opacity_; }
  // One idle pass: the pointer inside restarts the time; past ShowTime −
  // FadeTime the hint fades, past ShowTime it is hidden and freed.
  void IdleStep();

 private:
  // Faded 0 (fully visible) .. 1 (gone), for the hint and its shadow.
  void SetOpacity(double Faded);

  TPanel* panel_;
  TLabel* label_;
  TForm* shadow_ = nullptr;  // owned by the hint
  TIdleClient* idle_;        // owned
  int64_t showTime_ = kDefaultHintShowTime;
  int64_t fadeTime_ = kDefaultHintFadeTime;
  uint64_t startTime_ = 0;
  uint8_t opacity_ = 255;
};

// The hint of one control (or of none: then the active form, else the main
// form, stands in for its lifetime). Freed with that control, with the hint
// form, and when the control's form receives kEvHideHintMessages.
class THintMessageHandler : public TSBaseClass {
  KALO_CLASS(THintMessageHandler, TSBaseClass)
 public:
  // Replaces any hint of Control, measures, places and shows the text.
  THintMessageHandler(TWinControl* Control, const std::string& Text, int64_t Time);
  THintForm* HintForm() const { return form_; }
  TControl* Control() const { return control_; }
  // The handler of Control's hint, nil when none is shown.
  static THintMessageHandler* Find(TControl* Control);

 protected:
  ~THintMessageHandler() override;

 private:
  void hnd_Find(TComEvent& Event);
  void hnd_Gone(TComEvent& Event);

  TWinControl* control_;
  TComponent* keeper_;  // what the handler dies with
  TCustomForm* parentForm_ = nullptr;
  THintForm* form_;
};

// A hint without a control, centred in the work area; Time 0 is 3000 ms.
void ShowHintWindow(const std::string& Text, int64_t Time = 0);
// A hint at Control: a control that is not windowed stands for its parent;
// nothing is shown when that is nil, cannot take the focus or is being
// destroyed. Time 0 is 3000 ms.
void ShowHintWindow(TControl* Control, const std::string& Text, int64_t Time = 0);
// Brings Control into view and focuses it when SelectFirst, shows the hint
// with the default time, then ends the current operation silently (EAbort),
// also when no hint could be shown.
[[noreturn]] void AbortWithHint(TControl* Control, const std::string& Text, bool SelectFirst);
// Sends kEvHideHintMessages to Form.
void HideHintMessages(TCustomForm* Form);
// Shows the hint at the first idle pass of Form's idle manager; dropped when
// Form is freed first.
void ShowHintWhenFormVisible(TCustomForm* Form, TControl* Control, const std::string& Text,
                             int64_t Time = 0);
