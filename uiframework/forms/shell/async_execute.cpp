// A request that can be aborted is polled for the cancel button on every
// timer step; one that cannot shows no cancel button at all.
#include "uiframework/forms/shell/async_execute.h"

#include "platform/widgets/forms.h"
#include "uiframework/forms/shell/progress_forms.h"

TMeridAsyncExecuteImpl::TMeridAsyncExecuteImpl() {
  timer_.setInterval(kAsyncUpdateMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

TMeridAsyncExecuteImpl::~TMeridAsyncExecuteImpl() { Hide(); }

void TMeridAsyncExecuteImpl::Show(IAsyncOperation* Operation) {
  Hide();
  operation_ = Operation;
  tProgress* found = nullptr;
  window_ = FindMeridProgressForm(found);
  progress_ = found;
  if (progress_ == nullptr) {
    tStandardProgressParams params;
    StandardProgressParams(params);
    params.Marquee = true;
    window_ = CreateProgressFormToStatusBar(params, own_);
    progress_ = own_.get();
    TProgressDelayHelper::CreateNew(progress_, kAsyncShowDelayMs);
  }
  progress_->SetSwitch(2, Operation != nullptr && Operation->CanAbort());
  progress_->SetAskBeforeCancel(false);
  progress_->UpdateText(_SAsyncRequestText);
  timer_.start();
}

void TMeridAsyncExecuteImpl::Hide() {
  timer_.stop();
  operation_ = nullptr;
  progress_ = nullptr;
  window_ = nullptr;
  own_.reset();
}

void TMeridAsyncExecuteImpl::Tick() {
  if (progress_ == nullptr) return;
  const bool goOn = progress_->DoUpdate(false);
  if (!goOn && operation_ != nullptr && operation_->CanAbort()) operation_->AbortExecution();
}

bool TMeridAsyncExecuteImpl::IsFormActive() const {
  return window_ != nullptr && Screen()->ActiveForm() == window_;
}

bool TMeridAsyncExecuteImpl::IsFormMouseMessage(QObject* Receiver) const {
  if (window_ == nullptr) return false;
  for (QObject* o = Receiver; o != nullptr; o = o->parent())
    if (o == window_->Widget()) return true;
  return false;
}

std::string TMeridAsyncExecuteImpl::Prompt() const {
  return progress_ != nullptr ? progress_->Text() : std::string();
}

void TMeridAsyncExecuteImpl::SetPrompt(const std::string& Text) {
  if (progress_ != nullptr) progress_->UpdateText(Text);
}
