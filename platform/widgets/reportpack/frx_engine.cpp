// The report engine (see frx_engine.h): walks the bands of each report page
// over the records of their connectors and places what they print on
// prepared pages.
#include "platform/widgets/reportpack/frx_engine.h"

#include <algorithm>
#include <map>

#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/reportpack/frx_expr.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/reportpack/frx_xml.h"

// Turns a report's design into prepared pages. PrepareReportPages makes a TEngine, whose Run finds
// the aggregates and then lays out the report pages: CollectBands sorts the bands into a tree of
// data nodes, RunNode steps through the records, ShowBand breaks pages, and Emit copies views as
// items with their text expanded. Text expansion gets fields, system variables and totals back
// from the engine. Layout hangs on the shared y_, top_ and left_, and totals on the order
// accumulate, print, reset.
int TfrxPreviewPages::AddPicture(const QImage& Image) {
  pictures_.push_back(Image);
  return static_cast<int>(pictures_.size()) - 1;
}

namespace {

// A data band with what belongs to it, in the order the page shows them.
struct TDataNode {
  TfrxDataBand* Band = nullptr;
  TfrxHeader* Header = nullptr;
  TfrxFooter* Footer = nullptr;
  std::vector<TfrxGroupHeader*> Groups;        // outermost first
  std::vector<TfrxGroupFooter*> GroupFooters;  // innermost first
  // Run in full for each record of Band, after the band itself has printed.
  std::vector<TDataNode> Details;
};

// There is one slot for each page-level band, so of two of a kind the lower one on the page wins.
// The bands still belong to the report.
struct TPageBands {
  TfrxReportTitle* Title = nullptr;
  TfrxReportSummary* Summary = nullptr;
  TfrxPageHeader* PageHeader = nullptr;
  TfrxPageFooter* PageFooter = nullptr;
  TfrxColumnHeader* ColumnHeader = nullptr;
  TfrxColumnFooter* ColumnFooter = nullptr;
  TfrxOverlay* Overlay = nullptr;
  std::vector<TDataNode> Data;
};

template <class T>
T* As(TfrxComponent* c) {
  return dynamic_cast<T*>(c);
}

// Reads structure from vertical position: headers and group headers wait for the next data band
// below them, while footers go to the last data band above. A header with no data band below it is
// dropped.
TPageBands CollectBands(const TfrxReportPage* page) {
  TPageBands result;
  std::vector<TfrxBand*> bands;
  for (TfrxComponent* c : page->Objects()) {
    if (auto* b = As<TfrxBand>(c)) bands.push_back(b);
  }
  // A stable sort keeps bands with equal Top in design order, so the result does not vary between
  // runs.
  std::stable_sort(bands.begin(), bands.end(),
                   [](TfrxBand* a, TfrxBand* b) { return a->Top() < b->Top(); });
  // Children are printed by their parents only.
  std::vector<TfrxBand*> children;
  for (TfrxBand* b : bands) {
    if (b->Child() != nullptr) children.push_back(b->Child());
  }
  TfrxHeader* header = nullptr;
  std::vector<TfrxGroupHeader*> groups;
  // Nodes are built in a tree of vectors; pointers into them stay valid
  // only until the vector grows, so the tree is filled through indices.
  struct Path {
    std::vector<size_t> Indices;
  };
  // Holds one path for each level down to the last data band, so its size is that band's level and
  // open.back() leads to it.
  std::vector<Path> open;  // open[level-1]: path to the last node of that level
  auto nodeAt = [&](const Path& p) -> TDataNode& {
    TDataNode* n = &result.Data[p.Indices[0]];
    for (size_t i = 1; i < p.Indices.size(); ++i) n = &n->Details[p.Indices[i]];
    return *n;
  };
  for (TfrxBand* b : bands) {
    if (std::find(children.begin(), children.end(), b) != children.end()) continue;
    if (auto* t = As<TfrxReportTitle>(b))
      result.Title = t;
    else if (auto* s = As<TfrxReportSummary>(b))
      result.Summary = s;
    else if (auto* ph = As<TfrxPageHeader>(b))
      result.PageHeader = ph;
    else if (auto* pf = As<TfrxPageFooter>(b))
      result.PageFooter = pf;
    else if (auto* ch = As<TfrxColumnHeader>(b))
      result.ColumnHeader = ch;
    else if (auto* cf = As<TfrxColumnFooter>(b))
      result.ColumnFooter = cf;
    else if (auto* o = As<TfrxOverlay>(b))
      result.Overlay = o;
    else if (auto* h = As<TfrxHeader>(b))
      header = h;
    else if (auto* g = As<TfrxGroupHeader>(b))
      groups.push_back(g);
    else if (auto* d = As<TfrxDataBand>(b)) {
      TDataNode node;
      node.Band = d;
      node.Header = header;
      // The group headers were collected from top to bottom, which makes the topmost one the
      // outermost group.
      node.Groups = groups;
      header = nullptr;
      groups.clear();
      size_t level = static_cast<size_t>(std::clamp(d->Level(), 1, 6));
      // For bands of levels 1, 2, 2, 1, 3 the first gets two details and the fourth becomes a
      // second master. The last is cut from level 3 to 2, because only one level is open, and
      // becomes that master's detail.
      if (level > open.size() + 1) level = open.size() + 1;  // a detail without master
      Path path;
      if (level == 1) {
        result.Data.push_back(std::move(node));
        path.Indices = {result.Data.size() - 1};
      } else {
        TDataNode& master = nodeAt(open[level - 2]);
        master.Details.push_back(std::move(node));
        path.Indices = open[level - 2].Indices;
        path.Indices.push_back(master.Details.size() - 1);
      }
      // Forgets deeper levels, so that a later detail cannot attach below a master that has
      // already been left.
      open.resize(level);
      open[level - 1] = path;
    } else if (auto* f = As<TfrxFooter>(b)) {
      if (!open.empty()) nodeAt(open.back()).Footer = f;
    } else if (auto* gf = As<TfrxGroupFooter>(b)) {
      if (!open.empty()) nodeAt(open.back()).GroupFooters.push_back(gf);
    }
  }
  return result;
}

// The running values of one aggregate expression in one cell. Min and Max mean something only
// while Count is above zero.
struct TAggregate {
  const TfrxCustomMemoView* Memo;
  std::string Expr;
  TfrxAggregateCall Call;
  double Sum = 0, Min = 0, Max = 0;
  int Count = 0;
};

// Holds the state of one run and answers the expression code's questions about the current record,
// page and totals.
class TEngine : public TfrxExprContext {
 public:
  TEngine(TfrxReport* Report, TfrxPreviewPages* Pages) : report_(Report), pages_(Pages) {}

