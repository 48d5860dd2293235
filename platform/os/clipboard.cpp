// The clipboard of the process, used until the visual layer installs the
// desktop's.
#include "platform/os/clipboard.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace os {
namespace {

class ProcessClipboard : public Clipboard {
 public:
  void Replace(ClipboardFormats formats) override {
    std::lock_guard<std::mutex> guard(lock_);
    formats_ = std::move(formats);
  }
  bool Get(uint32_t format, std::string* bytes) override {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = formats_.find(format);
    if (it == formats_.end()) return false;
    *bytes = it->second;
    return true;
  }

 private:
  std::mutex lock_;
  ClipboardFormats formats_;
};

Clipboard* ProcessOwn() {
  static Clipboard* own = new ProcessClipboard;  // used until the very end
  return own;
}

std::atomic<Clipboard*> gCurrent{nullptr};

}  // namespace

Clipboard* CurrentClipboard() {
  Clipboard* c = gCurrent.load();
  return c != nullptr ? c : ProcessOwn();
}

Clipboard* SetClipboard(Clipboard* clipboard) {
  Clipboard* previous = gCurrent.exchange(clipboard);
  return previous != nullptr ? previous : ProcessOwn();
}

}  // namespace os
