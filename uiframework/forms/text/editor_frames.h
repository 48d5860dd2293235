// What the standard editor and viewer frames share: the stored frame
// loaded with the components it must hold, its bars laid out in rows, and
// the keys of its actions.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "uiframework/datasets/object_xml.h"

class TComponent;
class TMenuItem;
class TWinControl;

// The frame's stored layout (a resource of this library) loaded into
// Frame, the classes limited to Classes; a component of Required that is
// missing breaks the loader's contract.
void LoadEditorFrame(TComponent* Frame, const char* Resource, const TObjectXMLClasses& Classes,
                     std::initializer_list<const char*> Required);

// The bars of Dock (toolbars of text buttons) side by side in rows that fit
// Width (a wider bar shows the rest of its buttons behind its arrow); the
// dock takes the rows' height.
void ArrangeBarsInRows(TWinControl* Dock, int32_t Width);

// Bar (a toolbar of text buttons, a picture beside the text where the item
// has one) at Left in its dock, as wide as its buttons.
void PlaceTextBar(TWinControl* Bar, int32_t Left);

struct TActionKey {
  const char* Name;  // an action of the frame
  uint16_t ShortCut;
};
// The keys run their actions while the focus is inside Frame. They belong
// to the frame, not to the items: one action is shown by several items,
// and Qt takes a key that several of them carry as ambiguous.
void BindActionKeys(TWinControl* Frame, std::initializer_list<TActionKey> Keys);
// The keys of the hidden items among Items and their items choose those
// items while the focus is inside Frame: Qt gives a hidden item's key no
// effect, and a menu's keys none outside its open menu. A key lives as long
// as its item.
void BindHiddenItemKeys(TWinControl* Frame, TMenuItem* Items);
