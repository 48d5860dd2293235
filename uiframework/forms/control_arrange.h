// Laying out controls without a designed form. A flow layout puts
// rectangles left to right and top to bottom into an area (or in columns),
// and the routines around it make one edit frame per field of a dataset
// and flow them, the way a record card is built when its table has no card
// layout; any list of controls can be flowed the same way. Two helpers
// place a pop-up form under a control and give it a minimum width.
//
// Rectangles of the flow are relative to the area: the first stands at the
// margins; the result is the area's rectangle grown to what they took.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"

class TDBEditFrame;

struct TArrangeParams {
  TRect Rect;
  // The width available for a row, and the height available; 0 or less
  // for none.
  int32_t WidthLimit = 0;
  int32_t HeightLimit = 0;
  int32_t MarginLeft = 3, MarginRight = 3, MarginTop = 4, MarginBottom = 4;
  // Between neighbours of a row (negative: they overlap) and between rows.
  int32_t HorzGap = -1;
  int32_t VertGap = -1;
  // Stretch the controls of each row of two or more to fill the row.
  bool AlignByWidth = true;
  // Columns instead of rows.
  bool Vertical = false;

  // The card's layout: rows as wide as the area, no height limit, gaps -1,
  // rows stretched.
  static TArrangeParams Create(const TRect& Rect);
  // The area's width and height as limits where asked, gaps 4 and 2, no
  // stretching.
  static TArrangeParams Create(const TRect& Rect, bool LimitWidth, bool LimitHeight, bool Vertical);
};

// Where a label stands relative to its control.
enum TDBControlType : uint8_t { lbTop, lbLeft };

struct TDBFieldRec {
  std::string FieldName;
  TDataSource* DataSource = nullptr;
};

// One cell of an arrangement: a control, and perhaps a label whose bounds
// stand for the whole cell.
struct TDBFieldControlRec {
  TControl* CellLabel = nullptr;
  TControl* CellControl = nullptr;
  TDBControlType LabelPosition = lbTop;

  // No label; the control is an edit frame of the field without caption
  // text of its own (the field's caption).
  void CreateControls(const TDBFieldRec& FieldRec, TComponent* Owner, TWinControl* Parent,
                      TDBControlType Position);
  // Makes the label cover the cell: beside the control (lbLeft) or above
  // it (lbTop). Nothing without a label.
  void AutoSizeLabel();
  // Places the cell; a Right or Bottom of 0 keeps the width or height. An
  // edit frame's control stands right in a cell that is not in the first
  // column, left otherwise.
  void SetBounds(int32_t Left, int32_t Top, int32_t Bottom, int32_t Right, bool NotFirstColumn);
  // The label's bounds, else the control's, else all zero.
  TRect GetBounds() const;
};

// The flow layout: moves and resizes Rects in place; returns the rectangle
// the arrangement occupies. Without a width limit the layout widens in
// steps of the narrowest rectangle until its height fits a budget that
// grows in steps of the lowest, or until all fit in one row.
TRect ArrangeControlBounds(std::vector<TRect>& Rects, const TArrangeParams& Params);
// One edit frame per field record (label position lbTop), arranged.
TRect ArrangeDBFields(const std::vector<TDBFieldRec>& Fields, TComponent* Owner,
                      TWinControl* Parent, const TArrangeParams& Params);
// The fields of the source's dataset that a user may edit or insert
// (never "TextId" nor joined fields), arranged, the first enabled one
// focused. The empty rectangle when there are none.
TRect ArrangeEditableDBFields(TDataSource* DataSource, TComponent* Owner, TWinControl* Parent,
                              const TArrangeParams& Params);
// Existing controls; with AdjustSize a static text that focuses a control
// is that control's label, and controls grow (never shrink) to their
// rectangle.
TRect ArrangeControls(const std::vector<TControl*>& Controls, const TArrangeParams& Params,
                      bool AdjustSize, TDBControlType LabelPosition);
// The visible controls among the components Control owns.
TRect ArrangeAllControls(TControl* Control, const TArrangeParams& Params, bool AdjustSize);
// An edit frame of the field at (Left, Top), sized to its content. Caption
// "\0" (one character) means none; an empty one takes the field's.
TDBEditFrame* CreateDBAwareControl(int32_t Left, int32_t Top, TComponent* Owner,
                                   TWinControl* Parent, TDataSource* DataSource,
                                   const std::string& FieldName, const std::string& Caption);

// Puts a pop-up form just below Control, moved left or up to stay on the
// work area, and shortened when it cannot go up past Control's form.
void SetDefaultFormPosition(TCustomForm* Form, TControl* Control);
// A form narrower than half of Control's form gets that half width.
void SetDefaultFormSize(TCustomForm* Form, TControl* Control);
