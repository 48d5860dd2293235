// The report of the banded model: its bands, user objects and font.
#include "uiframework/reports/banded/ar_rep.h"

#include "platform/rtl/format.h"

TARRep::TARRep() {
  BeginUpdate();
  for (int i = 0; i < 4; ++i) NewBand();
  EndUpdate();
}

TARRep::~TARRep() = default;

TARBand* TARRep::NewBand() {
  BeginUpdate();
  auto band = MakeOwned<TARBand>();
  // The count is taken before Add, so it equals the new band's index: the first band is "Band 0"
  // with cells "Cell(0,0)" to "Cell(0,3)".
  const int32_t count = BandCount();
  band->SetName(Format("%s %d", band->Name().c_str(), count));
  for (int32_t i = 0; i < band->CellCount(); ++i) {
    TARCell* cell = band->GetCell(i);
    cell->SetValue(Format("%s(%d,%d)", cell->Value().c_str(), count, i));
  }
  // Add takes ownership, so the pointer is released first; otherwise the band would be freed
  // twice.
  TARBand* result = band.release();
  Add(result);
  EndUpdate();
  return result;
}

TARBand* TARRep::GetBand(int32_t Index) const {
  if (BandCount() == 0) return nullptr;
  if (Index < 0) Index = 0;
  if (Index >= BandCount()) Index = BandCount() - 1;
  return As<TARBand>(GetItems(Index));
}

int32_t TARRep::GetTops(int32_t Index) const {
  if (Index < 0 || Index >= BandCount()) return 0;
  return GetItems(Index)->Top();
}

TARCell* TARRep::GetCell(int32_t Band, int32_t Cell) const {
  // Only the band index is clamped: with three bands, band 7 means band 2.
  TARBand* band = GetBand(Band);
  return band ? band->GetCell(Cell) : nullptr;
}

int32_t TARRep::MaxHeight(TARBand* Band) const {
  int32_t height = Band->Height();
  for (int32_t i = 0; i < Band->CellCount(); ++i) {
    // A band at top 0 with height 25, whose cell is continued down to a band at top 50 with height
    // 25, gives 75. The tops must be up to date.
    TARBand* bottom = Band->GetCell(i)->GetBottomBand();
    if (bottom != nullptr)
      height = std::max(height, bottom->Top() + bottom->Height() - Band->Top());
  }
  return height;
}

void TARRep::AddUserVar(const std::string& Name, int32_t Number) {
  // The number rides in the object slot, as the list's users expect.
  userVarList_.AddObject(Name, reinterpret_cast<TObject*>(static_cast<intptr_t>(Number)));
}

int32_t TARRep::UserVarNumber(int32_t Index) const {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(userVarList_.GetObject(Index)));
}

void TARRep::SetUserVarList(const TAIStringList& List) {
  // Without this test, Clear would empty the source before it is copied.
  if (&List == &userVarList_) return;
  userVarList_.Clear();
  for (int32_t i = 0; i < List.Count(); ++i) userVarList_.AddObject(List.Get(i), List.GetObject(i));
}
