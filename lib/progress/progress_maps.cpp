// tFixProgressBar and tFixStatusText: sub-task views of one progress.
#include "lib/progress/progress_maps.h"

#include <exception>
#include <utility>

#include "core/bus/bus.h"
#include "lib/progress/progress_events.h"

namespace {

// Frees a view whose set-up failed and passes the exception on.
template <class View, class SetUp>
View* CreateView(View* view, SetUp setUp) {
  try {
    setUp(view);
  } catch (...) {
    FreeObject(view);
    throw;
  }
  return view;
}

}  // namespace

tFixProgressBar::tFixProgressBar(tProgress* progress)
    : progress_(progress), savedMin_(progress->Min()), savedMax_(progress->Max()) {
  InstallEventHandler(progress, kEvBeforeFree,
                      TComEventHandler::Bind<&tFixProgressBar::hnd_ProgressFree>(this));
  InstallEventHandler(progress, kEvProgressRatio,
                      TComEventHandler::Bind<&tFixProgressBar::hnd_Ratio>(this));
  lo_ = progress->GetRatio();
}

tFixProgressBar::~tFixProgressBar() {
  if (progress_ == nullptr) return;
  // The bus has already dropped this object's handlers, so the final ratio
  // below goes out in the progress's own terms.
  float r = progress_->GetRatio();
  progress_->SetMin(savedMin_);
  progress_->SetMax(savedMax_);
  try {
    progress_->UpdateRatio(lo_ + r * (hi_ - lo_));
  } catch (const std::exception&) {
    // A display that fails while the map closes must not stop the caller's
    // clean-up; the next update of the progress shows the state again.
  }
}

void tFixProgressBar::hnd_Ratio(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressRatio*>(event.Data);
  data->Ratio = lo_ + (hi_ - lo_) * data->Ratio;
  PassEvent(event);
}

void tFixProgressBar::hnd_ProgressFree(TComEvent& /*event*/) {
  progress_ = nullptr;
  FreeObject(this);
}

tFixProgressBar* FixProgressBar(tProgress* progress, float lo, float hi) {
  return CreateView(new tFixProgressBar(progress), [&](tFixProgressBar* map) {
    progress->SetMin(0);
    progress->SetMax(100);
    progress->SetCurrent(0);
    map->SetBounds(lo, hi);
    progress->SetRatio(progress->GetRatio());
  });
}

tFixStatusText::tFixStatusText(tProgress* progress, std::string prefix)
    : progress_(progress), prefix_(std::move(prefix)) {
  InstallEventHandler(progress, kEvBeforeFree,
                      TComEventHandler::Bind<&tFixStatusText::hnd_ProgressFree>(this));
  InstallEventHandler(progress, kEvProgressSetText,
                      TComEventHandler::Bind<&tFixStatusText::hnd_Text>(this));
}

tFixStatusText::~tFixStatusText() {
  if (progress_ == nullptr) return;
  try {
    progress_->UpdateText(std::string());
  } catch (const std::exception&) {
    // As in ~tFixProgressBar: clean-up goes on.
  }
}

void tFixStatusText::hnd_Text(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressSetText*>(event.Data);
  data->Text = prefix_ + data->Text;
  PassEvent(event);
}

void tFixStatusText::hnd_ProgressFree(TComEvent& /*event*/) {
  progress_ = nullptr;
  FreeObject(this);
}

tFixStatusText* FixStatusText(tProgress* progress, const std::string& prefix) {
  progress->SetText(std::string());
  return CreateView(new tFixStatusText(progress, prefix),
                    [&](tFixStatusText*) { progress->SetText(progress->Text()); });
}
