// The handlers that answer a TRecordColorizer: each evaluates an ordered
// table of stored requests over the browser's records once per data change
// and keeps, per request, the set of matching records; drawing then only
// tests membership. Colour handlers answer the row colour of the first
// request that holds the record; status handlers draw the icon of the first
// such request into the "Статус" cell.
//
// A handler frees itself with its colorizer. The wiring attaches handlers
// by creating them from the colorizer (the slots registered below under
// the class names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/colour/record_colorizer.h"
#include "core/bus/sbase_class.h"

class TColorizerHandlerMenu;
class TCustomConnection;
class TDataSet;
class tRootReq;
class tTabSelect;

// One row of a handler's request table.
struct TColorRequestRow {
  TColor Color;         // clDefault: leave the row's colour unchanged
  const char* Caption;  // the menu entry's; empty for handlers without menu
  const char* Icon;     // the picture's resource name; empty when none
  const char* Request;  // the stored request's resource name
};

class TBaseRecordColorizerHandler : public TSBaseClass {
  KALO_CLASS(TBaseRecordColorizerHandler, TSBaseClass)
 public:
  explicit TBaseRecordColorizerHandler(TRecordColorizer* Colorizer);
  TRecordColorizer* Colorizer() const { return colorizer_; }
  TTableBrowser* Browser() const { return colorizer_->get_Browser(); }
  TDataSet* DataSet() const;
  TCustomConnection* Connection() const;

 private:
  TRecordColorizer* colorizer_;
};

// One coloured request: the request (owned; nil when the program carries no
// resource of that name, which then matches nothing) and the matching
// records of the last evaluation (owned).
class TRequestListItem : public TSBaseClass {
  KALO_CLASS(TRequestListItem, TSBaseClass)
 public:
  TRequestListItem(TCustomConnection* Connection, const TColorRequestRow& Row);
  ~TRequestListItem() override;
  TRequestListItem(const TRequestListItem&) = delete;
  TRequestListItem& operator=(const TRequestListItem&) = delete;

  TCustomConnection* Connection() const { return connection_; }
  TColor Color() const { return color_; }
  tRootReq* Request() const { return request_.get(); }
  const std::string& Icon() const { return icon_; }
  const std::string& Caption() const { return caption_; }
  // Runs the request over a full copy of Selection and keeps the result.
  // After ExcludeEarlier found a shared part, and when the earlier item
  // holds this round's result, runs the shorter request over the copy less
  // the earlier item's records instead: the same records.
  void Evaluate(tTabSelect* Selection);
  // Whether the last evaluation holds physical record RecNo.
  bool Contains(int32_t RecNo) const;
  // When this request is "P and not (Q) and R" and Earlier's is "P and Q"
  // (root conditions compared by their stored forms), keeps "P and R" to
  // run in its place; answers whether it did. Earlier must outlive this
  // item and be evaluated before it.
  bool ExcludeEarlier(const TRequestListItem* Earlier);
  // The item whose records the evaluation leaves out; nil when none.
  const TRequestListItem* Excluded() const { return excluded_; }

 private:
  TCustomConnection* connection_;
  TColor color_;
  Owned<tRootReq> request_;
  std::string icon_;
  std::string caption_;
  std::string resource_;
  Owned<tTabSelect> matches_;
  const TRequestListItem* excluded_ = nullptr;
  Owned<tRootReq> shortened_;  // request_ without the negated part
};

class TBaseMultiColorRequestHandler : public TBaseRecordColorizerHandler {
  KALO_CLASS(TBaseMultiColorRequestHandler, TBaseRecordColorizerHandler)
 public:
  explicit TBaseMultiColorRequestHandler(TRecordColorizer* Colorizer);
  ~TBaseMultiColorRequestHandler() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TRequestListItem* Items(int Index) const { return items_.at(Index).get(); }
  // The first item whose matching set holds the dataset's current record;
  // its index, or -1.
  int FindItem(TDataSet* DataSet) const;

  virtual bool IsActive() { return true; }
  // Each item in order runs its request over the browser's selection.
  virtual void Evaluate();
  virtual void LoadRequests() = 0;

