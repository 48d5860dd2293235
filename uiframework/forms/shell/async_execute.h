// The window of a database request that runs in the background: the data
// layer shows it while the request runs and hides it when the request ends.
// It reuses the progress dialog that is showing, or else puts a small
// running bar at the main form's status line, but only once the request has
// run for kAsyncShowDelayMs, so that quick requests never flash a window.
// The cancel button aborts the request when the request can be aborted.
#pragma once

#include <QTimer>
#include <string>

#include "core/bus/sbase_class.h"
#include "lib/progress/progress.h"

class TCustomForm;

// A request running in the background, as the data layer hands it over.
class IAsyncOperation {
 public:
  virtual ~IAsyncOperation() = default;
  virtual bool CanAbort() = 0;
  virtual void AbortExecution() = 0;
};

inline constexpr uint32_t kAsyncShowDelayMs = 2000;
inline constexpr int kAsyncUpdateMs = 100;
inline constexpr char _SAsyncRequestText[] = "Выполнение запроса к БД...";

class TMeridAsyncExecuteImpl : public TSBaseClass {
  KALO_CLASS(TMeridAsyncExecuteImpl, TSBaseClass)
 public:
  TMeridAsyncExecuteImpl();
  ~TMeridAsyncExecuteImpl() override;
  TMeridAsyncExecuteImpl(const TMeridAsyncExecuteImpl&) = delete;
  TMeridAsyncExecuteImpl& operator=(const TMeridAsyncExecuteImpl&) = delete;

  // Forgets an earlier operation, then attaches a window to Operation (not
  // owned; it must outlive the matching Hide).
  void Show(IAsyncOperation* Operation);
  // Stops the updates and frees a window of its own.
  void Hide();
  // One update of the progress (the timer's step): lets the delayed window
  // appear and aborts the operation when the user cancelled.
  void Tick();

  // The attached window's answers; false and empty without one.
  bool IsFormActive() const;
  bool IsFormMouseMessage(QObject* Receiver) const;
  std::string Prompt() const;
  void SetPrompt(const std::string& Text);
  // The window attached now, nil when none.
  TCustomForm* Window() const { return window_; }

 private:
  IAsyncOperation* operation_ = nullptr;
  tProgress* progress_ = nullptr;  // the found dialog's or own_
  Owned<tProgress> own_;
  TCustomForm* window_ = nullptr;
  QTimer timer_;
};
