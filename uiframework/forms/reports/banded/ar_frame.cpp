// The shared animator of the moving cell frame.
#include "uiframework/forms/reports/banded/ar_frame.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "uiframework/forms/reports/banded/ar_grid_rep.h"

namespace {

struct TAnimator {
  std::vector<TARGridRep*> grids;
  std::unique_ptr<QTimer> timer;
  int32_t phase = 0;
};

TAnimator& Animator() {
  static TAnimator animator;
  return animator;
}

bool MovingStyle(TFocusedCellStyle Style) { return Style == fcsBlackAnt || Style == fcsRedAnt; }

}  // namespace

// The frame position of -1 matches no real cell, so the first FrameStep notes the current cell
// without redrawing an old one.
void ARFrameAdd(TARGridRep* Grid) {
  TAnimator& a = Animator();
  if (std::find(a.grids.begin(), a.grids.end(), Grid) != a.grids.end()) return;
  a.grids.push_back(Grid);
  Grid->FrameBand = Grid->FrameCell = -1;
  if (!a.timer) {
    a.timer = std::make_unique<QTimer>();
    a.timer->setInterval(100);
    QObject::connect(a.timer.get(), &QTimer::timeout, [] { ARFrameShowFrame(); });
    a.timer->start();
  }
}

void ARFrameDelete(TARGridRep* Grid) {
  TAnimator& a = Animator();
  auto it = std::find(a.grids.begin(), a.grids.end(), Grid);
  if (it == a.grids.end()) return;
  a.grids.erase(it);
  // Dropping the timer stops the steps. The phase is kept for the next grid.
  if (a.grids.empty()) a.timer.reset();
}

bool ARFrameRunning() { return Animator().timer != nullptr; }
int32_t ARFrameGridCount() { return static_cast<int32_t>(Animator().grids.size()); }
int32_t ARFramePhase() { return Animator().phase; }

void ARFrameShowFrame() {
  Contract(QCoreApplication::instance() != nullptr &&
               QThread::currentThread() == QCoreApplication::instance()->thread(),
           "the cell frame steps on the UI thread only");
  TAnimator& a = Animator();
  // Black holds when no grid qualifies.
  TFocusedCellStyle style = fcsBlackAnt;
  // A grid's repaint may not change the list, but copy it all the same.
  const std::vector<TARGridRep*> grids = a.grids;
  for (TARGridRep* grid : grids) {
    if (!MovingStyle(grid->FocusedCellStyle()) || !grid->Widget()->isVisible() || !grid->Focused())
      continue;
    grid->FrameStep();
    style = grid->FocusedCellStyle();
  }
  // The 8 for red vanishes in the remainder: 9 gives 2, plus 8 is 10, and 11 goes back to 8.
  // FrameStep only queues its repaint, so that painting already uses the new phase.
  a.phase = (a.phase + 1) % 4 + (style == fcsRedAnt ? 8 : 0);
}

QImage ARFramePattern(int32_t Phase) {
  // Diagonal dashes, shifted by one pixel a step: the "marching" pattern.
  QImage pattern(8, 8, QImage::Format_ARGB32);
  pattern.fill(Qt::transparent);
  const QRgb ink = Phase >= 8 ? qRgb(255, 0, 0) : qRgb(0, 0, 0);
  // Each phase moves the dashes two pixels, so four phases cover the 8-pixel period and the motion
  // closes without a jump. Adding 8 below keeps the dividend from going negative: at x = y = 0
  // with shift 3 it is 2, not -6.
  const int32_t shift = Phase % 4;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      if (((x + y + 8 - 2 * shift) % 8) < 4) pattern.setPixel(x, y, ink);
  return pattern;
}