 protected:
  // The end of a leaf's construction: the requests, then AfterLoad.
  void Start();
  // What the handler adds once its requests are loaded (the menu).
  virtual void AfterLoad() {}
  void LoadRequestTable(const std::vector<TColorRequestRow>& Rows);

 private:
  void hnd_DataEvent(TComEvent& Event);
  std::vector<Owned<TRequestListItem>> items_;
};

class TMultiColorRequestRecordColorizerHandler : public TBaseMultiColorRequestHandler {
  KALO_CLASS(TMultiColorRequestRecordColorizerHandler, TBaseMultiColorRequestHandler)
 public:
  explicit TMultiColorRequestRecordColorizerHandler(TRecordColorizer* Colorizer);
  void Evaluate() override;

 private:
  void hnd_RecordColor(TComEvent& Event);
};

// Colours with the menu of the registration lists.
class TRegRecordColorizerHandler : public TMultiColorRequestRecordColorizerHandler {
  KALO_CLASS(TRegRecordColorizerHandler, TMultiColorRequestRecordColorizerHandler)
 public:
  using TMultiColorRequestRecordColorizerHandler::TMultiColorRequestRecordColorizerHandler;

 protected:
  void AfterLoad() override;
};

class TRegistryRecordColorizerHandler : public TRegRecordColorizerHandler {
  KALO_CLASS(TRegistryRecordColorizerHandler, TRegRecordColorizerHandler)
 public:
  explicit TRegistryRecordColorizerHandler(TRecordColorizer* Colorizer);
  void LoadRequests() override;
};

class TRegRFRecordColorizerHandler : public TRegRecordColorizerHandler {
  KALO_CLASS(TRegRFRecordColorizerHandler, TRegRecordColorizerHandler)
 public:
  explicit TRegRFRecordColorizerHandler(TRecordColorizer* Colorizer);
  void LoadRequests() override;
};

class TRegProtRecordColorizerHandler : public TMultiColorRequestRecordColorizerHandler {
  KALO_CLASS(TRegProtRecordColorizerHandler, TMultiColorRequestRecordColorizerHandler)
 public:
  explicit TRegProtRecordColorizerHandler(TRecordColorizer* Colorizer);
  void LoadRequests() override;
};

class TRegPrRFRecordColorizerHandler : public TMultiColorRequestRecordColorizerHandler {
  KALO_CLASS(TRegPrRFRecordColorizerHandler, TMultiColorRequestRecordColorizerHandler)
 public:
  explicit TRegPrRFRecordColorizerHandler(TRecordColorizer* Colorizer);
  void LoadRequests() override;
};

// Status icons, with the menu; active only when the grid shows "Статус".
class TRegStatusRecordColorizerHandler : public TBaseMultiColorRequestHandler {
  KALO_CLASS(TRegStatusRecordColorizerHandler, TBaseMultiColorRequestHandler)
 public:
  explicit TRegStatusRecordColorizerHandler(TRecordColorizer* Colorizer);
  bool IsActive() override;
  TColorizerHandlerMenu* Menu() const { return menu_; }

 protected:
  void AfterLoad() override;

 private:
  void hnd_DrawStatusCell(TComEvent& Event);
  TColorizerHandlerMenu* menu_ = nullptr;  // frees itself with this handler
};

class TRegistryStatusRecordColorizerHandler : public TRegStatusRecordColorizerHandler {
  KALO_CLASS(TRegistryStatusRecordColorizerHandler, TRegStatusRecordColorizerHandler)
 public:
  explicit TRegistryStatusRecordColorizerHandler(TRecordColorizer* Colorizer);
  void LoadRequests() override;
};

class TRegRFStatusRecordColorizerHandler : public TRegStatusRecordColorizerHandler {
  KALO_CLASS(TRegRFStatusRecordColorizerHandler, TRegStatusRecordColorizerHandler)
 public:
  explicit TRegRFStatusRecordColorizerHandler(TRecordColorizer* Colorizer);
  void LoadRequests() override;
};
