#include "uiframework/requests/request_list.h"

#include <algorithm>

TRequestList::~TRequestList() { Clear(); }

int TRequestList::AddObject(const std::string& Name, TObject* Request) {
  Owned<TObject> owned(Request);
  auto at =
      std::upper_bound(items_.begin(), items_.end(), Name,
                       [](const std::string& name, const auto& item) { return name < item.first; });
  at = items_.emplace(at, Name, Request);
  owned.release();
  return static_cast<int>(at - items_.begin());
}

void TRequestList::Clear() {
  std::vector<std::pair<std::string, TObject*>> items;
  items.swap(items_);
  for (auto& item : items) FreeObject(item.second);
}

int TRequestList::IndexOf(const std::string& Name) const {
  auto at =
      std::lower_bound(items_.begin(), items_.end(), Name,
                       [](const auto& item, const std::string& name) { return item.first < name; });
  if (at == items_.end() || at->first != Name) return -1;
  return static_cast<int>(at - items_.begin());
}

void TRequestList::SetRequestByName(const std::string& Name, TObject* Request) {
  int index = IndexOf(Name);
  if (index < 0) {
    if (Request != nullptr) AddObject(Name, Request);
    return;
  }
  TObject* old = items_[index].second;
  if (Request == nullptr) {
    items_.erase(items_.begin() + index);
  } else {
    items_[index].second = Request;
  }
  FreeObject(old);
}
