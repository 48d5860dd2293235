// The undo ring of the report designer's banded grid.
#include "uiframework/reports/banded/ar_undo.h"

#include <algorithm>

namespace {
// The filled mark rides in the slot's object.
TObject* const kFilled = reinterpret_cast<TObject*>(1);
}  // namespace

TUndo::TUndo(int32_t N) : n_(std::max(N, 1)) {
  for (int32_t i = 0; i < n_; ++i) slots_.AddObject("", nullptr);
}

bool TUndo::Filled(int32_t Index) const { return slots_.GetObject(Wrap(Index)) == kFilled; }

void TUndo::Put(int32_t Index, const std::string& Text, bool Filled) {
  slots_.Put(Wrap(Index), Text);
  slots_.PutObject(Wrap(Index), Filled ? kFilled : nullptr);
}

// The emptied slot parts the newest text from the oldest, so walking back stops there. With N = 4
// the adds fill slots 1, 2, 3 and 0; the fourth empties slot 1, and undo can then go from 0 to 3
// to 2.
void TUndo::Add(const std::string& Text) {
  position_ = Wrap(position_ + 1);
  Put(position_, Text, true);
  Put(position_ + 1, "", false);
}

// After the first Add there is still nothing to undo, since slot 0 is unfilled; a step back needs
// two texts.
bool TUndo::CanUndo() const { return Filled(position_ - 1); }

std::string TUndo::GetUndo() {
  if (!CanUndo()) return "";
  position_ = Wrap(position_ - 1);
  return slots_.Get(position_);
}

bool TUndo::CanRedo() const { return Filled(position_ + 1); }

std::string TUndo::GetRedo() {
  if (!CanRedo()) return "";
  position_ = Wrap(position_ + 1);
  return slots_.Get(position_);
}

void TUndo::Clear() {
  for (int32_t i = 0; i < n_; ++i) Put(i, "", false);
  position_ = 0;
}
