/*
 * Draws the button afresh from its own fields when a paint event comes. The setters store a value
 * and request an update, WidgetEvent follows the mouse and hands paint events to Draw, and Draw
 * combines the stored settings with the widget's live down, enabled and focus states. Nothing
 * computed for one paint is kept for the next except the note whether it finished, so a state that
 * Draw reads needs a repaint request where it changes.
 */
#include "uiframework/forms/buttons/flat_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

namespace {

// Lines of Width pixels along the edges of Rect: top and left in TopLeft,
// bottom and right in BottomRight.
void DrawBevel(QPainter& painter, const QRect& rect, const QColor& topLeft,
               const QColor& bottomRight, int width) {
  QRect r = rect;
  // Each turn draws one ring a pixel inside the last, and the size test stops a wide bevel on a
  // small button before the rectangle turns inside out.
  for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
  }
}

// The values are also part numbers within the glyph, so their order must follow the order of the
// images in it.
enum GlyphState { gsUp, gsDisabled, gsDown };

}  // namespace

TFlatButton::TFlatButton(TComponent* AOwner) : TButton(AOwner) {
  Widget()->setAttribute(Qt::WA_Hover);
}

void TFlatButton::SetBackground(TImage* Value) {
  background_ = Value;
  Repaint();
}

void TFlatButton::SetAndRepaint(uint8_t& Field, uint8_t Value) {
  Field = Value;
  Repaint();
}

void TFlatButton::SetGlyph(TBitmap* Value) {
  glyph_->Assign(Value);
  Repaint();
}

void TFlatButton::SetLayout(TButtonLayout Value) {
  if (layout_ == Value) return;
  layout_ = Value;
  Repaint();
}

void TFlatButton::SetMargin(int32_t Value) {
  if (Value < -1 || margin_ == Value) return;
  margin_ = Value;
  Repaint();
}

void TFlatButton::SetNumGlyphs(int32_t Value) {
  // Never below 1, because Draw divides the glyph's width by it.
  numGlyphs_ = std::clamp(Value, 1, 4);
  Repaint();
}

void TFlatButton::SetSpacing(int32_t Value) {
  if (spacing_ == Value) return;
  spacing_ = Value;
  Repaint();
}

void TFlatButton::SetStyle(TButtonStyle Value) {
  if (style_ == Value) return;
  style_ = Value;
  Repaint();
}

// Only schedules a paint; Qt merges several requests made before it into one, so setting many
// properties in a row is cheap.
void TFlatButton::Repaint() { Widget()->update(); }

bool TFlatButton::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::Paint:
      Draw();
      return true;
    case QEvent::Enter:
    case QEvent::Leave:
      mouseOver_ = Event->type() == QEvent::Enter;
      // With the focus the bevel is the same whether or not the mouse is over the button, so there
      // is nothing to redraw.
      if (!Focused()) Repaint();
      break;
    case QEvent::EnabledChange:
    case QEvent::FontChange:
      Repaint();
      break;
    default:
      break;
  }
  return TButton::WidgetEvent(Event);
}