  void Run() {
    // Pages may already hold earlier pages. The page limit and the total count from here, and
    // those earlier pages stay untouched.
    firstPage_ = pages_->Count();
    // Read once, so that all pages show the same date and time however long the run takes.
    now_ = Now();
    CollectAggregates();
    // Pages that a sub-report shows are gathered first, so that the loop below does not print them
    // a second time on their own.
    std::vector<TfrxReportPage*> subPages;
    for (TfrxComponent* c : report_->AllObjects()) {
      if (auto* s = As<TfrxSubreport>(c)) {
        if (s->Page() != nullptr) subPages.push_back(s->Page());
      }
    }
    for (int i = 0; i < report_->PagesCount(); ++i) {
      auto* page = As<TfrxReportPage>(report_->Pages(i));
      if (page == nullptr || As<TfrxDMPPage>(page) != nullptr) continue;
      if (std::find(subPages.begin(), subPages.end(), page) != subPages.end()) continue;
      RunPage(page);
    }
    // TotalPages# is known only now.
    std::string total = std::to_string(pages_->Count() - firstPage_);
    // Expanded texts may carry a mark in place of the total. It can be filled in only after the
    // last page of the last design page exists.
    for (int i = firstPage_; i < pages_->Count(); ++i) {
      for (auto& item : const_cast<TfrxPreparedPage&>(pages_->Page(i)).Items) {
        size_t at;
        while ((at = item.Text.find(kFrxTotalPagesMark)) != std::string::npos)
          item.Text.replace(at, sizeof kFrxTotalPagesMark - 1, total);
      }
    }
  }

  // TfrxExprContext
  bool FieldValue(const TfrxFieldRef& Ref, Variant* Value) override {
    TfrxDataSet* ds = report_->DataSets()->Find(Ref.DataSet);
    // False means the name is not known at all; a known field past the last record gives true with
    // Null. Accumulate skips both cases.
    if (ds == nullptr || !ds->HasField(Ref.Field)) return false;
    *Value = ds->Eof() ? Null() : ds->Value(Ref.Field);
    return true;
  }

