#include "uiframework/forms/control_arrange.h"

#include <QLabel>
#include <algorithm>
#include <climits>

#include "descriptions/components/fields_layout.h"
#include "platform/widgets/extctrls.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

namespace {

int32_t W(const TRect& r) { return r.Right - r.Left; }
int32_t H(const TRect& r) { return r.Bottom - r.Top; }

void MoveTo(TRect& r, int32_t x, int32_t y) { r = {x, y, x + W(r), y + H(r)}; }

void Swap(TRect& r) { r = {r.Top, r.Left, r.Bottom, r.Right}; }

// The rectangles First..Last take the height of the highest of them.
void EqualizeHeights(std::vector<TRect>& rects, size_t first, size_t last) {
  if (first > last || last >= rects.size()) return;
  int32_t height = 0;
  for (size_t k = first; k <= last; ++k) height = std::max(height, H(rects[k]));
  for (size_t k = first; k <= last; ++k) rects[k].Bottom = rects[k].Top + height;
}

void PlaceRows(std::vector<TRect>& rects, int32_t startX, int32_t startY, int32_t rowWidth,
               int32_t hGap, int32_t vGap) {
  int32_t x = startX, y = startY, limit = startX + rowWidth;
  size_t rowStart = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    TRect& r = rects[i];
    if (x + W(r) > limit) {
      if (i > 0) {
        EqualizeHeights(rects, rowStart, i - 1);
        y = rects[i - 1].Bottom + vGap;
      }
      MoveTo(r, startX, y);
      rowStart = i;
    } else {
      MoveTo(r, x, y);
      if (i + 1 == rects.size()) EqualizeHeights(rects, rowStart, i);
    }
    if (r.Right > limit) r.Right = limit;
    x = r.Right + hGap;
  }
}

void StretchRows(std::vector<TRect>& rects, int32_t rowWidth, int32_t hGap) {
  int32_t limit = rects[0].Left + rowWidth;
  size_t i = 0;
  while (i < rects.size()) {
    size_t j = i;
    while (j + 1 < rects.size() && rects[j + 1].Top == rects[i].Top) ++j;
    int32_t spare = limit - rects[j].Right;
    if (j > i && spare > 0) {
      int32_t share = spare / static_cast<int32_t>(j - i + 1);
      for (size_t k = i; k <= j; ++k) {
        if (k < j) {
          int32_t overlap = rects[k].Right + share + hGap - rects[k + 1].Left;
          if (overlap > 0) {
            rects[k + 1].Left += overlap;
            rects[k + 1].Right += overlap;
          }
          rects[k].Right += share;
        } else {
          rects[k].Right = limit;
        }
      }
    }
    i = j + 1;
  }
}

// The control that a static text labels, among its parent's controls.
TControl* LabelledControl(TStaticText* Text) {
  QWidget* buddy = static_cast<QLabel*>(Text->Widget())->buddy();
  if (buddy == nullptr || Text->Parent() == nullptr) return nullptr;
  TWinControl* parent = Text->Parent();
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (parent->Controls(i)->Widget() == buddy) return parent->Controls(i);
  return nullptr;
}

// Places the cells on the arranged rectangles.
void PlaceCells(std::vector<TDBFieldControlRec>& cells, const std::vector<TRect>& rects,
                const TArrangeParams& Params) {
  for (size_t i = 0; i < cells.size(); ++i) {
    const TRect& r = rects[i];
    cells[i].SetBounds(r.Left, r.Top, r.Bottom, r.Right, r.Left > Params.MarginLeft);
  }
}

}  // namespace

TArrangeParams TArrangeParams::Create(const TRect& Rect) {
  TArrangeParams p;
  p.Rect = Rect;
  p.WidthLimit = W(Rect);
  return p;
}

