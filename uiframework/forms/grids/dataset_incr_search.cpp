#include "uiframework/forms/grids/dataset_incr_search.h"

#include <algorithm>
#include <cstring>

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

// A mask "<text>*" whose text holds no wildcard: the value, padded with
// blanks to Size, begins with the text (the mask without its "*"). A
// stored value ends at its first zero byte.
bool MatchesPrefix(std::string_view Value, bool Stored, size_t Size, std::string_view Mask) {
  const size_t length = Mask.size() - 1;
  bool ended = false;
  for (size_t i = 0; i < length; ++i) {
    ended = ended || i >= Value.size() || (Stored && Value[i] == '\0');
    if (ended && i >= Size) return false;
    if ((ended ? ' ' : os::LowerChar1251(Value[i])) != Mask[i]) return false;
  }
  return true;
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
  if (static_cast<int>(texts_.size()) < n) texts_.resize(n);
  if (texts_[n - 1] == data->Text) return;
  texts_[n - 1] = data->Text;
  conditions_.clear();
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (texts_[i].empty()) continue;
    TCondition c;
    c.FieldNo = static_cast<int>(i) + 1;
    c.Mask = os::LowerCase1251(texts_[i]) + "*";
    c.Prefix = texts_[i].find_first_of("*?") == std::string::npos;
    conditions_.push_back(std::move(c));
  }
}

void TDatasetIncrSearch::hnd_FullIncrement(TComEvent&) {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  if (conditions_.empty()) return RemoveDataSetFilter();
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
  conditions_.clear();
}

void TDatasetIncrSearch::RemoveDataSetFilter() {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  ds->SetOnFilterRecord({});
  ds->SetFiltered(false);
}

void TDatasetIncrSearch::FilterRecord(TDataSet* DataSet, bool& Accept) {
  Accept = true;
  for (TCondition& c : conditions_) {
    TField* field = DataSet->Fields()->FieldByNumber(c.FieldNo);
    if (field == nullptr) continue;
    if (field != c.Field || field->ClassType() != c.Class || field->Size() != c.Size) {
      Describe(c, field);
    }
    const std::string_view text = FieldText(c, field);
    const size_t size = static_cast<size_t>(std::max(c.Size, 0));
    if (c.Prefix) {
      Accept = MatchesPrefix(text, c.Plain, size, c.Mask);
    } else {
      value_.assign(text.data(), c.Plain ? strnlen(text.data(), text.size()) : text.size());
      if (value_.size() < size) value_.append(size - value_.size(), ' ');
      Accept = MatchLowerMask(value_, c.Mask);
    }
    if (!Accept) return;
  }
}

void TDatasetIncrSearch::Describe(TCondition& Condition, TField* Field) {
  Condition.Field = Field;
  Condition.Class = Field->ClassType();
  Condition.Size = Field->Size();
  Condition.Plain = Condition.Class == TStringField::StaticClass();
  Condition.DataSize = static_cast<size_t>(Field->DataSize());
}

std::string_view TDatasetIncrSearch::FieldText(const TCondition& Condition, TField* Field) {
  // A plain text field's text is its native bytes up to the first zero,
  // read where the dataset keeps them when it can: the filter runs for
  // every record. Other kinds give their text.
  if (!Condition.Plain) {
    text_ = Field->AsString();
    return text_;
  }
  const char* bytes = nullptr;
  if (Field->PeekData(bytes)) {
    return bytes != nullptr ? std::string_view(bytes, Condition.DataSize) : std::string_view();
  }
  text_.assign(Condition.DataSize, '\0');
  if (!Field->GetData(text_.data())) return {};
  return text_;
}
