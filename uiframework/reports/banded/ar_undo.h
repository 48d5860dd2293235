// A small ring of text snapshots for undo and redo: N slots, each a text
// with a filled mark. Adding moves to the next slot and empties the one
// after it, so nothing is left to redo after an Add; the ring holds at most
// N - 2 undo steps, older ones being overwritten.
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/reports/banded/ar_utils.h"

class TUndo : public TObject {
  KALO_CLASS(TUndo, TObject)
 public:
  // N at least 1 (a smaller ring is taken as 1).
  explicit TUndo(int32_t N);
  void Add(const std::string& Text);
  bool CanUndo() const;
  // "" when there is nothing to undo.
  std::string GetUndo();
  bool CanRedo() const;
  std::string GetRedo();
  void Clear();
  int32_t Position() const { return position_; }

 private:
  int32_t Wrap(int32_t Index) const { return ((Index % n_) + n_) % n_; }
  bool Filled(int32_t Index) const;
  void Put(int32_t Index, const std::string& Text, bool Filled);

  TAIStringList slots_{"TUndo.Buf"};
  int32_t position_ = 0;
  int32_t n_;
};