TArrangeParams TArrangeParams::Create(const TRect& Rect, bool LimitWidth, bool LimitHeight,
                                      bool Vertical) {
  TArrangeParams p;
  p.Rect = Rect;
  p.WidthLimit = LimitWidth ? W(Rect) : 0;
  p.HeightLimit = LimitHeight ? H(Rect) : 0;
  p.HorzGap = 4;
  p.VertGap = 2;
  p.AlignByWidth = false;
  p.Vertical = Vertical;
  return p;
}

TRect ArrangeControlBounds(std::vector<TRect>& Rects, const TArrangeParams& Params) {
  TRect result = Params.Rect;
  if (Rects.empty()) return result;
  const TArrangeParams& p = Params;
  int32_t startX = p.MarginLeft, startY = p.MarginTop;
  int32_t hGap = p.HorzGap, vGap = p.VertGap;
  int32_t rowWidth = p.WidthLimit - p.MarginLeft - p.MarginRight;
  int32_t availHeight = p.HeightLimit - p.MarginTop - p.MarginBottom;
  if (p.Vertical) {
    for (TRect& r : Rects) Swap(r);
    startX = p.MarginTop;
    startY = p.MarginLeft;
    availHeight = p.WidthLimit - p.MarginLeft - p.MarginRight;
    hGap = p.VertGap;
    vGap = p.HorzGap;
    rowWidth = p.HeightLimit - p.MarginTop - p.MarginBottom;
  }
  int32_t stepW = 0, stepH = 0;
  if (rowWidth < 1) {
    stepW = INT32_MAX;
    for (const TRect& r : Rects) stepW = std::min(stepW, W(r));
    rowWidth = stepW;
    if (availHeight < 1) {
      stepH = INT32_MAX;
      for (const TRect& r : Rects) stepH = std::min(stepH, H(r));
      availHeight = stepH;
    }
  }
  for (TRect& r : Rects) MoveTo(r, startX, startY);
  // Each pass either ends or widens the row; once every rectangle fits in
  // one row the last one stands in the first row and the loop ends.
  std::vector<TRect> saved;
  for (;;) {
    saved = Rects;
    PlaceRows(Rects, startX, startY, rowWidth, hGap, vGap);
    const TRect& last = Rects.back();
    if (stepW > 0 && last.Bottom - startY > availHeight && last.Top > Rects.front().Top) {
      availHeight += stepH;
      Rects = saved;
      rowWidth += stepW;
      continue;
    }
    break;
  }
  if (p.AlignByWidth) StretchRows(Rects, rowWidth, hGap);
  if (p.Vertical)
    for (TRect& r : Rects) Swap(r);
  int32_t right = Rects[0].Right, bottom = Rects[0].Bottom;
  for (const TRect& r : Rects) {
    right = std::max(right, r.Right);
    bottom = std::max(bottom, r.Bottom);
  }
  result.Right = Params.Rect.Left + (right - Rects[0].Left) + p.MarginLeft + p.MarginRight;
  result.Bottom = Params.Rect.Top + (bottom - Rects[0].Top) + p.MarginTop + p.MarginBottom;
  return result;
}

// --- Cells ---------------------------------------------------------------------

void TDBFieldControlRec::CreateControls(const TDBFieldRec& FieldRec, TComponent* Owner,
                                        TWinControl* Parent, TDBControlType Position) {
  LabelPosition = Position;
  CellLabel = nullptr;
  CellControl = CreateDBAwareControl(0, 0, Owner, Parent, FieldRec.DataSource, FieldRec.FieldName,
                                     std::string());
}

void TDBFieldControlRec::AutoSizeLabel() {
  auto* label = dynamic_cast<TLabel*>(CellLabel);
  if (label == nullptr) return;
  int32_t oldWidth = label->Width(), oldHeight = label->Height();
  TSize natural = label->TextExtent(oldWidth);
  if (LabelPosition == lbLeft) {
    label->SetHeight(std::max(oldHeight, CellControl->Height()));
    label->SetWidth(std::max(oldWidth, natural.cx + CellControl->Width() + 2));
  } else {
    label->SetHeight(natural.cy + CellControl->Height() + 1);
    label->SetWidth(std::max(CellControl->Width(), natural.cx) + 2);
  }
}