  bool SystemVariable(const std::string& Name, Variant* Value) override {
    if (SameText(Name, "Page") || SameText(Name, "Page#"))
      *Value = pageNo_;
    else if (SameText(Name, "TotalPages#"))
      *Value = Variant();
    else if (SameText(Name, "Line#"))
      *Value = line_;
    else if (SameText(Name, "Date"))
      *Value = Variant::FromDate(double(int64_t(now_)));
    else if (SameText(Name, "Time"))
      *Value = Variant::FromDate(now_ - double(int64_t(now_)));
    else
      return false;
    return true;
  }

  // Looks up by cell and by exact expression text, so the same SUM in two cells has two separate
  // totals, each reset with its own band.
  bool AggregateValue(const TfrxCustomMemoView* Memo, const std::string& Expr,
                      Variant* Value) override {
    for (TAggregate& a : aggregates_) {
      if (a.Memo != Memo || a.Expr != Expr) continue;
      const std::string& f = a.Call.Function;
      if (f == "COUNT")
        *Value = a.Count;
      else if (a.Count == 0)
        *Value = f == "SUM" ? Variant(0.0) : Null();
      else if (f == "SUM")
        *Value = a.Sum;
      else if (f == "MIN")
        *Value = a.Min;
      else if (f == "MAX")
        *Value = a.Max;
      else
        *Value = a.Sum / a.Count;
      return true;
    }
    return false;
  }

 private:
  // Has to run before the first page, since Accumulate feeds only the aggregates listed here.
  void CollectAggregates() {
    for (TfrxComponent* c : report_->AllObjects()) {
      auto* memo = As<TfrxCustomMemoView>(c);
      if (memo == nullptr) continue;
      for (const std::string& e : MemoExpressions(memo)) {
        std::string body = e;
        size_t tag = body.rfind(" #");
        // Cuts off a trailing part that starts with " #" before parsing. The uncut text stays in
        // the entry, because AggregateValue compares against it.
        if (tag != std::string::npos) body = body.substr(0, tag);
        TAggregate a{memo, e, {}};
        if (ParseAggregate(body, &a.Call)) aggregates_.push_back(a);
      }
    }
  }

  // Adds the current record to the aggregates that name this band. RunNode calls it once per
  // record, before the band prints, so a running total in the band includes its own record.
  void Accumulate(const TfrxDataBand* band) {
    for (TAggregate& a : aggregates_) {
      if (!SameText(a.Call.Band, band->Name())) continue;
      // Flag bit 1 makes records count even when their band is invisible.
      if (!band->Visible() && (a.Call.Flags & 1) == 0) continue;
      double v = 0;
      // COUNT reads no field, so it counts records whose fields are Null as well.
      if (a.Call.Function != "COUNT") {
        Variant value;
        // Null values leave Count alone too, so the average of 10, Null and 20 is 15, not 10.
        if (!FieldValue(a.Call.Argument, &value) || value.IsClear()) continue;
        try {
          v = value.ToDouble();
        } catch (Exception&) {
          continue;  // a text among numbers does not count
        }
      }
      // The first value is taken as it is. Compared with the initial 0, the minimum of 5 and 8
      // would come out as 0.
      if (a.Count == 0 || v < a.Min) a.Min = v;
      if (a.Count == 0 || v > a.Max) a.Max = v;
      a.Sum += v;
      ++a.Count;
    }
  }

  // After a cell showed its aggregate, the next group counts afresh.
  void ResetAggregates(const TfrxBand* band) {
    for (TAggregate& a : aggregates_) {
      // Flag bit 2 keeps the total running through the whole report instead of starting afresh
      // after each print.
      if ((a.Call.Flags & 2) != 0) continue;
      if (a.Memo->Parent() != band) continue;
      a.Sum = a.Min = a.Max = 0;
      a.Count = 0;
    }
  }

  // The page, its bands and its sizes are set before NewPage, which reads them all. Page numbers
  // restart at 1 for each design page, so the first-page rules apply to each one separately.
  void RunPage(TfrxReportPage* page) {
    page_ = page;
    bands_ = CollectBands(page);
    pageWidth_ = MMToFrxPixels(page->PaperWidth());
    pageHeight_ = MMToFrxPixels(page->PaperHeight());
    left_ = MMToFrxPixels(page->LeftMargin());
    pageNo_ = 0;
    NewPage();
    if (bands_.Title != nullptr) ShowBand(bands_.Title);
    for (TDataNode& node : bands_.Data) RunNode(node);
    if (bands_.Summary != nullptr) ShowBand(bands_.Summary);
    // Only this call passes true; pages ended by a break inside ShowBand are never taken for the
    // last.
    EndPage(true);
  }

