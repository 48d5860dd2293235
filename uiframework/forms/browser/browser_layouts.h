// The layouts of table browsers: what the user shaped (the joins and sorts
// of the dataset, the grid's columns, the browser's bounds) as a stored
// component, the grid layout that waits for the dataset to open, the
// default layout from the table description, the application event that
// applies a named layout, and the rebuild of the dataset at idle time after
// its layout changed.
//
// Stream form (a "TPF0" component stream, platform/classes/component_format.h):
//
//   object TableBrowserLayout: TTableBrowserLayout   Left, Top, Width, Height
//     object DataSetLayout: TDataSetLayout           (dataset_layout.h)
//       object Joins: TJoinInfo ...  object Sorts: TSortInfo ...
//     object GridLayout: TGridLayout                 (grid_layout.h)
//       object Columns: TColumnInfo
//         object Item1: TColumnItem ...
//
// A browser that streams itself into a form resource writes the same
// without bounds (TInternalTableBrowserLayout) under the name "Layout".
//
// InstallTableBrowserLayouts makes the browsers use these: it answers the
// browser's layout hooks (table_browser.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "descriptions/components/factory.h"
#include "uiframework/datasets/object_xml.h"

class TCustomConnection;
class TDataSet;
class TDataSetLayout;
class TGridLayout;
class TIdleClient;
class TTableBrowser;

// On the application list: apply the layout of this kind to the browser
// (data: TEvent_TableBrowser_ApplyLayout; default: the default layout when
// the browser has no pending grid layout). The layout store answers with
// the stored layout of the browser's table and sets Handled.
inline constexpr std::string_view kEvTableBrowserApplyLayout = "CSB2QSPS7";
struct TEvent_TableBrowser_ApplyLayout {
  TTableBrowser* Browser = nullptr;
  // "View", "Choice", or empty (the browser's "LayoutKind").
  std::string LayoutName;
};
// On the browser: a rebuilt dataset got its new columns (data:
// TEvent_TableBrowser_ColumnsRebuilt; no default).
inline constexpr std::string_view kEvTableBrowserColumnsRebuilt = "J7A04NKNH";
struct TEvent_TableBrowser_ColumnsRebuilt {
  TTableBrowser* Browser = nullptr;
};
// The browser's attribute naming the kind of layout it shows.
inline constexpr char kLayoutKindAttr[] = "LayoutKind";
inline constexpr char kLayoutKindView[] = "View";
inline constexpr char kLayoutKindChoice[] = "Choice";

class TInternalTableBrowserLayout : public factory::tSComponent {
  KALO_CLASS(TInternalTableBrowserLayout, factory::tSComponent)
 public:
  // Empty, for reading.
  explicit TInternalTableBrowserLayout(TComponent* Owner = nullptr);
  // A snapshot named "TableBrowserLayout": copies of the dataset's joins
  // (those no field uses left out) and sorts, and a copy of the pending
  // grid layout, else the grid's columns.
  TInternalTableBrowserLayout(TComponent* Owner, TTableBrowser* Browser);

  // Puts the layout on the browser: entries naming fields the table lacks
  // are dropped, the dataset is closed, given the joins and sorts, the grid
  // layout becomes the browser's (it moves there), and the dataset opens
  // again when it was open. The caller frees the layout afterwards.
  virtual void Apply(TTableBrowser* Browser);

  // The children; nil when absent.
  TDataSetLayout* DataSetLayout() const { return dataSetLayout_; }
  TGridLayout* GridLayout() const { return gridLayout_; }

  void Loaded() override;
  // DataSetLayout, then GridLayout.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSetLayout* dataSetLayout_ = nullptr;
  TGridLayout* gridLayout_ = nullptr;
};

class TTableBrowserLayout : public TInternalTableBrowserLayout {
  KALO_CLASS(TTableBrowserLayout, TInternalTableBrowserLayout)
 public:
  explicit TTableBrowserLayout(TComponent* Owner = nullptr) : TInternalTableBrowserLayout(Owner) {}
  // Also the browser's position and size.
  TTableBrowserLayout(TComponent* Owner, TTableBrowser* Browser);
  // The bounds first, then the rest.
  void Apply(TTableBrowser* Browser) override;

