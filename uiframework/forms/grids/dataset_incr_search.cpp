#include "uiframework/forms/grids/dataset_incr_search.h"

#include "core/bus/bus.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/widgets/dbgrids.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

bool MatchLowerMask(std::string_view text, std::string_view mask) {
  const size_t tEnd = text.size(), mEnd = mask.size();
  auto at = [&](size_t t) { return os::LowerChar1251(text[t]); };
  // The place after the last "*" met, and where in the text it took up.
  bool star = false;
  size_t starMask = 0, starText = 0;
  // Moves t to the next place where mask[m] can begin ("?": any place).
  auto seek = [&](size_t t, size_t m) {
    if (mask[m] != '?')
      while (t < tEnd && at(t) != mask[m]) ++t;
    return t;
  };
  size_t t = 0, m = 0;
  while (t < tEnd && m < mEnd) {
    if (mask[m] == '*') {
      while (m < mEnd && mask[m] == '*') ++m;
      if (m == mEnd) return true;  // a closing "*" takes the rest
      star = true;
      starMask = m;
      t = starText = seek(t, m);
      continue;
    }
    if (mask[m] == '?' || mask[m] == at(t)) {
      ++t;
      ++m;
      continue;
    }
    if (!star) return false;
    m = starMask;
    t = starText = seek(starText + 1, m);
  }
  if (t >= tEnd) return m >= mEnd || mask[m] == '*';
  return false;
}

}  // namespace

bool Compare_by_Mask(std::string_view Text, std::string_view Mask) {
  return MatchLowerMask(Text, os::LowerCase1251(Mask));
}

TDatasetIncrSearch::TDatasetIncrSearch(TDBGrid* Grid) : grid_(Grid) {
  InstallEventHandler(Grid, kEvBeforeFree,
                      TComEventHandler::Bind<&TDatasetIncrSearch::hnd_GridGoing>(this));
  InstallEventHandler(Grid, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Grid, kEvGridFilterTextChanged,
                      TComEventHandler::Bind<&TDatasetIncrSearch::hnd_TextChanged>(this));
  // The record filter always tests every field, whichever search the
  // filter row planned.
  TComEventHandler full = TComEventHandler::Bind<&TDatasetIncrSearch::hnd_FullIncrement>(this);
  InstallEventHandler(Grid, kEvGridFilterFullIncrement, full);
  InstallEventHandler(Grid, kEvGridFilterFieldIncrement, full);
  InstallEventHandler(Grid, kEvMDBGridFilterRemoved,
                      TComEventHandler::Bind<&TDatasetIncrSearch::hnd_RemoveFilter>(this));
}

TDataSet* TDatasetIncrSearch::DataSet() const { return grid_->DataLink()->DataSet(); }

std::string TDatasetIncrSearch::Text(int FieldNo) const {
  return FieldNo >= 1 && FieldNo <= static_cast<int>(texts_.size()) ? texts_[FieldNo - 1]
                                                                    : std::string();
}

void TDatasetIncrSearch::hnd_TextChanged(TComEvent& event) {
  auto* data = static_cast<TEvent_mdbgrid_IncrementTextChanged*>(event.Data);
  int n = data->Field->FieldNo();
  if (n < 1) return;
  if (static_cast<int>(texts_.size()) < n) {
    texts_.resize(n);
    masks_.resize(n);
  }
  if (texts_[n - 1] == data->Text) return;
  texts_[n - 1] = data->Text;
  masks_[n - 1] = data->Text.empty() ? std::string() : os::LowerCase1251(data->Text) + "*";
}

void TDatasetIncrSearch::hnd_FullIncrement(TComEvent&) {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  bool any = false;
  for (const std::string& text : texts_) any = any || !text.empty();
  if (!any) return RemoveDataSetFilter();
  // Off and on again: the dataset tests every record anew.
  ds->SetFiltered(false);
  ds->SetOnFilterRecord(Filter());
  ds->SetFiltered(true);
}

// A dataset that outlives the grid must not call a freed filter.
void TDatasetIncrSearch::hnd_GridGoing(TComEvent&) {
  TDataSet* ds = DataSet();
  if (ds != nullptr && ds->OnFilterRecord() == Filter()) RemoveDataSetFilter();
}

TFilterRecordEvent TDatasetIncrSearch::Filter() {
  return TFilterRecordEvent::Bind<&TDatasetIncrSearch::FilterRecord>(this);
}

void TDatasetIncrSearch::hnd_RemoveFilter(TComEvent&) {
  RemoveDataSetFilter();
  texts_.clear();
  masks_.clear();
}

void TDatasetIncrSearch::RemoveDataSetFilter() {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  ds->SetOnFilterRecord({});
  ds->SetFiltered(false);
}

void TDatasetIncrSearch::FilterRecord(TDataSet* DataSet, bool& Accept) {
  Accept = true;
  for (size_t i = 0; i < masks_.size() && Accept; ++i) {
    if (masks_[i].empty()) continue;
    TField* field = DataSet->Fields()->FieldByNumber(static_cast<int>(i) + 1);
    if (field == nullptr) continue;
    value_ = field->AsString();
    if (static_cast<int>(value_.size()) < field->Size())
      value_.append(static_cast<size_t>(field->Size()) - value_.size(), ' ');
    Accept = MatchLowerMask(value_, masks_[i]);
  }
}