  void RunSubreport(TfrxSubreport* sub, double top) {
    TfrxReportPage* page = sub->Page();
    // Stops a sub-report whose page leads back to itself, which would otherwise recurse without
    // end.
    if (page == nullptr || depth_ > kFrxMaxNesting) return;
    ++depth_;
    TPageBands saved = bands_;
    double savedLeft = left_;
    TPageBands inner = CollectBands(page);
    // The sub-report's page decorations are not the parent's: only its
    // title, data and summary print, where the sub-report stands.
    left_ += sub->Left();
    y_ = top;
    if (inner.Title != nullptr) ShowBand(inner.Title);
    for (TDataNode& node : inner.Data) RunNode(node);
    if (inner.Summary != nullptr) ShowBand(inner.Summary);
    left_ = savedLeft;
    bands_ = saved;
    --depth_;
  }

  // Prints one data band with its headers, groups, details and footers. Each call starts the data
  // set over, so a detail is walked from its first record again for every master record.
  void RunNode(TDataNode& node) {
    TfrxDataBand* band = node.Band;
    TfrxDataSet* ds = band->DataSet();
    int rows = 0;
    // Without a data set the band prints RowCount times.
    auto more = [&] { return ds != nullptr ? !ds->Eof() : rows < band->RowCount(); };
    if (ds != nullptr) ds->First();
    // No records means no header, groups or footer either.
    if (!more()) return;
    if (node.Header != nullptr) ShowBand(node.Header);
    std::vector<std::string> last(node.Groups.size());
    bool first = true;
    while (more()) {
      std::vector<std::string> now;
      for (TfrxGroupHeader* g : node.Groups) now.push_back(GroupValue(g));
      // The index of the outermost group whose value changed, or the number of groups when none
      // did. With last values A, X, a record A, Y gives 1 and reopens only the inner group, while
      // B, X gives 0 and reopens both. The first record opens all of them.
      size_t changed = first ? 0 : node.Groups.size();
      for (size_t i = 0; !first && i < now.size(); ++i) {
        if (now[i] != last[i]) {
          changed = i;
          break;
        }
      }
      // Closing comes before Accumulate adds the new record, so the footers total only the
      // finished group.
      if (!first && changed < node.Groups.size()) CloseGroups(node, changed);
      for (size_t i = changed; i < node.Groups.size(); ++i) ShowBand(node.Groups[i]);
      last = now;
      first = false;
      line_ = ds != nullptr ? ds->RecNo() : rows + 1;
      Accumulate(band);
      ShowBand(band);
      // Details run before Next, so that their cells can still read the master's current record.
      for (TDataNode& detail : node.Details) RunNode(detail);
      if (ds != nullptr) ds->Next();
      ++rows;
    }
    CloseGroups(node, 0);
    if (node.Footer != nullptr) ShowBand(node.Footer);
  }

  // Prints the footers of the groups from the innermost down to `from`.
  void CloseGroups(TDataNode& node, size_t from) {
    size_t n = node.Groups.size();
    // Footers are matched to groups from the inside out. With three groups and from = 1, the two
    // innermost footers print; if there are fewer footers than groups, they count as those of the
    // innermost groups.
    for (size_t k = 0; k < node.GroupFooters.size() && k < n - from; ++k) {
      ShowBand(node.GroupFooters[k]);
    }
  }

  // Gives the group's value as plain text, since RunNode compares one record with the next by
  // string.
  std::string GroupValue(TfrxGroupHeader* g) {
    std::string cond = g->Condition();
    if (cond.size() >= 2 && cond.front() == '[' && cond.back() == ']')
      cond = cond.substr(1, cond.size() - 2);
    TfrxFieldRef ref;
    Variant v;
    if (ParseFieldRef(cond, &ref) && FieldValue(ref, &v)) return PlainFrxValue(v);
    return cond;  // a condition this engine cannot evaluate never changes
  }

  // A stretched band grows to its lowest object: height 20 with a cell at 15 that is 30 high gives
  // 45. It never shrinks below its design height.
  double BandHeight(TfrxBand* band) {
    double h = band->Height();
    if (!band->Stretched()) return h;
    for (TfrxComponent* c : band->Objects()) h = std::max(h, c->Top() + c->Height());
    return h;
  }

