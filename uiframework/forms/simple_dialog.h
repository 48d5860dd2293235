// Simple dialogs: a modal form built from the stored layout of a work area
// above a bar with the buttons "Принять" (default, OK) and "Отказ" (cancel,
// Cancel), into which the caller puts its own controls or a frame.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/object_xml.h"

// The layout's resource in this library (FormsModule).
inline constexpr char kSimpleDialogLayout[] = "{F345BB05-E2CA-467B-91B0-FC0D5A787D1D}";

// A stored layout whose root is no form or whose "WorkSpace" holds no
// controls.
class ESimpleDialogLayout : public ESException {
  KALO_EXCEPTION(ESimpleDialogLayout, ESException)
 public:
  using ESException::ESException;
};

// The classes the layout may create; any other refuses it.
const TObjectXMLClasses& SimpleDialogClasses();

// A new form of the layout (the caller's) with the caption; WorkArea
// receives its component "WorkSpace". A damaged layout raises the stream's
// error, a class outside SimpleDialogClasses EObjectXML; nothing is left
// behind then.
TCustomForm* BuildSimpleDialogForm(TWinControl*& WorkArea, const std::string& Caption);
// BuildSimpleDialogForm sized so that its work area takes Frame's size
// (within the form's constraints); the form then owns Frame and shows it in
// the work area. Frame must not be nil. When the form cannot take Frame
// over (a component of the form has Frame's name), the error passes on and
// Frame stays with its owner as it was.
TCustomForm* BuildSimpleDialogWithFrame(TControl* Frame, const std::string& Caption);
