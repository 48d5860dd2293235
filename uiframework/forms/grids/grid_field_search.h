// The grid's searchers: one of each kind lives per grid (an attribute of
// the grid named after its class, which owns it), and the one last started
// is also kept under kLastGridSearcherAttr so that "continue" goes on with
// it. The row-by-row searcher walks the grid's dataset through its row
// filter (uiframework/browsing/row_search.h); the field searcher looks for
// a text in the display texts of the grid's columns, selects the column of
// a hit and paints the found part of the cell on red.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/components/object_attributes.h"
#include "uiframework/browsing/row_search.h"

class TMDBGrid;
class TDataSet;

inline constexpr char kLastGridSearcherAttr[] = "718ACRFS";
inline constexpr char _STextNotFound[] = "Текст не найден.";

class tDBGridSearcher : public TSBaseClass {
  KALO_CLASS(tDBGridSearcher, TSBaseClass)
 public:
  explicit tDBGridSearcher(TMDBGrid* Grid) : grid_(Grid) {}
  // The grid's searcher of class T, made (and stored on the grid) on first
  // use; it dies with the grid.
  template <class T>
  static T* GetSelf(TMDBGrid* Grid) {
    const std::string name = T::StaticClass()->name;
    if (auto* self = As<T>(GetAttrAsObject(AsHolder(Grid), name))) return self;
    auto* self = new T(Grid);
    SetAttrAsObject(AsHolder(Grid), name, self, true);
    return self;
  }
  virtual void DoStartSearch() {}
  virtual void DoSearchNext(bool /*FromStart*/) {}
  TMDBGrid* Grid() const { return grid_; }
  TDataSet* DataSet() const;

 protected:
  static TSBaseClass* AsHolder(TMDBGrid* Grid);
  TMDBGrid* grid_;
  bool busy_ = false;
};

class tDBGridRowByRowSearcher : public tDBGridSearcher {
  KALO_CLASS(tDBGridRowByRowSearcher, tDBGridSearcher)
 public:
  using tDBGridSearcher::tDBGridSearcher;
  // Walks from the current record (or from the first, resp. last, one) to
  // the next hit and shows it; without one "Текст не найден." and the
  // record it started on. Ignored while a walk runs, while the dataset
  // inserts and when there is nothing to search for.
  void DoSearchNext(bool FromStart) override;
  // The record number of the last hit, 0 for none.
  int FoundRow() const { return foundRow_; }

 protected:
  // Shows the dialog; true when confirmed.
  virtual bool AskSearchParams() = 0;
  virtual void ClearFound() = 0;
  void ShowFound();
  Owned<tAbstractRowFilter> rowFilter_;
  int foundRow_ = 0;
};

class tDBGridFieldSearcher : public tDBGridRowByRowSearcher {
  KALO_CLASS(tDBGridFieldSearcher, tDBGridRowByRowSearcher)
 public:
  explicit tDBGridFieldSearcher(TMDBGrid* Grid);
  // Asks for the parameters and searches from the start position given.
  void DoStartSearch() override;
  // Sets the parameters as the dialog would and searches (for callers
  // that ask the user themselves).
  void StartSearch(const tSearchParams& Params);

  const tSearchParams& Params() const { return params_; }
  const std::string& FoundText() const { return foundText_; }
  int FoundColumn() const { return foundColumn_; }
  int FoundPos() const { return foundPos_; }

  void hnd_Requery(TComEvent& event);
  void hnd_DrawColumnCell(TComEvent& event);

 protected:
  bool AskSearchParams() override;
  void ClearFound() override;

 private:
  friend class tFieldSearchRowFilter;
  tSearchParams params_;
  std::string foundText_;
  std::vector<std::string> alternatives_;
  std::vector<TCellTextMatcher> matchers_;  // one per alternative
  int foundColumn_ = 0;
  int foundPos_ = 0;
};

// "Начать поиск...": the grid's field searcher becomes its last searcher
// and asks for its parameters.
void DBGridStartFieldSearch(TMDBGrid* Grid);
// "Продолжить поиск...": the grid's last searcher goes on; nothing without
// one.
void DBGridSearchNext(TMDBGrid* Grid);

// Installs (true) or removes the application handler that answers the
// browser's field search commands (kEvGridFieldSearch).
void InstallGridFieldSearch(bool Install);
