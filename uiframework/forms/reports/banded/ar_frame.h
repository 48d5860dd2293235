// The moving frame round the current cell of banded grids whose focused
// style is fcsBlackAnt or fcsRedAnt. One animator serves every such grid of
// the process: while at least one grid is registered it steps every 100 ms
// on the UI thread (a Qt timer there; widgets are never touched from
// another thread), and each step has every registered grid that shows and
// has the focus repaint the frame of its current cell with the next phase
// of a dotted pattern. The last grid handled decides whether the next step
// is black or red for all.
#pragma once

#include <cstdint>

class TARGridRep;
class QImage;

// Registers / unregisters a grid. The animator starts with the first grid
// and stops with the last. Registering twice counts once.
void ARFrameAdd(TARGridRep* Grid);
void ARFrameDelete(TARGridRep* Grid);
// Whether the animator runs, and how many grids it serves.
bool ARFrameRunning();
int32_t ARFrameGridCount();
// One step (what the timer runs); tests call it directly. Must run on the
// UI thread: raises the contract violation elsewhere.
void ARFrameShowFrame();
// The phase of the next frame drawn: 0..3 black, 8..11 red.
int32_t ARFramePhase();
// The 8 x 8 pattern of a phase.
QImage ARFramePattern(int32_t Phase);
