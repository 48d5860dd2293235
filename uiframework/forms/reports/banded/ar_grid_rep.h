// The banded grid: a control that shows a banded report (TARRep) as rows of
// cells, with a gutter of band titles at the left, an optional number of
// fixed bands at the top that do not scroll, and the rest scrolling both
// ways. It keeps one current cell and a set of selected cells, moves them
// with the keyboard, merges adjacent selected cells and adds and deletes
// bands so that its selection and scrolling stay consistent.
//
// Coordinates are client pixels: the area left of the two scroll bars. A
// cell's rectangle starts one pixel right of its left offset plus the
// gutter, less LeftX; bands at or beyond FixedBands move up by TopY.
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/extctrls.h"
#include "uiframework/forms/reports/banded/ar_rtf.h"
#include "uiframework/reports/banded/ar_rep.h"

class QScrollBar;

// The band title's own drawing, when the names are not shown.
using TARDrawBandTitleEvent =
    Delegate<void(TObject* Sender, int32_t BandIndex, TCanvas* Canvas, const TRect& Rect)>;

// The scroll requests of the bars and of their messages.
enum TARScrollCode : uint8_t {
  sbLineUp,
  sbLineDown,
  sbPageUp,
  sbPageDown,
  sbThumbPosition,
  sbThumbTrack
};

class TARGridRep : public TCustomControl {
  KALO_CLASS(TARGridRep, TCustomControl)
 public:
  TARGridRep() : TARGridRep(nullptr) {}
  explicit TARGridRep(TComponent* AOwner);
  ~TARGridRep() override;

  TARRep* Rep() const { return rep_.get(); }

  // ---- geometry
  // Empty for indexes out of range; a merged cell covers all its bands.
  TRect CellRect(int32_t Band, int32_t Cell) const;
  // CellRect cut to the visible area (and, for scrolling bands, below the
  // fixed ones).
  TRect CellClipRect(int32_t Band, int32_t Cell) const;
  TRect BandRect(int32_t Band) const;
  TRect BandClipRect(int32_t Band) const;
  // The rectangles the moving frame uses; here those of the cell.
  virtual TRect FrameCellRect(int32_t Band, int32_t Cell) const { return CellRect(Band, Cell); }
  virtual TRect FrameCellClipRect(int32_t Band, int32_t Cell) const {
    return CellClipRect(Band, Cell);
  }
  // The cell and band under a point (-1 when none); in the gutter only the
  // band. A point on the edge of two cells is the left one.
  void MouseToCell(int32_t X, int32_t Y, int32_t& Cell, int32_t& Band) const;
  int32_t GetBandHeight(int32_t Band) const;
  int32_t GetBandCount() const { return rep_->BandCount(); }
  int32_t ClientW() const;
  int32_t ClientH() const;

  // ---- units and steps
  TARUnits Units() const { return units_; }
  // GridX and GridY are converted into the new unit.
  void SetUnits(TARUnits Value);
  long double GridX = 0, GridY = 0;
  double GetGridX() const { return static_cast<double>(GridX); }
  void SetGridX(double Value) { GridX = Value; }
  double GetGridY() const { return static_cast<double>(GridY); }
  void SetGridY(double Value) { GridY = Value; }
  long double AsUnits(long double Pixels) const { return ConvertUnits(uPix, units_, Pixels); }
  int32_t AsPix(long double X) const;
  int32_t GridXPix() const { return AsPix(GridX); }
  int32_t GridYPix() const { return AsPix(GridY); }
  static long double AlignToGrid(long double Step, long double X);

  // ---- layout and scrolling
  int32_t Gutter() const { return gutter_; }
  void SetGutter(int32_t Value);
  int32_t FixedBands() const { return fixedBands_; }
  // Clamped to 0..band count - 1.
  void SetFixedBands(int32_t Value);
  bool ShowBandTitle() const { return showBandTitle_; }
  void SetShowBandTitle(bool Value);
  int32_t LeftX() const { return leftX_; }
  int32_t TopY() const { return topY_; }
  // Clamped to 0..(range max - page) of the bar; a move shorter than the
  // visible width scrolls the contents instead of repainting all.
  void SetLeftX(int32_t Value);
  void SetTopY(int32_t Value);
  void UpdateScrolls();
  // A scroll request of a bar; one arriving while another is handled is
  // ignored.
  void HScroll(TARScrollCode Code);
  void VScroll(TARScrollCode Code);
  QScrollBar* HorzBar() const { return hbar_; }
  QScrollBar* VertBar() const { return vbar_; }

  // ---- text form
  TStrings* GetTemplate() { return rep_->GetARTemplate(); }
  void SetTemplate(TStrings* Lines);
  // The same for the stored form: the lines rebuilt from the report.
  TStrings* Template() const { return rep_->GetARTemplate(); }

