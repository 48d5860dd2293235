// Placement of the program's small windows and of the frames that cards
// stack in a panel.
#pragma once

#include <cstdint>

class TControl;
class TCustomForm;
class TWinControl;

// Puts Form in the lower right corner of the application's main form, 32
// pixels in from its right and bottom edges; without a main form Form stays
// where it is.
void PlaceFormAtMainFormCorner(TCustomForm* Form);

// Puts Control into Panel, Gap pixels below the lowest visible control the
// panel holds, aligned to the top (so it stacks under what is there).
void PlaceBelowPanelContent(TControl* Control, TWinControl* Panel, int32_t Gap);
