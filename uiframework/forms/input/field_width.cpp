#include "uiframework/forms/input/field_width.h"

#include "core/exceptions/exceptions.h"
#include "uiframework/forms/text_measure.h"

int32_t MeasureFieldWidth(TField* Field, TWinControl* Control) {
  Contract(Field != nullptr && Control != nullptr);
  int32_t chars = Field->DisplayWidth() + 1;
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
      return GetTextWidth(Control, chars, '0');
    case ftBoolean:
      return GetTextWidth(Control, "ДаНет ");
    case ftDate:
      return GetTextWidth(Control, Field->DisplayWidth() > 9 ? "00/00/000000" : "00/00/0000");
    case ftTime:
      return GetTextWidth(Control, Field->DisplayWidth() > 5 ? "00:00:000" : "00:000");
    case ftBytes: {
      int32_t groups = Field->Size();
      return groups * GetTextWidth(Control, "000") + (groups - 1) * GetTextWidth(Control, ".") +
             GetTextWidth(Control, "0");
    }
    default:
      return GetTextWidth(Control, chars, 'Ф');
  }
}