  // Prints a band at y_, breaking the page first if needed, then its sub-reports and its child
  // band.
  void ShowBand(TfrxBand* band) {
    if (!band->Visible()) {
      if (band->PrintChildIfInvisible() && band->Child() != nullptr) ShowBand(band->Child());
      return;
    }
    double h = BandHeight(band);
    bool pageBand = band == bands_.PageHeader || band == bands_.PageFooter ||
                    band == bands_.ColumnHeader || band == bands_.ColumnFooter ||
                    band == bands_.Overlay;
    // Nothing printed below the headers yet means that the page is already new, so no blank page
    // is added. The half pixel absorbs rounding.
    if (!pageBand && (band->StartNewPage() && y_ > top_ + 0.5)) {
      EndPage(false);
      NewPage();
    }
    // With a free bottom of 1000, a band 40 high at 980 moves to the next page. A band taller than
    // a whole page prints at the top and runs over, because breaking again would not make it fit.
    if (!pageBand && y_ + h > FreeBottom() && y_ > top_ + 0.5) {
      EndPage(false);
      NewPage();
    }
    Emit(band, y_);
    y_ += h;
    // Has to follow Emit, which reads the totals for this band's cells.
    ResetAggregates(band);
    for (TfrxComponent* c : band->Objects()) {
      if (auto* sub = As<TfrxSubreport>(c)) {
        double after = y_;
        RunSubreport(sub, y_ - h + sub->Top());
        y_ = std::max(y_, after);
      }
    }
    // The second test keeps a band that names itself as its child from printing forever.
    if (band->Child() != nullptr && band->Child() != band) ShowBand(band->Child());
  }

  // For bands at fixed places: it neither breaks the page nor moves y_, so NewPage and EndPage can
  // call it without calling each other again.
  void ShowBandAt(TfrxBand* band, double y) {
    if (band == nullptr || !band->Visible()) return;
    Emit(band, y);
    ResetAggregates(band);
  }

  // Where records must stop. A page 1100 high with a margin of 40, a page footer of 30 and a
  // column footer of 20 leaves 1010. The footers' room is kept on every page, also where EndPage
  // does not print the page footer.
  double FreeBottom() const {
    double bottom = pageHeight_ - MMToFrxPixels(page_->BottomMargin());
    if (bands_.PageFooter != nullptr) bottom -= bands_.PageFooter->Height();
    if (bands_.ColumnFooter != nullptr) bottom -= bands_.ColumnFooter->Height();
    return bottom;
  }

  void NewPage() {
    // Checked before the page is added, so a run never makes more than the limit; the pages made
    // so far stay in the list when this throws.
    if (pages_->Count() - firstPage_ >= kFrxMaxPreparedPages) {
      throw EfrxEngineError(
          Format("Отчет длиннее %d страниц: подготовка остановлена", kFrxMaxPreparedPages));
    }
    TfrxPreparedPage& page = pages_->AddPage();
    page.Width = pageWidth_;
    page.Height = pageHeight_;
    ++pageNo_;
    top_ = y_ = MMToFrxPixels(page_->TopMargin());
    // The overlay leaves y_ alone, so headers and data are placed over the same area.
    if (bands_.Overlay != nullptr) ShowBandAt(bands_.Overlay, y_);
    if (bands_.PageHeader != nullptr && (pageNo_ > 1 || bands_.PageHeader->PrintOnFirstPage())) {
      ShowBandAt(bands_.PageHeader, y_);
      y_ += bands_.PageHeader->Height();
    }
    if (bands_.ColumnHeader != nullptr) {
      ShowBandAt(bands_.ColumnHeader, y_);
      y_ += bands_.ColumnHeader->Height();
    }
    // Moved below the headers, top_ now marks an empty page body for the break tests in ShowBand.
    top_ = y_;
  }

  void EndPage(bool last) {
    double bottom = FreeBottom();
    if (bands_.ColumnFooter != nullptr) ShowBandAt(bands_.ColumnFooter, bottom);
    TfrxPageFooter* footer = bands_.PageFooter;
    // The footer obeys the first-page setting on page 1 and the last-page setting at the end. A
    // report of a single page follows the first-page setting alone.
    if (footer != nullptr && (pageNo_ > 1 || footer->PrintOnFirstPage()) &&
        (!last || footer->PrintOnLastPage() || pageNo_ == 1)) {
      ShowBandAt(footer, pageHeight_ - MMToFrxPixels(page_->BottomMargin()) - footer->Height());
    }
  }

