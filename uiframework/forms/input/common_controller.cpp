#include "uiframework/forms/input/common_controller.h"

#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/field_width.h"

int32_t TCommonController::GetDefaultControlWidth() {
  if (dynamic_cast<TMDBEdit*>(Control()) != nullptr && Frame()->Field() != nullptr)
    return MeasureFieldWidth(Frame()->Field(), Control());
  return TInputController::GetDefaultControlWidth();
}

TWinControl* TCommonController::DoCreateControl() {
  // The controller owns its control: no owner component frees it twice.
  auto* edit = new TMDBEdit(nullptr);
  if (Frame()->Field()->DataType() == ftTime)
    InstallEventHandler(edit, kEvControlKeyPress,
                        TComEventHandler::Bind<&TCommonController::hnd_TimeKeyPress>(this));
  return edit;
}

void TCommonController::hnd_TimeKeyPress(TComEvent& event) {
  auto* data = static_cast<TEvent_Control_KeyPress*>(event.Data);
  if (data->Key == '\n') data->Key = 0;
  PassEvent(event);
}
