// The banded grid's helpers that need the visual layer: a window's place kept
// in the grid's settings file, and the small pictures of this library by
// name through one cache.
#pragma once

#include <string>

#include "platform/widgets/graphic.h"

class TCustomForm;

// The grid's settings file: "Interpretator.ini" in the station's local
// folder (GetLocalDir), which the program keeps in the user's data folder.
std::string ARPlacesFileName();
// Writes Form's Left, Top, Width and Height under those keys of Section.
// Raises EFCreateError when the file cannot be written.
void SavePlace(TCustomForm* Form, const std::string& Section);
// Reads the four keys back (missing or not a number: Width 300, Height 200,
// Top 0, Left 0) and gives Form those bounds.
void RestorePlace(TCustomForm* Form, const std::string& Section);

// A new bitmap (the caller owns it), transparent where its bottom-left
// pixel's colour is, holding this library's bitmap resource Name. The
// resource is read once into the cache of 16 by 16 pictures; later calls
// copy it from there. Raises EResNotFound for a name the library lacks and
// EInvalidGraphic for damaged data.
Owned<TBitmap> GetBitmap(const std::string& Name);
// Empties the cache (the library's stop).
void FreeARBitmapCache();
