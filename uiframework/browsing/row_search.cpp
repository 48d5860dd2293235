#include "uiframework/browsing/row_search.h"

#include "core/text/strings.h"
#include "lib/progress/progress.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

constexpr uint32_t kProgressDelayMs = 2000;
constexpr int kRecordsPerProgressText = 256;

bool IsWordChar(char c) { return WordChars.Contains(c); }

// Enables the controls and puts the saved record back unless told that the
// walk ends on a hit.
class TWalkGuard {
 public:
  explicit TWalkGuard(TDataSet* DataSet) : ds_(DataSet), saved_(DataSet->RecNo()) {
    ds_->DisableControls();
  }
  ~TWalkGuard() {
    try {
      if (!keep_ && ds_->RecNo() != saved_) ds_->MoveBy(saved_ - ds_->RecNo());
    } catch (...) {
      // The record cannot be reached again; the walk's own result counts.
    }
    ds_->EnableControls();
  }
  TWalkGuard(const TWalkGuard&) = delete;
  TWalkGuard& operator=(const TWalkGuard&) = delete;
  void Keep() { keep_ = true; }

 private:
  TDataSet* ds_;
  int saved_;
  bool keep_ = false;
};

}  // namespace

int FindTextInCell(std::string_view Text, std::string_view Pattern, int StartPos,
                   const tSearchParams& Params) {
  return FindOemTextInCell(os::AnsiToOem(Text), os::AnsiToOem(Pattern), StartPos, Params);
}

int FindOemTextInCell(std::string_view text, std::string_view pattern, int StartPos,
                      const tSearchParams& Params) {
  const int len = static_cast<int>(text.size());
  const int patLen = static_cast<int>(pattern.size());
  if (len == 0 || patLen == 0) return -1;
  const bool exact = (Params.Options & fptCaseSensitive) != 0;
  int pos;
  if (Params.Orientation == foUp) {
    int last = StartPos < 0 || StartPos >= len ? len - 1 : StartPos;
    pos = exact ? SearchRStr(text.data(), last + 1, pattern.data(), patLen)
                : SearchRText(text.data(), last + 1, pattern.data(), patLen);
  } else {
    int from = StartPos < 0 ? 0 : StartPos;
    if (from >= len) return -1;
    pos = exact ? SearchStr(text.data() + from, len - from, pattern.data(), patLen)
                : SearchText(text.data() + from, len - from, pattern.data(), patLen);
    if (pos >= 0) pos += from;
  }
  if (pos < 0) return -1;
  if ((Params.Options & fptWholeWord) != 0) {
    if (pos > 0 && IsWordChar(text[pos - 1])) return -1;
    if (pos + patLen < len && IsWordChar(text[pos + patLen])) return -1;
  }
  return pos;
}

TRowSearchResult SearchRowByRow(TDataSet* DataSet, tAbstractRowFilter& Filter, bool FromStart,
                                int& FoundRow) {
  FoundRow = 0;
  const bool backward = Filter.IsBackward();
  int row;
  if (FromStart) {
    if (backward) {
      DataSet->Last();
    } else {
      DataSet->First();
    }
  }
  row = DataSet->RecNo();
  Filter.PrepareStart(FromStart, row);
  const int step = backward ? -1 : 1;
  if (row <= 0) return TRowSearchResult::NotFound;

  TWalkGuard guard(DataSet);
  // A start that the filter moved to a neighbouring record.
  if (row != DataSet->RecNo()) {
    if (DataSet->MoveBy(row - DataSet->RecNo()) == 0) return TRowSearchResult::NotFound;
    row = DataSet->RecNo();
  }
  std::string caption;
  Filter.GetSearchCaption(caption);
  Owned<tProgress> progress = CreateProgressWindowDef("Идёт " + os::LowerCase1251(caption), caption,
                                                      false, kProgressDelayMs);
  for (int count = 1;; ++count) {
    if (Filter.SearchInRow(row, step)) {
      FoundRow = row;
      guard.Keep();
      return TRowSearchResult::Found;
    }
    // The walk leaves the dataset at its end (or beginning) rather than
    // testing the last record twice.
    if (DataSet->MoveBy(step) == 0) return TRowSearchResult::NotFound;
    row = DataSet->RecNo();
    // The count is told every so many records: formatting it for each one
    // cost more than testing the record.
    if (progress != nullptr && count % kRecordsPerProgressText == 0 &&
        !progress->UpdateCachedText(Format("%s, \rобработано записей: %d", caption.c_str(), count)))
      return TRowSearchResult::Cancelled;
  }
}
