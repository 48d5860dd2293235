#include "platform/widgets/safe_free.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/rtl/logging.h"
#include "platform/rtl/release_guard.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/forms.h"

namespace {

// The components handling an event now, innermost last. One on it cannot
// die: freeing it is postponed.
std::vector<TComponent*> gDispatching;

enum class TWaiting { Postponed, Due };
// Objects whose release waits: postponed while busy, due once a reaper is
// posted for them. An object freed by anyone goes off this map in the guard.
std::unordered_map<TObject*, TWaiting> gWaiting;

// Whether Obj is, owns or contains a component that is handling an event.
bool Busy(TObject* obj) {
  for (TComponent* c : gDispatching) {
    for (TComponent* o = c; o != nullptr; o = o->Owner())
      if (o == obj) return true;
    for (TControl* p = As<TControl>(c); p != nullptr; p = p->Parent())
      if (p == obj) return true;
  }
  return false;
}

// Frees its batch when Qt deletes it: at the loop level where it was posted.
class TReaper : public QObject {
 public:
  explicit TReaper(std::vector<TObject*> batch) : batch_(std::move(batch)) {}
  ~TReaper() override {
    for (TObject* obj : batch_) {
      auto found = gWaiting.find(obj);
      if (found == gWaiting.end() || found->second != TWaiting::Due) continue;
      gWaiting.erase(found);
      try {
        FreeObject(obj);
      } catch (...) {
        Application()->HandleException(nullptr);
      }
    }
  }

 private:
  std::vector<TObject*> batch_;
};

void PostReaper(std::vector<TObject*> batch) {
  for (TObject* obj : batch) gWaiting[obj] = TWaiting::Due;
  (new TReaper(std::move(batch)))->deleteLater();
}

bool ReleaseGuard(TObject* obj) {
  if (!gDispatching.empty() && Busy(obj)) {
    gWaiting[obj] = TWaiting::Postponed;
    // Gone for the user now; whole for the code still running on it.
    if (auto* control = As<TControl>(obj)) control->Widget()->hide();
    return false;
  }
  if (!gWaiting.empty()) gWaiting.erase(obj);  // every release asks: keep it cheap
  return true;
}

}  // namespace

TDispatchScope::TDispatchScope(TComponent* Component) { gDispatching.push_back(Component); }

TDispatchScope::~TDispatchScope() {
  gDispatching.pop_back();
  std::vector<TObject*> free;
  for (auto& [obj, state] : gWaiting)
    if (state == TWaiting::Postponed && !Busy(obj)) free.push_back(obj);
  if (!free.empty()) PostReaper(std::move(free));
}

bool InDispatch() { return !gDispatching.empty(); }

void FreeLater(TObject* Obj) {
  if (Obj == nullptr || gWaiting.count(Obj) != 0) return;
  PostReaper({Obj});
}

void FreePendingAtTopLevel() {
  if (gWaiting.empty()) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void InstallSafeFree() { SetObjectReleaseGuard(&ReleaseGuard); }

void RemoveSafeFree() {
  // Nothing is on the stack any more: whatever waits goes now.
  while (!gWaiting.empty()) {
    TObject* obj = gWaiting.begin()->first;
    gWaiting.erase(gWaiting.begin());
    LogFailureOf("freeing a released object", [&] { FreeObject(obj); });
  }
  SetObjectReleaseGuard(nullptr);
}
