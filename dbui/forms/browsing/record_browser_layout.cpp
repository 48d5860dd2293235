/*
 * Builds a plain two-column layout by walking the dataset's fields in order and adding a caption
 * view and a value view for each one shown. A running top position links the lines: it places each
 * pair and finally gives the band its height.
 */
#include "dbui/forms/browsing/record_browser_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "descriptions/qualified_name.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "uiframework/datasets/intf_accessors.h"

namespace {

constexpr double kCaptionLeft = 1;
constexpr double kCaptionWidth = 100;
constexpr double kValueLeft = 101;
constexpr double kValueWidth = 300;

bool ShownInDetails(TField* Field) {
  // Blob types are refused before the description is asked for, so a description cannot bring them
  // back.
  if (IsBlobFieldType(Field->DataType())) return false;
  ComPtr<IFieldSpec> spec;
  return TryGetFieldDescription(Field, spec) && spec && spec->GetShowInDetails();
}

// A text view at Top, one and a half times its font's height high.
TfrxMemoView* AddLineView(TfrxBand* Band, double Left, double Width, double Top) {
  auto* view = new TfrxMemoView(Band);
  view->CreateUniqueName();
  view->SetLeft(Left);
  view->SetWidth(Width);
  view->SetTop(Top);
  return view;
}

double LineHeight(TfrxMemoView* View) {
  // Rounded half to even, as the stored reports' own sizes are.
  return std::nearbyint(1.5 * std::abs(View->Font()->Height()));
}

}  // namespace

void LayOutRecordLines(TfrxBand* Band, TDataSet* DataSet, TfrxDataSet* Connector) {
  // Two lines of height 20 get tops 1 and 21 and a band height of 41; with no field shown the band
  // is 1 high.
  double top = 1;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (!ShownInDetails(field)) continue;
    TfrxMemoView* caption = AddLineView(Band, kCaptionLeft, kCaptionWidth, top);
    // The caption shows only the field part of a qualified name, while the value below is bound by
    // the full name.
    caption->SetText(StringToQualifiedName(field->FieldName()).FieldName);
    caption->Font()->SetColor(clBlue);
    caption->Font()->SetStyle(fsItalic);
    caption->SetHeight(LineHeight(caption));
    TfrxMemoView* value = AddLineView(Band, kValueLeft, kValueWidth, top);
    value->SetDataSet(Connector);
    value->SetDataField(field->FieldName());
    value->Font()->SetStyle(fsBold);
    value->SetAutoWidth(true);
    value->SetHeight(LineHeight(value));
    top += std::max(caption->Height(), value->Height());
  }
  Band->SetTop(0);
  Band->SetHeight(top);
}