void TDBFieldControlRec::SetBounds(int32_t Left, int32_t Top, int32_t Bottom, int32_t Right,
                                   bool NotFirstColumn) {
  if (CellLabel == nullptr) {
    CellControl->SetLeft(Left);
    CellControl->SetTop(Top);
    if (Right > 0) CellControl->SetWidth(Right - Left);
    if (Bottom > 0) CellControl->SetHeight(Bottom - Top);
    if (auto* frame = dynamic_cast<TDBEditFrame*>(CellControl))
      frame->SetControlLayout(NotFirstColumn ? ControlLayout_Right : ControlLayout_Left);
    return;
  }
  CellLabel->SetLeft(Left);
  CellLabel->SetTop(Top);
  if (LabelPosition == lbLeft) {
    CellControl->SetTop(CellLabel->Top());
  } else {
    CellControl->SetLeft(Left + 1);
    CellControl->SetTop(CellLabel->Top() + CellLabel->Height() - CellControl->Height());
  }
  if (Right > 0) {
    if (LabelPosition == lbLeft) {
      int32_t natural = static_cast<TLabel*>(CellLabel)->TextExtent(CellLabel->Width()).cx;
      CellControl->SetWidth(std::min(CellControl->Width(), (Right - Left) - natural - 2));
    } else {
      CellControl->SetWidth(std::min(CellControl->Width(), (Right - Left) - 2));
    }
    CellLabel->SetWidth(Right - Left);
    if (LabelPosition == lbLeft || NotFirstColumn)
      CellControl->SetLeft(CellLabel->Left() + CellLabel->Width() - CellControl->Width() - 1);
  }
  if (Bottom > 0) CellLabel->SetHeight(Bottom - Top);
}

TRect TDBFieldControlRec::GetBounds() const {
  TControl* c = CellLabel != nullptr ? CellLabel : CellControl;
  if (c == nullptr) return {};
  return {c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()};
}

// --- Arranging -----------------------------------------------------------------

TDBEditFrame* CreateDBAwareControl(int32_t Left, int32_t Top, TComponent* Owner,
                                   TWinControl* Parent, TDataSource* DataSource,
                                   const std::string& FieldName, const std::string& Caption) {
  auto* frame = new TDBEditFrame(Owner);
  frame->DisableArrange();
  frame->SetParent(Parent);
  frame->SetAutoSize(true);
  frame->SetDataSource(DataSource);
  frame->SetFieldName(FieldName);
  if (Caption == std::string(1, '\0')) {
    frame->SetCaption(std::string());
  } else if (!Caption.empty()) {
    frame->SetCaption(Caption);
  } else if (frame->Field() != nullptr) {
    frame->SetCaption(GetFieldCaption(frame->Field()));
  }
  frame->SetLeft(Left);
  frame->SetTop(Top);
  frame->EnableArrange();
  frame->SetAutoSize(false);
  return frame;
}

TRect ArrangeDBFields(const std::vector<TDBFieldRec>& Fields, TComponent* Owner,
                      TWinControl* Parent, const TArrangeParams& Params) {
  std::vector<TDBFieldControlRec> cells(Fields.size());
  std::vector<TRect> rects;
  rects.reserve(Fields.size());
  for (size_t i = 0; i < Fields.size(); ++i) {
    cells[i].CreateControls(Fields[i], Owner, Parent, lbTop);
    cells[i].SetBounds(0, 0, 0, 0, false);
    rects.push_back(cells[i].GetBounds());
  }
  TRect result = ArrangeControlBounds(rects, Params);
  PlaceCells(cells, rects, Params);
  return result;
}

