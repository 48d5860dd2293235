// Band lists and bands: nesting, expanding inline into the owner's list,
// tops, cells and change notification.
//
// A list shows an expanded child's bands right after the child in its own
// list (the child stays their owner), and re-expanding itself hands them
// on to its own owner; so the report's list ends up with every visible
// band. Every structural change therefore collapses the list first and
// restores its state afterwards, which rebuilds what the owners show.
#include <algorithm>

#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/banded/ar_rep.h"

namespace {

// A small drop-down arrow (7 x 4, black on white) as a 24-bit BMP file.
std::string DropDownArrowBitmap() {
  constexpr int32_t kW = 7, kH = 4, kStride = (kW * 3 + 3) / 4 * 4;
  std::string bmp = "BM";
  PutFixed32(&bmp, 54 + kStride * kH);
  PutFixed32(&bmp, 0);
  PutFixed32(&bmp, 54);
  PutFixed32(&bmp, 40);
  PutFixed32(&bmp, kW);
  PutFixed32(&bmp, kH);
  PutFixed16(&bmp, 1);
  PutFixed16(&bmp, 24);
  for (int i = 0; i < 6; ++i) PutFixed32(&bmp, 0);
  for (int32_t y = 0; y < kH; ++y) {  // bottom row first: the arrow's tip
    const int32_t half = y;           // row y (from the bottom) is 2y+1 wide
    for (int32_t x = 0; x < kW; ++x) {
      const bool ink = std::abs(x - kW / 2) <= half;
      bmp.append(3, ink ? '\0' : '\xFF');
    }
    bmp.append(kStride - kW * 3, '\0');
  }
  return bmp;
}

}  // namespace

// ---- TARTemplate -------------------------------------------------------------

void TARTemplate::Assign(TPersistent* Source) {
  TStrings::BeginUpdate();
  try {
    TAIStringList::Assign(Source);
  } catch (...) {
    TStrings::EndUpdate();
    throw;
  }
  EndUpdate();
}

void TARTemplate::EndUpdate() {
  TStrings::EndUpdate();
  Changed();
}

void TARTemplate::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// ---- TARBandList -------------------------------------------------------------

TARBandList::TARBandList() = default;

TARBandList::~TARBandList() {
  Collapse();
  FreeChildren();
}

void TARBandList::FreeChildren() {
  // Collapsing the children first leaves only the bands this list owns: an
  // expanded child's bands shown here are that child's to free.
  for (int32_t i = bands_.Count() - 1; i >= 0; --i)
    if (i < bands_.Count() && GetItems(i)->owner_ == this) GetItems(i)->Collapse();
  while (bands_.Count() > 0) {
    TARBandList* child = GetItems(bands_.Count() - 1);
    bands_.Delete(bands_.Count() - 1);
    child->owner_ = nullptr;
    FreeObject(child);
  }
}

void TARBandList::SetExpanded(bool Value) {
  BeginUpdate();
  Value ? Expand() : Collapse();
  EndUpdate();
}

void TARBandList::Invalidate() {
  if (updateCount_ > 0 || !changed_) return;
  changed_ = false;
  if (OnChange) OnChange(this);
  // A band's own change reaches its owners like a cell's does.
  if (auto* band = As<TARBand>(this); band != nullptr && OnBandChange) OnBandChange(band);
}

void TARBandList::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  Invalidate();
}

TARTemplate* TARBandList::GetARTemplate() { return Template("TARBandList.FARTemplate"); }

void TARBandList::ARTemplateChange(TObject*) {}

TARTemplate* TARBandList::Template(const char* Label) {
  if (!template_) {
    template_ = MakeOwned<TARTemplate>(Label);
    template_->OnChange = TNotifyEvent::Bind<&TARBandList::ARTemplateChange>(this);
  }
  return template_.get();
}