void TFlatButton::Draw() {
  painted_ = false;
  if (GetParentForm(this) == nullptr) return;
  auto* button = static_cast<QAbstractButton*>(Widget());
  QPainter painter(button);
  QPalette palette = button->palette();
  QRect r = button->rect();
  bool pressed = button->isDown();
  GlyphState state = !button->isEnabled() ? gsDisabled : pressed ? gsDown : gsUp;

  const QImage* back = background_ != nullptr && !background_->Picture()->Empty()
                           ? &background_->Picture()->Image()
                           : nullptr;
  if (back != nullptr) {
    // Maps the button onto the image: with the button's Left at 50 and the image's at 20, the
    // source starts at x 30. This holds when both have the same parent.
    QRect source = r.translated(Left() - background_->Left(), Top() - background_->Top());
    // Taking the source one pixel up and left makes the picture move down and right, in step with
    // the caption below.
    if (pressed) source.translate(-1, -1);
    painter.drawImage(r, *back, source);
  } else {
    painter.fillRect(r, Color() == clDefault ? palette.color(QPalette::Button) : ToQColor(Color()));
  }

  QColor light = palette.color(QPalette::Light), shadow = palette.color(QPalette::Dark);
  QRect inner = r.adjusted(0, 0, -1, -1);
  bool focused = Focused();
  if (pressed) {
    DrawBevel(painter, inner, shadow, light, bevelWidthDown_);
  } else if (!mouseOver_ || focused) {
    DrawBevel(painter, inner, light, shadow, bevelWidth_);
  } else {
    DrawBevel(painter, inner, light, shadow, bevelWidthM_);
    inner.adjust(1, 1, -1, -1);
  }
  if (focused && TabStop()) {
    inner.adjust(1, 1, -1, -1);
    QPen pen(palette.color(QPalette::WindowText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(inner.adjusted(1, 1, -1, -1));
  }
  // The bevel and the focus frame are already drawn and stay put; only the glyph and caption
  // shift.
  if (pressed) inner.translate(1, 1);

  // The glyph's part for the state, and the caption beside it.
  QImage glyph;
  if (!glyph_->Empty()) {
    int32_t partWidth = glyph_->Width() / numGlyphs_;
    // A state the glyph has no part for falls back to the first: with NumGlyphs 2, disabled takes
    // part 1 but down (2) takes part 0.
    int index = state < numGlyphs_ ? state : gsUp;
    // A glyph's bottom-left pixel gives the colour that is left out.
    glyph = MaskedImage(glyph_->Image(), glyph_->Pixel(0, glyph_->Height() - 1))
                .copy(index * partWidth, 0, partWidth, glyph_->Height());
  }
  QString text = ToQString(Caption());
  text.remove(QLatin1Char('&'));
  painter.setFont(button->font());
  QSize textSize = painter.fontMetrics().size(Qt::TextSingleLine, text);
  bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
  // The spacing counts only between two things, so a lone glyph or caption is placed without it.
  int gap = glyph.isNull() || text.isEmpty() ? 0 : spacing_;
  int along = horizontal ? glyph.width() + gap + textSize.width()
                         : glyph.height() + gap + textSize.height();
  int room = horizontal ? inner.width() : inner.height();
  // With room 100, glyph 16, spacing 4 and text 40, along is 60 and a centred start is 20. A
  // margin of 5 gives 5, which the next line turns into 35 for blGlyphRight, so that the glyph
  // ends at 95, 5 from the right edge.
  int start = margin_ < 0 ? (room - along) / 2 : margin_;
  if (layout_ == blGlyphRight || layout_ == blGlyphBottom) start = room - start - along;
  QPoint origin = inner.topLeft();
  QRect glyphRect, textRect;
  if (horizontal) {
    int gy = origin.y() + (inner.height() - glyph.height()) / 2;
    int ty = origin.y() + (inner.height() - textSize.height()) / 2;
    bool glyphFirst = layout_ == blGlyphLeft;
    int gx = origin.x() + start + (glyphFirst ? 0 : textSize.width() + gap);
    int tx = origin.x() + start + (glyphFirst ? glyph.width() + gap : 0);
    glyphRect = QRect(gx, gy, glyph.width(), glyph.height());
    textRect = QRect(tx, ty, textSize.width(), textSize.height());
  } else {
    int gx = origin.x() + (inner.width() - glyph.width()) / 2;
    int tx = origin.x() + (inner.width() - textSize.width()) / 2;
    bool glyphFirst = layout_ == blGlyphTop;
    int gy = origin.y() + start + (glyphFirst ? 0 : textSize.height() + gap);
    int ty = origin.y() + start + (glyphFirst ? glyph.height() + gap : 0);
    glyphRect = QRect(gx, gy, glyph.width(), glyph.height());
    textRect = QRect(tx, ty, textSize.width(), textSize.height());
  }
  if (!glyph.isNull()) painter.drawImage(glyphRect.topLeft(), glyph);
  painter.setPen(palette.color(state == gsDisabled ? QPalette::Disabled : QPalette::Active,
                               QPalette::ButtonText));
  painter.drawText(textRect, Qt::AlignCenter, text);
  painted_ = true;
}

// The defaults repeat the member initialisers in the class, so change both together.
KALO_PUBLISHED(TFlatButton) {
  p.Property("Background", &TFlatButton::Background, &TFlatButton::SetBackground);
  p.Property("BevelWidth", &TFlatButton::BevelWidth, &TFlatButton::SetBevelWidth).Default(1);
  p.Property("BevelWidthM", &TFlatButton::BevelWidthM, &TFlatButton::SetBevelWidthM).Default(2);
  p.Property("BevelWidthDown", &TFlatButton::BevelWidthDown, &TFlatButton::SetBevelWidthDown)
      .Default(1);
  p.Property("Glyph", &TFlatButton::Glyph, &TFlatButton::SetGlyph);
  p.Property("Layout", &TFlatButton::Layout, &TFlatButton::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &TFlatButton::Margin, &TFlatButton::SetMargin).Default(-1);
  p.Property("NumGlyphs", &TFlatButton::NumGlyphs, &TFlatButton::SetNumGlyphs).Default(1);
  p.Property("Spacing", &TFlatButton::Spacing, &TFlatButton::SetSpacing).Default(4);
  p.Property("Style", &TFlatButton::Style, &TFlatButton::SetStyle).Default(bsAutoDetect);
}

KALO_WIDGET_CLASS(TFlatButton);
