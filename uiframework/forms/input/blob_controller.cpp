/*
 * Makes the editor of a blob field and hands the focus that enters the edit frame on to the view
 * inside that editor. DoCreateControl picks the editor and its content type provider by field type
 * and dataset, then sizes the editor and binds it to the frame's field.
 */
#include "uiframework/forms/input/blob_controller.h"

#include "uiframework/forms/input/blob_input.h"
#include "platform/widgets/widget_classes.h"

namespace {
constexpr int32_t kDocumentWidth = 744;
constexpr int32_t kDocumentHeight = 320;
}  // namespace

bool IsBLOBField(TField* Field) { return dynamic_cast<TBlobField*>(Field) != nullptr; }

TBLOBController::TBLOBController(TDBEditFrame* Frame) : TInputController(Frame) {
  if (Frame != nullptr)
    InstallEventHandler(Frame, kEvControlEnter,
                        TComEventHandler::Bind<&TBLOBController::hnd_FrameEnter>(this));
}

void TBLOBController::hnd_FrameEnter(TComEvent& event) {
  PassEvent(event);
  // The cast gives nil when the frame has no control or one of another kind; the focus then stays
  // where it is.
  auto* input = dynamic_cast<TDBInputCustomBLOB*>(Control());
  if (input == nullptr || input->InputControl() == nullptr) return;
  TWinControl* view = input->InputControl();
  if (view->CanFocus()) view->SetFocus();
}

TWinControl* TBLOBController::DoCreateControl() {
  TField* field = Frame()->Field();
  TDBInputCustomBLOB* input;
  if (field->DataType() == ftMemo) {
    input = new TDBInputCustomBLOB(nullptr);
    input->SetProvider(new TSimpleContentTypeProvider(kContentTypeText));
  } else {
    input = new TDBInputMultiCustomBLOB(nullptr);
    if (IsFileDocumentDataSet(field->DataSet())) {
      input->SetProvider(new TFileDocumentContentTypeProvider());
      new TFileDocumentHelper(input, input->DataLink());
    } else {
      // Handlers of the application may supply a provider for this field; if none does, the type
      // is told from the content.
      TEvent_GetContentTypeProvider data;
      data.Field = field;
      SendEvent(GetAppEventList(), kEvGetContentTypeProvider, &data);
      input->SetProvider(data.Provider != nullptr ? data.Provider
                                                  : new TContentTypeByContentProvider());
    }
  }
  input->SetBounds(0, 0, kDocumentWidth, kDocumentHeight);
  // Bound after the provider is set, so data that arrives on binding already finds it.
  input->SetDataSource(Frame()->DataSource());
  input->SetFieldName(Frame()->FieldName());
  return input;
}

KALO_WIDGET_CLASS(TBLOBController);
