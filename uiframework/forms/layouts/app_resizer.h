// The application-wide font size: one current size for every top-level
// form. A form is scaled to it when it is shown the first time, all open
// forms follow a change, and the starting size comes from the configuration
// item "РазмШрифта". Attached to the main form. UI thread only.
#pragma once

#include <vector>

#include "uiframework/forms/layouts/form_resizer.h"

inline constexpr char kFontSizeConfigItem[] = "РазмШрифта";

class TResizeApplication : public TResizeAbstract {
  KALO_CLASS(TResizeApplication, TResizeAbstract)
 public:
  explicit TResizeApplication(TCustomForm* MainForm);
  ~TResizeApplication() override;

  int32_t GetCurrentFontSize() override { return current_; }
  // Within range (the maximum without a form); a change scales every form.
  void SetCurrentFontSize(int32_t Size) override;
  // The main form resized to its content (when its flags allow) and
  // centred.
  void SetSizeAndPos() override;
  void onTimer(TObject* Sender) override;

  // Every top-level form (the main one, and those not standing on it)
  // scaled from D to M, then SetSizeAndPos.
  void ResizeAndSetSize(int32_t M, int32_t D, bool Lock);
  // A form's first showing scales it to the current size; a form that may
  // be resized to its content is then fitted and centred.
  void DoShow(TCustomForm* Form);

 private:
  void hnd_CreateForm(TComEvent& event);
  void hnd_MainForm_Show(TComEvent& event);
  void hnd_Show(TComEvent& event);
  void hnd_FormFree(TComEvent& event);
  void hnd_ConfigDefine(TComEvent& event);
  void hnd_ConfigDefaults(TComEvent& event);
  void hnd_ConfigUpdated(TComEvent& event);
  bool WasShown(TCustomForm* Form) const;

  int32_t defaultSize_ = 0;
  int32_t current_;
  std::vector<TCustomForm*> shown_;
};