  int32_t Left() const { return left_; }
  void SetLeft(int32_t Value) { left_ = Value; }
  int32_t Top() const { return top_; }
  void SetTop(int32_t Value) { top_ = Value; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value) { height_ = Value; }

 private:
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// The classes a stored browser layout may name.
const TObjectXMLClasses& TableBrowserLayoutClasses();

// The pending grid layout: the layout the grid takes when the dataset
// opens next. InsertGridLayout makes Layout pending (the browser owns it
// from then on, the old one is freed); false when it already was, or for
// nil. SetGridLayout applies it at once when the dataset is open (and frees
// it). RebuildGridLayout shows the pending layout's columns strictly and
// frees it, or else lets the grid drop the columns the dataset lost.
bool InsertGridLayout(TTableBrowser* Browser, TGridLayout* Layout);
void SetGridLayout(TTableBrowser* Browser, TGridLayout* Layout);
void RebuildGridLayout(TTableBrowser* Browser);

// Drops the columns that name fields the dataset's table description does
// not know (nothing without a description or a layout): a stored layout may
// be older than the table.
void ValidateGridLayout(TGridLayout* Layout, TDataSet* DataSet);

// Sends kEvTableBrowserApplyLayout.
void SendApplyLayout(TTableBrowser* Browser, const std::string& LayoutName);
// The default grid layout of the browser's table as its grid layout, on the
// meaningful field when the browser's "LayoutKind" is "Choice".
void ApplyTableBrowserDefaultLayout(TTableBrowser* Browser);

// The joins of the dataset that neither its fields nor the pending grid
// layout's columns use are removed (sorts keep theirs).
void RemoveUnusedJoins(TTableBrowser* Browser);
// The same for a stored dataset layout, over the dataset's fields.
void RemoveUnusedJoins(TDataSetLayout* Layout, TDataSet* DataSet);

// Rebuilds a browser's dataset at idle time once its layout changed, and
// opens it at idle time when asked. One for each browser, which owns it.
class TIdleDatasetRebuildHandler : public TSBaseClass {
  KALO_CLASS(TIdleDatasetRebuildHandler, TSBaseClass)
 public:
  // Its idle client runs on the browser's idle manager, is held back while
  // the connection runs an asynchronous request, and starts disabled.
  explicit TIdleDatasetRebuildHandler(TTableBrowser* Browser);
  ~TIdleDatasetRebuildHandler() override;

  // Moves the watch from the old dataset to this one (nil allowed).
  void SetDataSet(TDataSet* DataSet);
  // Open the closed dataset at the next idle time.
  void NeedOpen();
  // One idle turn: opens a closed dataset that was asked to open; else,
  // with an open dataset whose masters are settled, rebuilds it and, when
  // its joins changed, rebuilds the grid's columns and sends
  // kEvTableBrowserColumnsRebuilt.
  void IdleRequery();
  TIdleClient* Client() const { return FClient; }

 private:
  void hnd_LayoutChanged(TComEvent& Event);
  void hnd_Rebuilt(TComEvent& Event);
  void hnd_NeedUpdate(TComEvent& Event);
  void hnd_DataSetFree(TComEvent& Event);
  void Watch(bool Install);

  TDataSet* FDataSet = nullptr;
  TIdleClient* FClient;  // owned
  TTableBrowser* FBrowser;
  bool FNeedOpen = false;
};

// The browser's change-of-view command (browser_change_view.cpp): on an
// open dataset, runs the view settings dialog (change_view_dbgrid.h) over
// the grid's columns and the dataset's joins and sort; on OK the columns
// the grid shows keep their widths, the new columns wait as the pending
// layout, the joins and sort go to the dataset (announced as a change of
// joins) and the browser's form takes the caption.
void DoChangeView(TTableBrowser* Browser);

// Makes every browser use these layouts (true) or none (false).
void InstallTableBrowserLayouts(bool Install);
