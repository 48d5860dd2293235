// Incremental search in grids over engine tables: the texts the user types
// into the grid's filter row become requests of the data layer, one root
// request per searched column, kept here in typing order. A one-column
// search (field increment) narrows what the table shows by that column's
// request alone; an all-column search (full increment) requeries the table,
// whose filter step then applies the table's own requests and after them all
// column requests together (AND).
//
// Numbers and codes are searched by equality of the converted value; every
// other type by a wildcard mask that is never taken as a regular
// expression, so typed text cannot change what the search does. The typed
// text arrives in 1251 and is searched in the engine's OEM code page.
//
// A column of a joined table is searched in its own table through the
// transfer path from the browsed table; its request is found again by the
// field's number in that table and the path.
//
// The search object dies with its grid; nobody else owns it. UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"

class TMDBGrid;
class TGridFilter;
class TField;
class TDataSet;
class TTableBrowser;
class tTabSelect;
class tRootReq;
class tLimit;

// Asked once by every new search object (data: bool, in false): true makes
// its wildcard searches ignore letter case.
inline constexpr std::string_view kEvIncrSearchCaseInsensitive = "3PHRNFUOO";
// Create the search object of a browser's grid (application; data:
// TEvent_CreateGridIncrSearch; default: a TGridIncrSearch on the grid). A
// handler that makes a search object of its own class sets Handled.
inline constexpr std::string_view kEvCreateGridIncrSearch = "5D80A8I1Q";
struct TEvent_CreateGridIncrSearch {
  TTableBrowser* Browser = nullptr;
};

inline constexpr char _SIncrSearchUnknownLimitType[] =
    "Инкрементный поиск. Неизвестный тип границы запроса.";

class TGridIncrSearch : public TSBaseClass {
  KALO_CLASS(TGridIncrSearch, TSBaseClass)
 public:
  // Listens to the grid's search events and to the filter step of the
  // grid's dataset (which must be a TMeridDB_Table when searches run).
  explicit TGridIncrSearch(TMDBGrid* Grid);
  // Frees the column requests.
  ~TGridIncrSearch() override;

  TMDBGrid* Grid() const { return grid_; }
  TGridFilter* FilterHandler() const { return filterHandler_; }
  bool CaseInsensitive() const { return caseInsensitive_; }
  // The column requests in typing order (owned here).
  const std::vector<tRootReq*>& Requests() const { return requests_; }

  // A new search text (OEM) of a column: adds, changes in place or (for an
  // empty text) removes the column's request. Descendants build their own
  // requests with the helpers below.
  virtual void ProcessTextChanged(TField* Field, const std::string& Text);

  // A new column request for field `FieldNo` of the browsed selection with
  // `Text` as its value or mask; kept and returned. Conversion errors of the
  // text (a number that is no number) pass to the caller, nothing kept.
  tRootReq* AddIncREQ(int16_t FieldNo, const std::string& Text);
  // A new column request for field `FieldNo` with one wildcard condition
  // per text (all on that field, AND, in the given order; at least one);
  // kept and returned. Searches that match several masks on one column build theirs
  // with it.
  tRootReq* AddWildcardREQ(int16_t FieldNo, const std::vector<std::string>& Texts);
  // Puts a new text into the request's limit in place. A limit of a type
  // the search does not make raises the logged EError
  // _SIncrSearchUnknownLimitType.
  void SetupIncrementRequestData(tRootReq* Request, const std::string& Text);
  // Forgets and frees a kept request; nothing for one not kept.
  void DeleteIncrementRequest(tRootReq* Request);
  // The kept request of field `FieldNo` of the browsed selection; nil when
  // none.
  tRootReq* FindIncREQ(int16_t FieldNo);
  // The selection of the grid's engine table; nil when the grid shows
  // something else or the table is closed.
  tTabSelect* GetTable() const;
  // Narrows the selection by every kept request together.
  void ExecAllIncrReq();

  // The path from the browsed table to the table that owns field `FieldNo`
  // of `Selection`'s record (the browsed table's entry first, its source
  // field -1); nil for a field of the browsed table itself. The caller
  // disposes it.
  static PTransferInfo GetTransferInfoByFieldNumber(tTabSelect* Selection, int16_t FieldNo);

 private:
  void hnd_TextChanged(TComEvent& Event);
  void hnd_FieldIncrement(TComEvent& Event);
  void hnd_FullIncrement(TComEvent& Event);
  void hnd_RemoveFilter(TComEvent& Event);
  void hnd_InternalFilter(TComEvent& Event);
  void hnd_DataSetGone(TComEvent& Event);
  void FreeRequests();
  // The root over the browsed table with one condition `Op` on the field
  // per limit (the limits are owned from the call on, freed on failure).
  tRootReq* AddColumnREQ(int16_t FieldNo, RequestType Op, std::vector<tLimit*> Limits);
  bool FullAccess() const;
  // The filter step followed is that of the grid's present dataset (a
  // browser given another connection shows another dataset).
  void FollowDataSet();
  void SetupDataSetHandlers(bool Install);

  TMDBGrid* grid_;
  TGridFilter* filterHandler_;
  TDataSet* dataSet_ = nullptr;  // whose filter step is followed
  std::vector<tRootReq*> requests_;
  bool caseInsensitive_ = false;
};

// Installs (true) or removes the handler of "GFQK08AMF" that gives every
// browser over an engine table its search object (through "5D80A8I1Q").
void InstallKSIncrSearchSupport(bool Install);
// Makes every search object created afterwards ignore letter case in its
// wildcard searches (for applications; the libraries never call it); false
// takes the answer back.
void InstallIncrSearchCaseInsensitive(bool Install = true);