TRect ArrangeEditableDBFields(TDataSource* DataSource, TComponent* Owner, TWinControl* Parent,
                              const TArrangeParams& Params) {
  TRect result;
  TDataSet* ds = DataSource != nullptr ? DataSource->DataSet() : nullptr;
  if (ds == nullptr) return result;
  std::vector<TDBFieldRec> fields;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()->Fields(i);
    if (field->FieldName() == "TextId" || IsMergeField(field->FieldName())) continue;
    TDBFieldEnableRules rules = GetDBFieldEnableRules(field);
    if (!rules.Edit && !rules.Insert) continue;
    fields.push_back({field->FieldName(), DataSource});
  }
  if (!fields.empty()) result = ArrangeDBFields(fields, Owner, Parent, Params);
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* frame = dynamic_cast<TDBEditFrame*>(Parent->Controls(i));
    if (frame != nullptr && frame->Field() != nullptr && IsFieldEnabled(frame->Field())) {
      SelectFirst(frame);
      break;
    }
  }
  return result;
}

TRect ArrangeControls(const std::vector<TControl*>& Controls, const TArrangeParams& Params,
                      bool AdjustSize, TDBControlType LabelPosition) {
  std::vector<TDBFieldControlRec> cells;
  std::vector<TRect> rects;
  for (TControl* c : Controls) {
    TDBFieldControlRec cell;
    cell.CellControl = c;
    auto* text = dynamic_cast<TStaticText*>(c);
    TControl* labelled = AdjustSize && text != nullptr ? LabelledControl(text) : nullptr;
    if (labelled != nullptr) {
      cell.CellLabel = text;
      cell.CellControl = labelled;
      cell.LabelPosition = LabelPosition;
      cell.AutoSizeLabel();
    }
    rects.push_back(cell.GetBounds());
    cells.push_back(cell);
  }
  TRect result = ArrangeControlBounds(rects, Params);
  for (size_t i = 0; i < cells.size(); ++i) {
    const TRect& r = rects[i];
    if (cells[i].CellLabel != nullptr) {
      cells[i].SetBounds(r.Left, r.Top, r.Bottom, r.Right, r.Left > Params.MarginLeft);
      continue;
    }
    TControl* c = cells[i].CellControl;
    int32_t width = AdjustSize ? std::max(c->Width(), W(r)) : c->Width();
    int32_t height = AdjustSize ? std::max(c->Height(), H(r)) : c->Height();
    // One move: each change of place or size arranges the control again.
    if (c->Left() != r.Left || c->Top() != r.Top || c->Width() != width || c->Height() != height)
      c->SetBounds(r.Left, r.Top, width, height);
  }
  return result;
}

TRect ArrangeAllControls(TControl* Control, const TArrangeParams& Params, bool AdjustSize) {
  std::vector<TControl*> controls;
  for (int i = 0; i < Control->ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Control->Components(i));
    if (c != nullptr && c->Visible()) controls.push_back(c);
  }
  return ArrangeControls(controls, Params, AdjustSize, lbTop);
}

// --- Pop-up forms --------------------------------------------------------------

void SetDefaultFormPosition(TCustomForm* Form, TControl* Control) {
  QPoint origin = Control->Widget()->mapToGlobal(QPoint(0, 0));
  int32_t px = origin.x(), py = origin.y() + Control->Height();
  TRect work = Screen()->WorkAreaRect();
  int32_t over = px + Form->Width() - work.Right;
  Form->SetLeft(over > 0 ? px - over : px);
  over = py + Form->Height() - work.Bottom;
  if (over <= 0) {
    Form->SetTop(py);
    return;
  }
  TCustomForm* owner = GetParentForm(Control);
  int32_t clientTop =
      owner != nullptr ? owner->ClientWidget()->mapToGlobal(QPoint(0, 0)).y() : work.Top;
  if (py - over < clientTop) {
    Form->SetTop(clientTop);
    int32_t over2 = Form->Top() + Form->Height() - work.Bottom;
    if (over2 > 0) Form->SetHeight(Form->Height() - over2);
  } else {
    Form->SetTop(py - over);
  }
}

void SetDefaultFormSize(TCustomForm* Form, TControl* Control) {
  TCustomForm* owner = GetParentForm(Control);
  if (owner == nullptr) return;
  int32_t half = owner->Width() / 2;
  if (Form->Width() < half) Form->SetWidth(half);
}