  void Emit(TfrxBand* band, double top) {
    TfrxPreparedPage& page = pages_->LastPage();
    for (TfrxComponent* c : band->Objects()) {
      auto* view = As<TfrxView>(c);
      // Sub-reports print nothing themselves; ShowBand runs their pages after the band.
      if (view == nullptr || !view->Visible() || As<TfrxSubreport>(view) != nullptr) continue;
      TfrxPreparedItem item;
      if (!PreparedItemOfView(view, item)) continue;
      // Changes band coordinates to page coordinates: a cell at 10, 5 in a band at 200 with a left
      // margin of 40 lands at 50, 205.
      item.Left += left_;
      item.Top += top;
      item.BandName = band->Name();
      if (auto* memo = As<TfrxCustomMemoView>(view)) {
        // Expanded now, while the data sets stand on the record being printed.
        item.Text = ExpandMemoText(memo, *this);
      } else if (auto* picture = As<TfrxPictureView>(view)) {
        QImage image = picture->Picture()->Image();
        // The object's own picture comes first, and the report's cache is asked only when it has
        // none.
        if (image.isNull()) image = report_->PictureCache()->Get(picture->ImageIndex());
        if (!image.isNull()) item.PictureIndex = PictureIndexOf(picture, image);
      }
      // Counts items over all pages of the run, which bounds memory even when the pages are few.
      if (++items_ > kFrxMaxPreparedItems) {
        throw EfrxEngineError("Отчет содержит слишком много элементов: подготовка остановлена");
      }
      page.Items.push_back(std::move(item));
    }
  }

  // One copy of a picture object's image however often it prints.
  int PictureIndexOf(const TfrxPictureView* view, const QImage& image) {
    // Looked up by object, not by image content, so two objects with the same picture add two
    // entries.
    auto found = pictureIndex_.find(view);
    if (found != pictureIndex_.end()) return found->second;
    int index = pages_->AddPicture(image);
    pictureIndex_[view] = index;
    return index;
  }

  TfrxReport* report_;
  TfrxPreviewPages* pages_;
  TfrxReportPage* page_ = nullptr;
  TPageBands bands_;
  std::vector<TAggregate> aggregates_;
  std::map<const TfrxPictureView*, int> pictureIndex_;
  // All in pixels: y_ is where the next band goes, top_ where the body of the current page starts,
  // and left_ what is added to each item's position.
  double pageWidth_ = 0, pageHeight_ = 0, left_ = 0, top_ = 0, y_ = 0;
  int pageNo_ = 0, line_ = 0, firstPage_ = 0, depth_ = 0;
  size_t items_ = 0;
  TDateTime now_ = 0;
};

}  // namespace

// Copies the look of a view, with its position still relative to the band. Text and picture index
// are left for the caller. On false the item is already partly filled and has to be thrown away.
bool PreparedItemOfView(TfrxView* View, TfrxPreparedItem& Item) {
  Item.Left = View->Left();
  Item.Top = View->Top();
  Item.Width = View->Width();
  Item.Height = View->Height();
  Item.ObjectName = View->Name();
  Item.Fill = View->Color();
  Item.FrameTyp = View->Frame()->Typ();
  Item.FrameColor = View->Frame()->Color();
  Item.FrameWidth = View->Frame()->Width();
  Item.FrameStyle = View->Frame()->Style();
  Item.FontName = View->Font()->Name();
  Item.FontSize = View->Font()->Size();
  Item.FontStyle = View->Font()->Style();
  Item.FontColor = View->Font()->Color();
  if (auto* memo = As<TfrxCustomMemoView>(View)) {
    // Tested inside the general memo case, since this class is a memo as well and would otherwise
    // pass as ordinary text.
    if (As<TfrxDMPMemoView>(View) != nullptr) return false;
    Item.Kind = pkText;
    Item.HAlign = memo->HAlign();
    Item.VAlign = memo->VAlign();
    Item.WordWrap = memo->WordWrap();
    Item.Rotation = memo->Rotation();
  } else if (auto* line = As<TfrxCustomLineView>(View)) {
    if (As<TfrxDMPLineView>(View) != nullptr) return false;
    Item.Kind = pkLine;
    Item.Diagonal = line->Diagonal();
  } else if (auto* shape = As<TfrxShapeView>(View)) {
    Item.Kind = pkShape;
    Item.Shape = shape->Shape();
  } else if (As<TfrxPictureView>(View) != nullptr) {
    Item.Kind = pkPicture;
  } else {
    return false;
  }
  return true;
}

// A new engine for each call keeps totals, page numbers and the picture index from carrying over
// between runs.
void PrepareReportPages(TfrxReport* Report, TfrxPreviewPages* Pages) {
  TEngine engine(Report, Pages);
  engine.Run();
}
