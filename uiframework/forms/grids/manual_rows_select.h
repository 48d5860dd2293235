// Marking rows of a data grid from the keyboard: while the grid allows row
// marks, Enter marks the current row when it is not marked (the key goes on
// to the grid) and Space toggles its mark (the key stops here). The record
// chooser creates it; it dies with its grid.
#pragma once

#include "core/bus/sbase_class.h"

class TMDBGrid;

class TMDBGrid_ManualRowsSelect : public TSBaseClass {
  KALO_CLASS(TMDBGrid_ManualRowsSelect, TSBaseClass)
 public:
  explicit TMDBGrid_ManualRowsSelect(TMDBGrid* Grid);
  ~TMDBGrid_ManualRowsSelect() override;

 private:
  void hnd_GridMessage(TComEvent& event);

  TMDBGrid* grid_;
};
