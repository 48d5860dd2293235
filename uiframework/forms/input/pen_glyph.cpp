#include "uiframework/forms/input/pen_glyph.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "platform/widgets/graphic.h"
#include "uiframework/forms/pictures/resource_pictures.h"

namespace {
// Room between the pen and the edit's right edge, and around it.
constexpr int kPenRight = 3;
constexpr int kPenRoom = 6;
}  // namespace

TPenGlyph::TPenGlyph(QLineEdit* Edit) : edit_(Edit), label_(new QLabel(Edit)) {
  if (Owned<TBitmap> picture = LoadGlyph(kPenGlyph))
    label_->setPixmap(QPixmap::fromImage(picture->Image()));
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->adjustSize();
  label_->hide();
}

bool TPenGlyph::Shown() const { return label_->isVisible(); }

void TPenGlyph::Update(bool CanModify, bool Focused) {
  const bool shown = CanModify && !typing_ && (Focused || edit_->text().isEmpty());
  const int width = label_->width();
  QMargins margins = edit_->textMargins();
  margins.setRight(shown && Focused ? width + kPenRoom : 0);
  edit_->setTextMargins(margins);
  if (shown) {
    label_->move(edit_->width() - width - kPenRight, (edit_->height() - label_->height()) / 2 + 1);
    label_->show();
  } else {
    label_->hide();
  }
}
