/*
 * Finds text in single cells and walks a dataset until a row filter reports a hit. Cells can be
 * searched in two ways that must agree: FindTextInCell converts both texts to the OEM page, while
 * TCellTextMatcher compares 1251 bytes through tables built once by CellByteMaps. SearchRowByRow
 * moves the dataset and leaves the test of each record to the filter. A TWalkGuard keeps the
 * controls disabled meanwhile and, unless told of a hit, moves back to the record it saved.
 */
#include "uiframework/browsing/row_search.h"

#include "core/text/strings.h"
#include "lib/progress/progress.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

constexpr uint32_t kProgressDelayMs = 2000;
// Also sets how soon a cancel is noticed, since the walk asks the progress window only at these
// counts.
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
    // A destructor must not let an exception out, and EnableControls has to run even when the move
    // back fails, so the failure ends here.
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

// The comparison's view of each 1251 byte: its OEM byte ("?" where it has
// none), the same folded, and whether that OEM byte is a word character.
struct TCellByteMaps {
  uint8_t exact[256];
  uint8_t folded[256];
  bool word[256];
  TCellByteMaps() {
    char oem[256];
    for (int c = 0; c < 256; ++c) oem[c] = static_cast<char>(c);
    os::AnsiToOemInPlace(oem, sizeof oem);
    for (int c = 0; c < 256; ++c) {
      exact[c] = static_cast<uint8_t>(oem[c]);
      // Folding follows the conversion because UpCase is given OEM bytes: 'a' (0x61) stays 0x61 in
      // OEM and folds to 0x41.
      folded[c] = static_cast<uint8_t>(UpCase(oem[c]));
      word[c] = IsWordChar(oem[c]);
    }
  }
};

const TCellByteMaps& CellByteMaps() {
  // Built on first use and kept until the program ends, so the map_ pointer of a matcher stays
  // valid.
  static const TCellByteMaps maps;
  return maps;
}

}  // namespace

TCellTextMatcher::TCellTextMatcher(std::string_view Pattern, const tSearchParams& Params)
    : map_((Params.Options & fptCaseSensitive) != 0 ? CellByteMaps().exact : CellByteMaps().folded),
      key_(Pattern.size(), '\0'),
      backward_(Params.Orientation == foUp),
      wholeWord_((Params.Options & fptWholeWord) != 0) {
  for (size_t i = 0; i < Pattern.size(); ++i)
    key_[i] = static_cast<char>(map_[static_cast<uint8_t>(Pattern[i])]);
}

int TCellTextMatcher::Find(std::string_view Text, int StartPos) const {
  const int len = static_cast<int>(Text.size());
  const int patLen = static_cast<int>(key_.size());
  if (len == 0 || patLen == 0) return -1;
  const auto* text = reinterpret_cast<const uint8_t*>(Text.data());
  const auto* key = reinterpret_cast<const uint8_t*>(key_.data());
  // Does no bounds check: both loops below keep at within 0 to len - patLen, and a pattern longer
  // than the text leaves them no position to try.
  auto matchesAt = [&](int at) {
    if (map_[text[at]] != key[0]) return false;
    for (int j = 1; j < patLen; ++j)
      if (map_[text[at + j]] != key[j]) return false;
    return true;
  };
  int pos = -1;
  if (backward_) {
    const int last = StartPos < 0 || StartPos >= len ? len - 1 : StartPos;
    // The hit must end at last or before it: in "abcabc" with "abc" and StartPos 4 the loop begins
    // at 4 + 1 - 3 = 2 and finds 0, as the hit at 3 would end at 5.
    for (int at = last + 1 - patLen; at >= 0; --at) {
      if (matchesAt(at)) {
        pos = at;
        break;
      }
    }
  } else {
    const int from = StartPos < 0 ? 0 : StartPos;
    for (int at = from; at <= len - patLen; ++at) {
      if (matchesAt(at)) {
        pos = at;
        break;
      }
    }
  }
  if (pos < 0 || !wholeWord_) return pos;
  const bool* word = CellByteMaps().word;
  if (pos > 0 && word[text[pos - 1]]) return -1;
  if (pos + patLen < len && word[text[pos + patLen]]) return -1;
  return pos;
}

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
    // The search saw only the text after the skipped part, so its position is relative: a hit at 2
    // with from 4 is 6 in the cell.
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
  // The filter may change row here, so the move to it comes later; a row of 0 or below means there
  // is nothing to test.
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
  // Declared after the guard, so on every way out the window is released before the guard moves
  // the dataset back and enables the controls.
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
