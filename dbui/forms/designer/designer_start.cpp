// The designer's registries are filled once, when the library loads: the
// general editors first, then the editors of report objects, whose hiding
// entries come last so that they win over any earlier entry.
#include "dbui/forms/designer/designer_registries.h"
#include "dbui/forms/designer/property_editors.h"
#include "dbui/forms/designer/report_editors.h"
#include "platform/classes/lists.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/reportpack/frx_component.h"

namespace {

void RegisterGeneralEditors() {
  tfrPropertyEditorCollection* r = frxPropertyEditors();
  r->Register(&kComponentNameType, nullptr, "Name", tfrNameProperty::StaticClass());
  r->Register(&kColorType, nullptr, "", tfrColorProperty::StaticClass());
  r->Register(ClassTypeInfo(TFont::StaticClass()), nullptr, "", tfrFontProperty::StaticClass());
  r->Register(TypeInfoOf<std::string>(), TFont::StaticClass(), "Name",
              tfrFontNameProperty::StaticClass());
  r->Register(TypeInfoOf<int32_t>(), TFont::StaticClass(), "Charset",
              tfrFontCharsetProperty::StaticClass());
  r->Register(&kModalResultType, nullptr, "", tfrModalResultProperty::StaticClass());
  r->Register(&kShortCutType, nullptr, "", tfrShortCutProperty::StaticClass());
  r->Register(&kCursorType, nullptr, "", tfrCursorProperty::StaticClass());
  r->Register(&kDateTimeType, nullptr, "", tfrDateTimeProperty::StaticClass());
  r->Register(&kDateType, nullptr, "", tfrDateProperty::StaticClass());
  r->Register(&kTimeType, nullptr, "", tfrTimeProperty::StaticClass());
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterGeneralEditors();
  RegisterReportObjectEditors();
  return true;
}();

}  // namespace
