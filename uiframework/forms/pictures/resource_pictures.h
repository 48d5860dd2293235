// Pictures that the program's modules carry by name: bitmap resources, or
// BMP or PNG files stored as raw data. Dialogs keep only the names; the
// pictures are looked up at run time in whichever module has them, and
// another package may supply a picture by answering kEvLoadBitMap.
#pragma once

#include <string>
#include <string_view>

#include "core/sys/resources.h"
#include "platform/widgets/graphic.h"

// A picture is asked for by name (application list; data:
// TEvent_LoadBitMapData; default: the search of the modules below).
inline constexpr std::string_view kEvLoadBitMap = "HQG4BC0SQ";
struct TEvent_LoadBitMapData {
  std::string Name;
  // In: the caller's bitmap, or nil for one the answer creates. Out: the
  // filled bitmap, or nil when no picture was found.
  TBitmap* Bitmap = nullptr;
};

// The picture through kEvLoadBitMap into a new bitmap; nil when no module
// has it. The default walks ResourceModules() in their order: in each, a
// bitmap resource of that name, else raw data of that name
// (LoadSomePictureFromStream); the first module that gives a picture with a
// width and height wins. Damaged picture data raises EInvalidGraphic.
Owned<TBitmap> LoadBitMap(const std::string& Name);
// The same into Bitmap; false (Bitmap emptied) when no module has it.
bool LoadBitMap(const std::string& Name, TBitmap& Bitmap);
// LoadBitMap with the colour of the bottom-left pixel made clear, as a
// button or an edit draws its small picture; nil when no module has it.
Owned<TBitmap> LoadGlyph(const std::string& Name);

// Loads a BMP from Stream's position; bytes that are no BMP are read again
// from the same position as a PNG. Nothing for a nil stream. Raises
// EInvalidGraphic when they are neither.
void LoadSomePictureFromStream(TStream* Stream, TBitmap& Bitmap);

// The bitmap resource ResName of the module drawn stretched to Width x
// Height, transparent; the caller owns it. Nil when the module has no such
// resource; damaged data raises EInvalidGraphic.
Owned<TBitmap> CreateBitmapByResName(TModuleHandle Instance, int32_t Width, int32_t Height,
                                     const std::string& ResName);