void TARBandList::SetARTemplate(TStrings* Lines) {
  // The list as it is: rebuilding it from the state first would be wasted.
  TARTemplate* lines = Template(As<TARRep>(this)    ? "TARRep.FARTemplate"
                                : As<TARBand>(this) ? "TARBand.FARTemplate"
                                                    : "TARBandList.FARTemplate");
  BeginUpdate();
  try {
    lines->Assign(Lines);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TARBandList::Adopt(TARBandList* Child) {
  Child->owner_ = this;
  Child->OnBandChange = TARBandChangeEvent::Bind<&TARBandList::BandChange>(this);
  Child->OnCellChange = TARCellChangeEvent::Bind<&TARBandList::CellChange>(this);
}

void TARBandList::Add(TARBandList* Child) {
  BeginUpdate();
  const bool wasExpanded = expanded_;
  Collapse();
  Adopt(Child);
  bands_.Add(Child);
  ReculcTops(bands_.Count() - 1);
  if (wasExpanded) Expand();
  EndUpdate();
}

void TARBandList::Insert(int32_t Index, TARBandList* Child) {
  BeginUpdate();
  const bool wasExpanded = expanded_;
  Collapse();
  Adopt(Child);
  bands_.Insert(Index, Child);
  ReculcTops(Index);
  if (wasExpanded) Expand();
  EndUpdate();
}

void TARBandList::Delete(int32_t Index) {
  TARBandList* child = GetItems(Index);
  // A band shown inline for an expanded owner of its own is that owner's
  // to delete; freeing it here would leave the owner a dangling entry.
  if (child->owner_ != this && child->owner_ != nullptr) {
    TARBandList* owner = child->owner_;
    owner->Delete(owner->IndexOf(child));
    return;
  }
  BeginUpdate();
  const bool wasExpanded = expanded_;
  Collapse();
  // Its inline bands leave this list before it goes, not after.
  child->Collapse();
  const int32_t at = bands_.IndexOf(child);
  child->owner_ = nullptr;
  bands_.Delete(at);
  FreeObject(child);
  ReculcTops(at);
  if (wasExpanded) Expand();
  EndUpdate();
}

void TARBandList::DeleteAll() {
  BeginUpdate();
  const bool wasExpanded = expanded_;
  Collapse();
  FreeChildren();
  if (wasExpanded) Expand();
  EndUpdate();
}

bool TARBandList::Move(int32_t From, int32_t To) {
  if (From == To || To < 0 || To >= bands_.Count()) return false;
  BeginUpdate();
  const bool wasExpanded = expanded_;
  Collapse();
  bands_.Move(From, To);
  ReculcTops(0);
  if (wasExpanded) Expand();
  EndUpdate();
  return true;
}

void TARBandList::Expand() {
  if (expanded_) return;
  expanded_ = true;
  if (owner_ == nullptr) return;
  int32_t at = owner_->bands_.IndexOf(this);
  if (at < 0) return;
  const bool ownerExpanded = owner_->expanded_;
  owner_->Collapse();
  at = owner_->bands_.IndexOf(this);
  for (int32_t i = 0; i < bands_.Count(); ++i) owner_->bands_.Insert(at + 1 + i, bands_.Get(i));
  owner_->ReculcTops(at);
  if (ownerExpanded) owner_->Expand();
}

void TARBandList::Collapse() {
  if (!expanded_) return;
  expanded_ = false;
  if (owner_ == nullptr) return;
  const bool ownerExpanded = owner_->expanded_;
  owner_->Collapse();
  int32_t lowest = owner_->bands_.Count();
  for (int32_t i = 0; i < bands_.Count(); ++i) {
    const int32_t at = owner_->bands_.IndexOf(bands_.Get(i));
    if (at < 0) continue;
    owner_->bands_.Delete(at);
    lowest = std::min(lowest, at);
  }
  owner_->ReculcTops(lowest);
  if (ownerExpanded) owner_->Expand();
}

void TARBandList::ReculcTops(int32_t Index) {
  if (Index < 0 || Index >= bands_.Count()) return;
  for (int32_t i = Index; i < bands_.Count(); ++i) {
    TARBandList* band = GetItems(i);
    if (i == 0) {
      band->top_ = 0;
    } else {
      TARBandList* above = GetItems(i - 1);
      band->top_ = above->top_ + above->height_;
    }
  }
}

void TARBandList::SetHeight(int32_t Value) {
  if (height_ == Value) return;
  BeginUpdate();
  height_ = Value;
  changed_ = true;
  if (owner_ != nullptr) {
    owner_->ReculcTops(owner_->IndexOf(this) + 1);
    // A band has one Top: where it is also shown in the lists above its
    // owner, the topmost list (the one the grid draws) sets it last.
    for (TARBandList* up = owner_->owner_; up != nullptr; up = up->owner_)
      if (up->IndexOf(this) >= 0) up->ReculcTops(up->IndexOf(this));
  }
  EndUpdate();
}

void TARBandList::SetName(const std::string& Value) {
  if (name_ == Value) return;
  BeginUpdate();
  name_ = Value;
  changed_ = true;
  EndUpdate();
}

void TARBandList::SetOwner(TARBandList* Value) {
  if (owner_ == Value) return;
  owner_ = Value;
  if (owner_ == nullptr) top_ = 0;
}

void TARBandList::SetMarked(bool Value) {
  if (Marked() == Value) return;
  BeginUpdate();
  if (!mark_) mark_ = MakeOwned<TARPicture>();
  if (Value)
    mark_->LoadFromBytes(DropDownArrowBitmap());
  else
    mark_->Clear();
  changed_ = true;
  EndUpdate();
}

void TARBandList::BandChange(TARBand* Band) {
  if (!InUpdate() && OnBandChange) OnBandChange(Band);
}

void TARBandList::CellChange(TARBand* Band, TARCell* Cell) {
  if (!InUpdate() && OnCellChange) OnCellChange(Band, Cell);
}

// ---- TARBand -----------------------------------------------------------------

TARBand::TARBand(int32_t Cells) {
  BeginUpdate();
  mark_ = MakeOwned<TARPicture>();
  SetName("Band");
  SetHeight(25);
  for (int i = 0; i < Cells; ++i) NewCell();
  EndUpdate();
}

TARBand::~TARBand() {
  for (int32_t i = 0; i < cells_.Count(); ++i) FreeObject(static_cast<TARCell*>(cells_.Get(i)));
  cells_.Clear();
}

TARCell* TARBand::Adopt(TARCell* Cell) {
  Cell->SetBand(this);
  Cell->OnChange = TNotifyEvent::Bind<&TARBand::CellChange>(this);
  return Cell;
}

TARCell* TARBand::NewCell() {
  auto cell = MakeOwned<TARCell>();
  cells_.Add(cell.get());
  return Adopt(cell.release());
}

void TARBand::DeleteCell(int32_t Index) {
  auto* cell = static_cast<TARCell*>(cells_.Get(Index));
  BeginUpdate();
  cells_.Delete(Index);
  FreeObject(cell);
  if (cells_.Count() == 0) NewCell();
  MarkChanged();
  EndUpdate();
}

void TARBand::DeleteCells() {
  BeginUpdate();
  while (cells_.Count() > 0) {
    auto* cell = static_cast<TARCell*>(cells_.Get(cells_.Count() - 1));
    cells_.Delete(cells_.Count() - 1);
    FreeObject(cell);
  }
  MarkChanged();
  EndUpdate();
}

TARCell* TARBand::GetCell(int32_t Index) const {
  if (Index >= cells_.Count()) return nullptr;
  return static_cast<TARCell*>(cells_.Get(Index));
}

int32_t TARBand::GetLefts(int32_t Index) const {
  if (Index >= cells_.Count()) return 0;
  int32_t left = 0;
  for (int32_t i = 0; i < Index; ++i) left += GetCell(i)->Width();
  return left;
}

int32_t TARBand::GetRights(int32_t Index) const {
  TARCell* cell = GetCell(Index);
  return GetLefts(Index) + (cell ? cell->Width() : 0);
}

int32_t TARBand::Width() const {
  int32_t width = 0;
  for (int32_t i = 0; i < cells_.Count(); ++i) width += GetCell(i)->Width() + 1;
  return width;
}

void TARBand::Split(TARCell* Cell) {
  const int32_t at = cells_.IndexOf(Cell);
  if (at < 0) return;
  BeginUpdate();
  TARCell* copy = NewCell();
  copy->Assign(Cell);
  cells_.Move(cells_.Count() - 1, at + 1);
  const int32_t width = Cell->Width();
  copy->SetWidth(width / 2);
  Cell->SetWidth(width / 2 + width % 2);
  MarkChanged();
  EndUpdate();
}

bool TARBand::MoveCell(int32_t From, int32_t To) {
  if (From == To || To < 0 || To >= cells_.Count()) return false;
  BeginUpdate();
  cells_.Move(From, To);
  MarkChanged();
  EndUpdate();
  return true;
}

void TARBand::Assign(TPersistent* Source) {
  auto* source = As<TARBand>(Source);
  if (source == nullptr) {
    TARBandList::Assign(Source);
    return;
  }
  if (source == this) return;
  BeginUpdate();
  SetName(source->Name());
  SetHeight(source->Height());
  bandState_ = source->bandState_;
  DeleteCells();
  for (int32_t i = 0; i < source->CellCount(); ++i) NewCell()->Assign(source->GetCell(i));
  EndUpdate();
}

bool TARBand::Selected() const {
  if (cells_.Count() == 0) return false;
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (!GetCell(i)->Selected()) return false;
  return true;
}

void TARBand::SetSelected(bool Value) {
  BeginUpdate();
  for (int32_t i = 0; i < cells_.Count(); ++i) GetCell(i)->SetSelected(Value);
  EndUpdate();
}

void TARBand::CellChange(TObject* Sender) {
  if (!InUpdate() && OnCellChange) OnCellChange(this, static_cast<TARCell*>(Sender));
}
