// Placement of the program's small windows.
#pragma once

class TCustomForm;

// Puts Form in the lower right corner of the application's main form, 32
// pixels in from its right and bottom edges; without a main form Form stays
// where it is.
void PlaceFormAtMainFormCorner(TCustomForm* Form);
