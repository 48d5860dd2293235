#include "uiframework/forms/input/enter_record.h"

#include <algorithm>

#include "core/dates/sdate.h"
#include "dblayer/records/db_utils.h"
#include "dblayer/records/int_record.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/mdb_datasets.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/closers/modal_post_on_close.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/input/contexts.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/enter_user_param.h"

namespace {

constexpr int32_t kEditableBits = 0x3;
constexpr int32_t kPresetNowBit = 0x20;
// The width of a vertical scroll bar.
constexpr int32_t kScrollBarWidth = 16;
constexpr int32_t kMinContentWidth = 200;

void PrepareFields(tIARecord* Record) {
  for (int16_t n = 1; n <= Record->FieldNum(); ++n) {
    const int32_t bits = Record->FieldSpecific(n);
    if ((bits & kEditableBits) != 0) Record->SetSpecific(n, bits | kEditableBits);
    if ((bits & kPresetNowBit) == 0 || Record->DataExist(n)) continue;
    if (Record->FieldType(n) == indDate) Record->SetAsDateByNumber(n, Today());
    if (Record->FieldType(n) == indTime) Record->SetAsTimeByNumber(n, CurrentTime());
  }
}

// Every edit frame among Root's components, at any depth.
void AcceptTypedKeysIn(TComponent* Root) {
  for (int i = 0; i < Root->ComponentCount(); ++i) {
    TComponent* child = Root->Components(i);
    if (auto* frame = As<TDBEditFrame>(child)) AcceptTypedKeys(frame);
    AcceptTypedKeysIn(child);
  }
}

}  // namespace

TDBObjectChoiceController* AcceptTypedKeys(TDBEditFrame* Frame) {
  auto* choice = As<TDBObjectChoiceController>(Frame->Controller());
  if (choice == nullptr) return nullptr;
  choice->SetAllowWrongKeyValue(true);
  if (choice->MeaningEditMode() == mem_Auto) choice->SetMeaningEditMode(mem_No);
  return choice;
}

TEnterRecordHandler::TEnterRecordHandler(TCustomConnection* Connection, tIARecord* Record)
    : record_(Record), connection_(Connection) {
  if (Record != nullptr) PrepareFields(Record);
  dataSet_ = new TMeridDB_Record;
  dataSet_->SetDBConnection(Connection);
  dataSet_->SetDBRecord(Record);
  dataSet_->Open();
  dataSource_ = new TDataSource;
  dataSource_->SetDataSet(dataSet_);
}

TEnterRecordHandler::~TEnterRecordHandler() {
  FreeObject(form_);
  FreeObject(dataSource_);
  FreeObject(dataSet_);
}

void TEnterRecordHandler::Build(const std::string& Caption) {
  CreateForm(Caption);
  AcceptTypedKeysIn(form_);
  new tfhFormModalPostOnCloseHelper(form_, dataSource_);
  prepare_Form();
}

TRect TEnterRecordHandler::ArrangeFields() {
  const TRect area{0, 0, workSpace_->ClientWidth(), workSpace_->ClientHeight()};
  return ArrangeEditableDBFields(dataSource_, workSpace_, workSpace_,
                                 TArrangeParams::Create(area, true, false, false));
}

void TEnterRecordHandler::CreateForm(const std::string& Caption) {
  TWinControl* work = nullptr;
  form_ = BuildSimpleDialogForm(work, Caption);
  workSpace_ = new TScrollBox(form_);
  workSpace_->SetSingleBorder(false);
  workSpace_->SetParent(work);
  workSpace_->SetAlign(alClient);
  const TRect bounds = ArrangeFields();
  workSpace_->FitInside();
  // The dialog takes its content's size, up to three quarters of the work
  // area; higher content scrolls and the box widens by the scroll bar.
  const TRect area = Screen()->WorkAreaRect();
  const int32_t contentHeight = bounds.Bottom - bounds.Top + 1;
  int32_t contentWidth = std::max(bounds.Right - bounds.Left + 1, kMinContentWidth);
  const int32_t largest = (area.Bottom - area.Top) * 3 / 4 + workSpace_->Height() - form_->Height();
  if (contentHeight > largest) contentWidth += kScrollBarWidth;
  const int32_t height = std::min(largest, contentHeight);
  const int32_t width = std::min(contentWidth, (area.Right - area.Left) * 3 / 4);
  form_->SetBounds(form_->Left(), form_->Top(), form_->Width() + width - workSpace_->Width(),
                   form_->Height() + height - workSpace_->Height());
  workSpace_->FitInside();
}

bool TEnterRecordHandler::ShowForm() {
  dataSet_->Edit();
  return form_->ShowModal() == mrOk;
}

TEnterParamRecordHandler::TEnterParamRecordHandler(TCustomConnection* Connection,
                                                   const std::string& Caption, tIARecord* Record)
    : TEnterRecordHandler(Connection, Record) {
  Build(Caption);
}

TRect TEnterParamRecordHandler::ArrangeFields() {
  TScrollBox* box = WorkSpace();
  const int32_t boxWidth = box->ClientWidth();
  std::vector<TDBEditFrame*> frames;
  for (int i = 0; i < DataSet()->FieldCount(); ++i) {
    TField* field = (*DataSet()->Fields())[i];
    const TDBFieldEnableRules rules = GetDBFieldEnableRules(field);
    if (!rules.Edit && !rules.Insert) continue;
    auto* frame = new TDBEditFrame(box);
    frame->SetParent(box);
    frame->SetCaptionLayout(CaptionLayout_LeftCenter);
    frame->SetControlLayout(ControlLayout_Left);
    frame->SetBordered(false);
    frame->SetDataSource(DataSource());
    frame->SetFieldName(field->FieldName());
    frame->SetCaption(GetFieldCaption(field));
    frames.push_back(frame);
  }
  int32_t captionWidth = 0;
  for (TDBEditFrame* frame : frames) {
    captionWidth = std::max(captionWidth, frame->GetRealCaptionWidth() + 7);
  }
  captionWidth = std::min(captionWidth, boxWidth / 2);
  // One column in field order: 5 pixels round it, 3 between frames.
  TRect bounds{0, 0, 0, 0};
  int32_t top = 5;
  for (size_t i = 0; i < frames.size(); ++i) {
    TDBEditFrame* frame = frames[i];
    // The caption keeps its share of the frame's width, so the frame has
    // its width first: a share taken of the narrow new frame left the
    // fields no room once the frame was widened.
    frame->SetBounds(5, top, boxWidth - 10, frame->Height());
    frame->SetCaptionWidth(captionWidth);
    bounds.Right = std::max(bounds.Right, frame->Left() + frame->Width() + 5 - 1);
    top += frame->Height() + (i + 1 == frames.size() ? 5 : 3);
  }
  bounds.Bottom = top - 1;
  return bounds;
}

bool EnterUserParamWithContext(TCustomConnection* Connection, tIARecord* Record,
                               const std::vector<std::string>& Contexts) {
  if (Record == nullptr || !IsAnyEditableField(Record)) return true;
  Owned<TEnterParamRecordHandler> handler(
      new TEnterParamRecordHandler(Connection, Record->DataName(), Record));
  AddContext(handler->Form(), kEnterParamContext);
  for (const std::string& context : Contexts) {
    if (context != kEnterParamContext) AddContext(handler->Form(), context);
  }
  return handler->ShowForm();
}

bool EnterUserParamDialog(TCustomConnection* Connection, tIARecord* Record) {
  return EnterUserParamWithContext(Connection, Record, {});
}
