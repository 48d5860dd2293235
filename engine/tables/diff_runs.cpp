#include "engine/tables/diff_runs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"

namespace {

// Adjacent runs merge while the older holds at most this many times the
// entries of the newer.
constexpr int32_t kRunRatio = 4;

}  // namespace

int32_t tDiffRuns::tRun::Items() const {
  return Arrays.Deleted.Size / static_cast<int32_t>(kRecFNumSize) +
         Arrays.Changes.Size / static_cast<int32_t>(kDifferSize);
}

tKsStatus tDiffRuns::MergeAt(size_t i) {
  auto merged = std::make_shared<tRun>();
  const tKsStatus st = MergeDiffArrays(runs_[i]->Arrays, runs_[i + 1]->Arrays, merged->Arrays);
  if (st != kKsOk) return st;
  runs_[i] = std::move(merged);
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  return kKsOk;
}

tKsStatus tDiffRuns::Append(tDiffArrays& fresh) {
  auto run = std::make_shared<tRun>();
  run->Arrays = fresh;
  fresh = tDiffArrays();
  if (run->Items() == 0) {
    run->Arrays.Free();
    return kKsOk;
  }
  std::vector<std::shared_ptr<tRun>> before = runs_;
  runs_.push_back(std::move(run));
  while (runs_.size() >= 2) {
    const size_t last = runs_.size() - 1;
    if (runs_[last - 1]->Items() > kRunRatio * runs_[last]->Items()) break;
    const tKsStatus st = MergeAt(last - 1);
    if (st != kKsOk) {
      runs_ = std::move(before);
      return st;
    }
  }
  return kKsOk;
}

tKsStatus tDiffRuns::LookUp(int32_t r, int32_t& pos) const {
  pos = r;
  bool changed = false;
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
    int32_t at = r;
    const tKsStatus st = LookUpDiff((*it)->Arrays, r, at);
    if (st != kKsOk) {
      pos = r;
      return st;
    }
    if (!changed && at != r) {
      pos = at;
      changed = true;
    }
  }
  return kKsOk;
}

void tDiffRuns::ForEachDeleted(const std::function<void(int32_t)>& f) const {
  constexpr int32_t kItem = static_cast<int32_t>(kRecFNumSize);
  std::vector<char> buf;
  for (const auto& run : runs_) {
    VILE& v = run->Arrays.Deleted;
    if (v.Size == 0) continue;
    if (amOpenVile(v, 0, 1) < 0) throw EKSCException(kKsIOError);
    buf.resize(static_cast<size_t>(std::min(v.Size, 65536 / kItem * kItem)));
    for (int32_t at = 0; at < v.Size;) {
      const int32_t n = std::min(static_cast<int32_t>(buf.size()), v.Size - at);
      amSeekVile(v, at, 0, nullptr);
      if (amReadVile(v, buf.data(), n, nullptr) != n) throw EKSCException(kKsIOError);
      for (int32_t i = 0; i < n; i += kItem) f(RecNumToPos(buf.data() + i));
      at += n;
    }
  }
}

void tDiffRuns::ForEachRunKeys(int32_t element, const tRunKeysBuilder& build,
                               const std::function<void(const tRunKeys&)>& f) const {
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
    tRun& run = **it;
    std::shared_ptr<const tRunKeys> keys;
    if (auto at = run.Keys.find(element); at != run.Keys.end()) {
      keys = at->second;
    } else {
      keys = std::make_shared<const tRunKeys>(build(run.Arrays));
      run.Keys.emplace(element, keys);
    }
    f(*keys);
  }
}

tKsStatus tDiffRuns::Flatten(tDiffArrays*& arrays) {
  arrays = &none_;
  while (runs_.size() > 1) {
    const tKsStatus st = MergeAt(runs_.size() - 2);
    if (st != kKsOk) return st;
  }
  if (!runs_.empty()) arrays = &runs_.front()->Arrays;
  return kKsOk;
}
