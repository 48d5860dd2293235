// Searching a dataset record by record for what a grid shows: the
// parameters of a search, the search of one text in one cell's display
// text, and the walk that tests row after row through a row filter until
// one of them holds a hit. The grid's searchers (forms/grids/) give the
// walk their row filters and show what it found; this half needs no widget.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TDataSet;

enum tSearchOrientation : uint8_t { foDown, foUp };
// The options are a set of these bits.
enum tSearchOption : uint8_t { fptCaseSensitive = 1, fptWholeWord = 2 };
using tSearchOptions = uint8_t;
enum tSearchStartPos : uint8_t { fpFromCurrent, fpFromStart };

struct tSearchParams {
  std::string Text;
  tSearchOrientation Orientation = foDown;
  tSearchOptions Options = 0;
  tSearchStartPos StartPos = fpFromCurrent;
};

// The 0-based position of Pattern in Text, or -1. Both are compared in the
// OEM code page (so Cyrillic letters fold when the case is ignored).
// Forwards the region is StartPos (below 0: 0) to the end and the first
// occurrence counts; a StartPos at or past the end finds nothing.
// Backwards (Params.Orientation foUp) the region is 0 to StartPos
// inclusive (below 0: the last character) and the last occurrence wholly
// inside it counts. With fptWholeWord a hit next to a word character is
// refused (-1) rather than looked for further.
int FindTextInCell(std::string_view Text, std::string_view Pattern, int StartPos,
                   const tSearchParams& Params);

// The same over texts already in the OEM code page.
int FindOemTextInCell(std::string_view Text, std::string_view Pattern, int StartPos,
                      const tSearchParams& Params);

// One text prepared for the search of many cells with the result
// FindTextInCell gives for the same text, start and parameters: each cell
// is compared in its own (1251) bytes through the byte map of the OEM
// comparison (folded when the case is ignored), so no cell is converted
// or copied. Every alternative of a grid search makes one.
class TCellTextMatcher {
 public:
  TCellTextMatcher(std::string_view Pattern, const tSearchParams& Params);
  int Find(std::string_view Text, int StartPos) const;

 private:
  const uint8_t* map_;  // 256 bytes: a 1251 byte as the comparison sees it
  std::string key_;     // the pattern through map_
  bool backward_;
  bool wholeWord_;
};

// The search condition of one kind, tested row by row.
class tAbstractRowFilter : public TSBaseClass {
  KALO_CLASS(tAbstractRowFilter, TSBaseClass)
 public:
  virtual bool IsEmptySearch() = 0;
  // Tests record number Row (the walk has made it current); Step is +1
  // forwards, -1 backwards.
  virtual bool SearchInRow(int Row, int Step) = 0;
  virtual void MarkFound() = 0;
  // Adjusts the first row and the state inside it.
  virtual void PrepareStart(bool FromStart, int& Row) = 0;
  virtual bool IsBackward() = 0;
  virtual void GetSearchCaption(std::string& Text) = 0;
};

enum class TRowSearchResult : uint8_t { Found, NotFound, Cancelled };

// Walks DataSet from the current record (or from its first record, or its
// last one backwards, with FromStart) through Filter. On Found the hit's
// record is current and FoundRow its record number; otherwise the record
// that was current before is current again. The dataset's controls are
// disabled during the walk; a progress window ("Идёт " and the filter's
// caption in lower case) appears once the walk has run 2000 ms, and its
// cancel gives Cancelled. Failures pass on after the same restoring.
TRowSearchResult SearchRowByRow(TDataSet* DataSet, tAbstractRowFilter& Filter, bool FromStart,
                                int& FoundRow);
