// What the edit frames, their controller factories, the image list and the
// framework's buttons publish, and their registration by name, so that
// stored forms can hold them. One place, so that moving them to the
// library's own registration later is one change.
#include "uiframework/forms/buttons/arrowed_bit_btn.h"
#include "uiframework/forms/buttons/flat_button.h"
#include "uiframework/forms/input/boolean_controller.h"
#include "uiframework/forms/input/common_controller.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/pictures/image_list.h"

KALO_PUBLISHED(TDBEditFrame) {
  p.Property("DataSource", &TDBEditFrame::DataSource, &TDBEditFrame::SetDataSource);
  p.Property("FieldName", &TDBEditFrame::FieldName, &TDBEditFrame::SetFieldName);
  p.Property("NoValidate", &TDBEditFrame::NoValidate, &TDBEditFrame::SetNoValidate).Default(0);
  p.Property("ReadOnly", &TDBEditFrame::ReadOnly, &TDBEditFrame::SetReadOnly).Default(0);
  p.Property("ControlWidth", &TDBEditFrame::ControlWidth, &TDBEditFrame::SetControlWidth)
      .Default(0);
}

KALO_PUBLISHED(TBooleanControllerFactory) {
  p.Property("FalseValue", &TBooleanControllerFactory::FalseValue,
             &TBooleanControllerFactory::SetFalseValue);
  p.Property("TrueValue", &TBooleanControllerFactory::TrueValue,
             &TBooleanControllerFactory::SetTrueValue);
  p.Property("ControllerType", &TBooleanControllerFactory::ControllerType,
             &TBooleanControllerFactory::SetControllerType);
  p.Property("ControllerLayout", &TBooleanControllerFactory::ControllerLayout,
             &TBooleanControllerFactory::SetControllerLayout)
      .Default(bclHorizontal);
  p.Property("ControllerOrder", &TBooleanControllerFactory::ControllerOrder,
             &TBooleanControllerFactory::SetControllerOrder);
}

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

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  RegisterClasses({TDBEditFrame::StaticClass(), TBooleanControllerFactory::StaticClass(),
                   TCommonController::StaticClass(), TBooleanController::StaticClass(),
                   TSImageList::StaticClass(), TFlatButton::StaticClass(),
                   TArrowedBitBtn::StaticClass()});
  return true;
}();

}  // namespace
