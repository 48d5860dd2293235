// Binds a window-less progress object (lib/progress/progress.h) to a form
// with a bar, a text and a cancel control: the progress's events move the
// bar, set the text, show and hide the form and report the cancel button,
// and while the form lives every other window of the application is
// disabled, so the user can only watch and cancel. The handler lives as long
// as its progress and takes its form along when it goes.
//
// Threads: UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"

class TControl;
class TCustomForm;
class TProgressBar;
class tProgress;
struct tStandardProgressParams;

// The text shown for a progress text of blanks.
inline constexpr char _SProgressDefaultText[] = "Обработка...";

class tVCLProgressHandler : public TSBaseClass {
  KALO_CLASS(tVCLProgressHandler, TSBaseClass)
 public:
  // Binds Progress (not owned; the handler dies with it; nil: none yet) to
  // Form (freed with the handler). Bar, Text and Cancel are controls of the form; Text shows
  // its caption. Shows the cancel control as Params say, disables every
  // other window and counts one long-running operation.
  tVCLProgressHandler(tProgress* Progress, const tStandardProgressParams& Params, TCustomForm* Form,
                      TProgressBar* Bar, TControl* Text, TControl* Cancel);
  // Enables the windows it disabled, activates the window that was active,
  // ends the long-running operation and frees the form.
  ~tVCLProgressHandler() override;
  tVCLProgressHandler(const tVCLProgressHandler&) = delete;
  tVCLProgressHandler& operator=(const tVCLProgressHandler&) = delete;

  TCustomForm* Form() const { return form_; }
  tProgress* Progress() const { return progress_; }
  // The close box and the cancel button count as a press while the cancel
  // control is visible; the next update reports it and clears it.
  bool CancelPressed() const { return cancelPressed_; }

  // The handlers of the progress's events; derived classes replace them.
  virtual void hnd_ProgressAllowCancel(TComEvent& event);
  virtual void hnd_ProgressConfirmCancel(TComEvent& event);
  virtual void hnd_ProgressShowRatio(TComEvent& event);
  virtual void hnd_ProgressUpdate(TComEvent& event);
  virtual void hnd_ProgressSetRatio(TComEvent& event);
  virtual void hnd_ProgressSetText(TComEvent& event);
  virtual void hnd_ProgressVisible(TComEvent& event);
  virtual void InstallEventHandlers();

 protected:
  // Installs (true) or removes (false) the seven handlers of the progress's
  // events on the progress followed now.
  void SetupProgressHandlers(bool install);
  // Installs or removes the handler by which the progress's freeing takes
  // the handler (and its form) along.
  void WatchProgressFree(bool install);
  void PressCancel();
  // Disables the other windows once; Unlock gives them back.
  void Lock();
  void Unlock();

 private:
  void hnd_FormShow(TComEvent& event);
  void hnd_FormClose(TComEvent& event);
  void hnd_CancelClick(TComEvent& event);
  void hnd_FormFree(TComEvent& event);
  void hnd_ProgressFree(TComEvent& event);

 protected:
  tProgress* progress_;

 private:
  TCustomForm* form_;
  TProgressBar* bar_;
  TControl* text_;
  TControl* cancel_;
  TCustomForm* savedActive_ = nullptr;
  QPointer<QWidget> savedFocus_;  // clears itself when the widget goes
  std::vector<TCustomForm*> disabled_;
  bool locked_ = false;
  bool cancelPressed_ = false;
};
