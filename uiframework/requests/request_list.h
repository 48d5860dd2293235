// TRequestList: request objects by name, kept in the order of their names
// (byte order). The list owns its requests: a replaced, deleted or cleared
// request is freed, and so is every request left when the list dies.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/object.h"

class TRequestList : public TObject {
  KALO_CLASS(TRequestList, TObject)
 public:
  ~TRequestList() override;

  // Inserts Request under Name after any entries of the same name; returns
  // its index. The list owns Request from then on, also when this raises.
  int AddObject(const std::string& Name, TObject* Request);
  void Clear();
  // Replaces the request of the first entry named Name (freeing the old
  // one), adds an entry when there is none; nil deletes the entry.
  void SetRequestByName(const std::string& Name, TObject* Request);
  // The first entry named Name; -1 when none.
  int IndexOf(const std::string& Name) const;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Names(int Index) const { return items_.at(Index).first; }
  TObject* Objects(int Index) const { return items_.at(Index).second; }

 private:
  std::vector<std::pair<std::string, TObject*>> items_;
};
