// Work on a table named by the caller: open it in a given mode, run the work
// and close it on every way out.
#pragma once

#include <string>

#include "engine/base/status.h"
#include "engine/tables/table.h"
#include "engine/tables/table_manager.h"
#include "platform/rtl/logging.h"

// Closes a table opened here when it goes out of scope.
class tTableCloser {
 public:
  explicit tTableCloser(tTabHandle h) : h_(h) {}
  ~tTableCloser() {
    if (h_ != nullptr) LogFailureOf("Закрытие таблицы", [this] { amTableClose(h_); });
  }
  tTableCloser(const tTableCloser&) = delete;
  tTableCloser& operator=(const tTableCloser&) = delete;
  tKsStatus Close() { return amTableClose(h_); }

 private:
  tTabHandle h_;
};

// Opens table `name` in `mode`, runs `work` on it and closes it whatever
// happens; the first failure.
template <class Work>
tKsStatus OnTable(const std::string& name, const std::string& readPswd,
                  const std::string& writePswd, uint32_t mode, Work&& work) {
  tTabHandle h = nullptr;
  const tKsStatus st = amTableOpen(name, readPswd, writePswd, h, mode);
  if (st != kKsOk) return st;
  tTableCloser closer(h);
  const tKsStatus done = work(*h);
  return FirstFailure(done, closer.Close());
}
