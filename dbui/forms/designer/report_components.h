// The design surface of the report designer: one report page drawn with its
// bands and views (through the report model's own painter, so that a cell
// looks as it prints), with selection, rubber band, moving and sizing by the
// handles, and the insertion rectangle of a drag from another control.
//
// The surface keeps no objects of its own: the designer window hands it its
// list of designed objects and its selection list, and hears about every
// change through bus events raised on the surface (selection, cursor and
// selection position, scrolling, deletion). Coordinates that the surface
// reports are pixels of the model (96 per inch) from the page's printable
// top left corner (inside the margins).
#pragma once

#include <string_view>
#include <vector>

#include "platform/widgets/extctrls.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_pages.h"
#include "platform/widgets/reportpack/frx_views.h"

class QPainter;

// The surface's selection changed (data: the surface).
inline constexpr std::string_view kEvDesignerSelectionChanged = "8K2ESUNFR";
// A position reported while objects are selected (data:
// tEvent_DesignerBounds, the selection's rectangle).
inline constexpr std::string_view kEvDesignerSelectionBounds = "EL03PXA1Z";
// The cursor position (data: tEvent_DesignerPoint, pixels).
inline constexpr std::string_view kEvDesignerCursorPos = "5BT3TKGIV";
// The visible top left corner changed (data: the surface).
inline constexpr std::string_view kEvDesignerScrolled = "K96EGTEEF";
// Selected objects were deleted (data: the surface).
inline constexpr std::string_view kEvDesignerObjectsDeleted = "86JBHRWMF";

struct tEvent_DesignerBounds {
  int32_t Left, Top, Right, Bottom;
};
struct tEvent_DesignerPoint {
  int32_t X, Y;
};

// The designed objects and the selection, in order; the designer window's.
using tDesignObjects = std::vector<TfrxComponent*>;

// Opens the cell editor on View; true when the user saved it. The cell
// editor dialog unless another procedure is set (nil: none).
using TCellEditorProc = bool (*)(TfrxView* View);
// Returns the previous procedure.
TCellEditorProc SetCellEditorProc(TCellEditorProc Proc);

inline constexpr char _SAddBandNoPage[] =
    "tReportDesigner.AddBand: Попытка добавить полосу на отсутствующий в списке "
    "дизайнируемых объектов раздел.";
inline constexpr char _SAddBandHasChild[] =
    "tReportDesigner.AddBand: Выделенная полоса уже содержит дочернюю полосу.";

// The class lives in namespace ReportComponents because the framework's
// report designer has a tReportDesigner of its own: both libraries load
// into one program, and one global name would give the two classes one
// destructor and one class record there. The designer window's files know
// it by its short name.
namespace ReportComponents {

class tReportDesigner : public TCustomControl {
  KALO_CLASS(tReportDesigner, TCustomControl)
 public:
  // The gap H between a new band and the bands above it, the step s of the
  // drag's insertion rectangle, in model pixels.
  static constexpr double kBandGap = 4;
  static constexpr double kGridStep = 4;
  // The size of a selection handle, in screen pixels.
  static constexpr int kHandleSize = 5;

  tReportDesigner() : tReportDesigner(nullptr) {}
  explicit tReportDesigner(TComponent* AOwner);

  // The lists stay the caller's and must outlive the surface's use.
  tDesignObjects* Objects() const { return objects_; }
  void SetObjects(tDesignObjects* Value) { objects_ = Value; }
  tDesignObjects* SelectedObjects() const { return selection_; }
  void SetSelectedObjects(tDesignObjects* Value) { selection_ = Value; }
  TfrxPage* Page() const { return page_; }
  void SetPage(TfrxPage* Value);

  double Zoom() const { return zoom_; }
  void SetZoom(double Value);
  bool FreeBandsPlacement() const { return freeBands_; }
  void SetFreeBandsPlacement(bool Value) { freeBands_ = Value; }
  bool ShowBandCaptions() const { return showBandCaptions_; }
  void SetShowBandCaptions(bool Value);
  // The page's top left corner in the surface, in screen pixels.
  void SetOrigin(int32_t X, int32_t Y);
  int32_t OriginX() const { return originX_; }
  int32_t OriginY() const { return originY_; }
  // The paper and its margins in model pixels; the surface takes the size
  // that holds the paper and the origin on every side.
  void SetPageDimensions(int32_t Width, int32_t Height, const TRect& Margins);
  int32_t PageWidth() const { return pageWidth_; }
  int32_t PageHeight() const { return pageHeight_; }
  const TRect& Margins() const { return margins_; }
  // Nothing is drawn of the page until updates are enabled.
  void EnableUpdates() { updates_ = true; }
  void DisableUpdates() { updates_ = false; }
  TColor WorkspaceColor() const { return background_; }
  void SetWorkspaceColor(TColor Value);