  // ---- styles and options
  TSelectedCellStyle SelectedCellStyle() const { return selectedCellStyle_; }
  void SetSelectedCellStyle(TSelectedCellStyle Value);
  TFocusedCellStyle FocusedCellStyle() const { return focusedCellStyle_; }
  virtual void SetFocusedCellStyle(TFocusedCellStyle Value);
  TARRepOptions Options = 0;
  // Stored with the grid; they change nothing in its drawing.
  bool ShowRightMargin = false, ShowHiddenItems = false, ShowPrintProgress = true;
  // Marks for a designer, never part of the report: each cell outlined by
  // a dotted line and each band closed by a light line, so cells without
  // frame lines and empty bands can be seen and hit.
  bool DesignOutlines = false;
  int32_t Columns = 1;

  // ---- current cell and selection
  int32_t GetCurrBandIdx() const;
  TARBand* GetCurrBand();
  int32_t GetCurrCellIdx() const;
  TARCell* GetCurrCell();
  void SetCurrBandIdx(int32_t Value);
  void SetCurrCellIdx(int32_t Value);
  virtual void MoveToPriorBand();
  virtual void MoveToNextBand();
  // Toggles the cell in the selection (only with a current cell).
  void SelAdd(int32_t Band, int32_t Cell);
  void ClearSel();
  void SelAll();
  void SelRepaint();
  TARCell* GetSel(int32_t Index) const { return static_cast<TARCell*>(selList_.Get(Index)); }
  int32_t GetSelCount() const { return selList_.Count(); }
  void PageUp();
  void PageDown();

  // ---- bands through the control
  TARBand* NewBand();
  void DeleteBand(int32_t Index);
  void DeleteBands();
  void SetBandHeight(int32_t Band, int32_t Height);

  // ---- editing
  // Opens the cell editor (OnShowEditor, else the in-place editor of
  // ar_inplace_editor.h) when roEditing is set and OnCanEdit allows; false
  // otherwise.
  bool ShowEditor(char FirstChar);
  bool Editing = false;
  // Joins runs of adjacent selected cells of each band into their left
  // cell (values joined, widths added); true when any were joined.
  bool MergeSelectedCells();

  // Handles a key as the grid does; returns the key, 0 when consumed.
  virtual uint16_t GridKeyDown(uint16_t Key, TShiftState Shift);

  // Repaints one cell (not the current one while it is edited).
  void PaintCellAt(int32_t Band, int32_t Cell);
  virtual void PaintBandTitle(int32_t Band);
  // The grid's rich-text renderer becomes the one in use.
  void SetARRTF();

  TARSelectCellEvent OnSelectCell;
  TARSelectBandEvent OnSelectBand;
  TARResizeBandEvent OnResizeBand;
  TARResizeCellEvent OnResizeCell;
  TARCanEditEvent OnCanEdit;
  TARCellChangeEvent OnCellChange;
  TARShowEditorEvent OnShowEditor;
  TNotifyEvent OnAfterEdit;
  TARDrawBandTitleEvent OnDrawBandTitle;
  TARExpandBandEvent OnExpandBand;  // declared, not raised
  TARCollapseBandEvent OnCollapseBand;
  TNotifyEvent OnHScroll, OnVScroll;

  // Moving-frame state: the cell the last animation step framed.
  int32_t FrameBand = -1, FrameCell = -1;
  // One step of the moving frame (ar_frame.h): a moved current cell has
  // its old cell repainted once, and the current cell's frame is redrawn.
  void FrameStep();

 protected:
  void Paint() override;
  // A grid read from a stored form starts at its top left.
  void Loaded() override;
  bool WidgetEvent(QEvent* Event) override;
  void BoundsChanged() override;
  // Painting one band into the canvas in use.
  void PaintBand(int32_t Band);
  void PaintDesignOutlines(int32_t Band);
  // The selected cells in the order they were selected.
  TAIList selList_{"TARGridRep SelList"};

 private:
  void BandChange(TARBand* Band);
  void CellChange(TARBand* Band, TARCell* Cell);
  void Wire(TARBandList* List);
  void PlaceBars();
  void SetBar(QScrollBar* Bar, int32_t Max, int32_t Page, int32_t Position);
  void BringCurrentIntoView();
  // The first band from From, walking by Step (-1 or 1), that Fit accepts;
  // Else when none does.
  template <typename Fits>
  int32_t WalkBands(int32_t From, int32_t Step, Fits&& Fit, int32_t Else) const;
  void InvalidateRect(const TRect& Rect);
  void PaintMovingFrame();

  Owned<TARRep> rep_;
  Owned<TARRTF> rtf_;
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  TARUnits units_ = uPix;
  int32_t leftX_ = 0, topY_ = 0;
  int32_t gutter_ = 0;
  int32_t fixedBands_ = 0;
  bool inScroll_ = false;
  bool settingBars_ = false;
  bool keyReported_ = false;
  int32_t currBandIdx_ = 0, currCellIdx_ = 0;
  TSelectedCellStyle selectedCellStyle_ = scsSelected;
  TFocusedCellStyle focusedCellStyle_ = fcsRect;
  bool showBandTitle_ = true;
};
