// The text search in related tables: the texts (memo fields, fields with a
// full-text index, text tables) that other tables keep for a record of the
// grid's table, and the search of one of them, either by selecting at once
// every record of the grid whose related text matches (a temporary request
// of the grid's dataset) or by walking the grid to the next such record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "uiframework/browsing/memo_search_text.h"
#include "uiframework/forms/grids/grid_field_search.h"

class TCustomConnection;
class TStringList;

// Sent once the descriptor list of a grid is built (application; data:
// TEvent_MemoSearchFields): handlers may add, remove or reorder entries
// (TMemoFieldRec::GetAsString strings).
inline constexpr std::string_view kEvMemoSearchFields = "JIRDGHK9A";
struct TEvent_MemoSearchFields {
  TMDBGrid* Grid = nullptr;
  TStringList* List = nullptr;
};

// Name of the temporary requests a selection adds, followed by a number.
inline constexpr char kMemoSelectionRequest[] = "3P44DUTPM-GU17RQOD8";
// The detail dataset's request.
inline constexpr char kMemoDetailRequest[] = "Req";
inline constexpr char kMemoSearchFrame[] = "{1B8A5D5B-06D3-4698-8BCA-67D8388E93AD}";

// The searchable texts of Table on the connection's schema: for each field K
// of Table that is main or unique, for each table T (schema order) with a
// memo field, a full-text indexed field or the connection's text table,
// which the user may view when the connection has an authorization: each
// key field R of T over K's schema field gives (K, T, R, text field), the
// text field being the last memo or indexed field of T, else "Текст".
// Empty without a schema or when Table is not in it.
std::vector<TMemoFieldRec> FindMemoSearchFields(TCustomConnection* Connection,
                                                const std::string& Table);

class tDBGridMemoSearcher : public tDBGridRowByRowSearcher {
  KALO_CLASS(tDBGridMemoSearcher, tDBGridRowByRowSearcher)
 public:
  // The descriptor list of the grid's table (kEvMemoSearchFields sent).
  explicit tDBGridMemoSearcher(TMDBGrid* Grid);
  ~tDBGridMemoSearcher() override;

  // Nothing without descriptors or when the dialog is cancelled; else the
  // search as StartSearch.
  void DoStartSearch() override;
  // Takes Params as the dialog would; selects, or walks from the first
  // (last, backwards) record to the first record with a matching text.
  void StartSearch(const TMemoSearchParams& Params);
  // Adds the temporary request of every record whose text matches and
  // requeries; a failing requery takes it out again, requeries and shows
  // the error. Nothing while a search runs, without text, while the
  // dataset inserts or when the text leaves nothing to search for.
  void SelectRecords();

  TStringList* Descriptors() const { return descriptors_.get(); }
  TCustomConnection* Connection() const { return connection_; }
  const TMemoSearchParams& Params() const { return params_; }
  // Whether the text field has a full-text index (and is no text table's).
  bool IsFullText(const TMemoFieldRec& Field) const;

 protected:
  bool AskSearchParams() override;
  void ClearFound() override { foundRow_ = 0; }

 private:
  friend class tMemoSearchRowFilter;
  // A fresh, closed dataset of the related table as the detail of the walk.
  void PrepareDetail();
  void Run();
  // The text condition: false when nothing is to be searched.
  bool TextCondition(RequestType& Kind, std::string& Text) const;

  Owned<TStringList> descriptors_;
  TMemoSearchParams params_;
  TCustomConnection* connection_ = nullptr;
  std::string table_;
  TFullTextEngine engine_ = fteNone;
};

// "Поиск по тексту...": the grid's memo searcher becomes its last searcher
// (so that "Продолжить поиск..." continues it) and starts; nothing for a
// grid without a dataset.
void DBGridStartMemoSearch(TMDBGrid* Grid);

// Installs (true) or removes the application handler of the browser's
// "Поиск по тексту..." (kEvGridStartMemoSearch).
void InstallGridMemoSearch(bool Install);