  // The insertion: the class to insert (nil: none) and the rectangle's
  // size in model pixels. The rectangle follows the mouse.
  void SetInsertion(TClass Class, double Width, double Height, int32_t Flags);
  void ClearInsertion() { SetInsertion(nullptr, 0, 0, 0); }
  TClass InsertionClass() const { return insertClass_; }
  // In model pixels from the printable corner.
  double InsertLeft() const { return insertLeft_; }
  double InsertTop() const { return insertTop_; }
  double InsertWidth() const { return insertWidth_; }
  double InsertHeight() const { return insertHeight_; }
  bool Pressed() const { return pressed_; }
  bool Moving() const { return moving_; }

  // A new band of BandClass on Page, selected. Raises Exception when Page
  // is not among the designed objects or when a child band is asked for a
  // band that has one.
  TfrxBand* AddBand(TfrxPage* Page, TClass BandClass);
  // Frees the selected objects that may be deleted (never the page or the
  // report), selects the page and raises kEvDesignerObjectsDeleted, also
  // when freeing fails. Nothing at all with nothing selected.
  virtual void DeleteObjects();
  // The cell editor on the one selected view (not a sub-report); repaints
  // when it saved.
  virtual void EditObject();
  // Selects the object after the selected one in the designed order.
  void SelectNext();
  // Picks up the selection with the mouse as if it had just been clicked.
  void SimulateMove();

  // The mouse as the surface takes it, in screen pixels of the surface.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

  // Told by the surface itself and by the scroll box it stands in.
  void ChangeCellSelect();
  void PositionChanged(double Left, double Top, double Right, double Bottom);
  void Scrolled();

  // Screen pixels of a model point (from the printable corner) and back.
  QPointF ToScreen(double X, double Y) const;
  QPointF ToModel(int32_t X, int32_t Y) const;
  // The object's rectangle on the surface.
  QRectF ScreenRect(TfrxComponent* Object) const;
  // The designed object under the point (views before bands), nil for
  // none; the page is never hit.
  TfrxComponent* ObjectAt(int32_t X, int32_t Y) const;
  // The width of the bands: the paper without its margins.
  double BandWidth() const;
  // The surface drawn on Painter (as Paint does); the benchmark's entry.
  void PaintOn(QPainter& Painter);

 protected:
  void Paint() override;
  bool WidgetEvent(QEvent* Event) override;

 private:
  enum Mode { kNone, kMove, kSize, kRubber };
  bool IsSelected(TfrxComponent* Object) const;
  void SelectOnly(TfrxComponent* Object);
  // Puts every selected view that lies on the page into the band under it.
  void FitViewsToBands();
  int HandleAt(int32_t X, int32_t Y) const;
  void ApplyDrag(int32_t X, int32_t Y);
  void ReportPosition();
  void FocusParent();
  void PaintBands(QPainter& Painter);
  void PaintViews(QPainter& Painter);
  void PaintMarks(QPainter& Painter);
  void hnd_Control_DragOver(TComEvent& Event);
  void hnd_Control_DragDrop(TComEvent& Event);

  tDesignObjects* objects_ = nullptr;
  tDesignObjects* selection_ = nullptr;
  TfrxPage* page_ = nullptr;
  double zoom_ = 1;
  bool freeBands_ = true;
  bool showBandCaptions_ = false;
  bool updates_ = false;
  int32_t originX_ = 0, originY_ = 0;
  int32_t pageWidth_ = 0, pageHeight_ = 0;
  TRect margins_{0, 0, 0, 0};
  TColor background_ = TColor(0x808080);
  TClass insertClass_ = nullptr;
  double insertWidth_ = 0, insertHeight_ = 0;
  double insertLeft_ = 0, insertTop_ = 0;
  bool pressed_ = false, moving_ = false, simulating_ = false;
  Mode mode_ = kNone;
  int handle_ = -1;
  int32_t downX_ = 0, downY_ = 0, lastX_ = 0, lastY_ = 0;
  // The selection's rectangles when the drag began (model pixels).
  std::vector<QRectF> startRects_;
};

}  // namespace ReportComponents

using ReportComponents::tReportDesigner;
