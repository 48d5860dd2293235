// The errors a backup collects without stopping (files of the service stage
// it could not take): a sorted list shown to the user after the backup.
#pragma once

#include <set>
#include <string>

class TArchiveErrorList {
 public:
  void Add(const std::string& Text) { items_.insert(Text); }
  bool HasErrors() const { return !items_.empty(); }
  // The errors in order, each line ended by CR LF.
  std::string AsText() const {
    std::string out;
    for (const std::string& s : items_) out += s + "\r\n";
    return out;
  }

 private:
  std::multiset<std::string> items_;
};
