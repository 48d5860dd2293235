#include "uiframework/forms/input/edit_frame.h"

#include "core/exceptions/exceptions.h"
#include "descriptions/schema/schema_intf.h"
#include "descriptions/schema/schema_utils.h"
#include "platform/classes/filer.h"
#include "platform/rtl/format.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/control_focus.h"
#include "uiframework/forms/data_links.h"
#include "uiframework/input/record_control.h"

namespace {

inline constexpr char _SNoFrameControl[] = "Не удалось получить Control у TDBEditFrame";
inline constexpr char _SNoEditFrame[] = "Не найдена рамка ввода поля \"%s\"";
constexpr TColor kRequiredCaptionColour = clBlue;
constexpr TColor kReadOnlyFontColour = clGray;

bool Loading(TComponent* Component) { return (Component->ComponentState() & csLoading) != 0; }

}  // namespace

// --- TInputController ----------------------------------------------------------

TInputController::~TInputController() {
  if (control_ != nullptr) FreeObject(control_);
}

TInputController* TInputController::CreateOf(TClass Class, TDBEditFrame* Frame) {
  Contract(Class != nullptr && Class->InheritsFrom(TInputController::StaticClass()),
           "Класс не является контроллером ввода");
  auto* controller = static_cast<TInputController*>(Class->CreateInstance());
  controller->frame_ = Frame;
  return controller;
}

int32_t TInputController::GetDefaultControlWidth() {
  return control_ != nullptr ? control_->Width() : 0;
}

TDataLink* TInputController::ExtractDataLink() {
  TDataLink* link = nullptr;
  return control_ != nullptr && TryGetDataLink(control_, link) ? link : nullptr;
}

bool TInputController::Validate() const { return frame_ != nullptr && frame_->Field() != nullptr; }

void TInputController::ResetControl() {
  if (!Validate()) {
    SetControl(nullptr);
    return;
  }
  if (control_ != nullptr) {
    TWinControl* old = control_;
    control_ = nullptr;
    FreeObject(old);
  }
  CreateControl();
}

void TInputController::Update() {
  if (updateCount_ == 0) ResetControl();
}

void TInputController::CreateControl() {
  TWinControl* control = DoCreateControl();
  if (control != nullptr) {
    control->SetParent(frame_);
    control->SetBounds(0, 0, control->Width(), control->Height());
    TDataLink* link = nullptr;
    if (TryGetDataLink(control, link)) {
      link->SetDataSource(frame_->DataSource());
      if (auto* fieldLink = dynamic_cast<TFieldDataLink*>(link))
        fieldLink->SetFieldName(frame_->FieldName());
    }
    InstallEventHandler(control, kEvControlExit,
                        TComEventHandler::Bind<&TInputController::hnd_Control_Exit>(this));
  }
  SetControl(control);
}

void TInputController::SetControl(TWinControl* Control) {
  if (Control == control_) return;
  TEvent_InputControl data{Control};
  SendEventEx(this, kEvInputSetControl, &data,
              TComEventHandler::Bind<&TInputController::default_SetControl>(this));
}

void TInputController::default_SetControl(TComEvent& event) {
  TWinControl* control = static_cast<TEvent_InputControl*>(event.Data)->Control;
  // The caption's accelerator lets go of the old control before it dies.
  if (frame_->Label() != nullptr) frame_->Label()->SetFocusControl(nullptr);
  if (control_ != nullptr) FreeObject(control_);
  control_ = control;
  colour_ = TReadOnlyColour();
  if (TDataLink* link = ExtractDataLink())
    InstallEventHandler(
        link, kEvLinkReadOnlyChange,
        TComEventHandler::Bind<&TInputController::hnd_DataLink_ReadOnlyChange>(this));
  if (frame_->Label() != nullptr && control_ != nullptr) frame_->Label()->SetFocusControl(control_);
  frame_->UpdateLayout();
  frame_->Arrange();
}

void TInputController::ReadOnlyStateChanged(bool ReadOnly) {
  if (control_ == nullptr) return;
  TEvent_ReadOnlyState data{ReadOnly};
  SendEventEx(control_, kEvControlReadOnlyState, &data,
              TComEventHandler::Bind<&TInputController::default_ReadOnlyState>(this));
}

void TInputController::default_ReadOnlyState(TComEvent& event) {
  colour_.Apply(control_, static_cast<TEvent_ReadOnlyState*>(event.Data)->ReadOnly);
}

void TInputController::hnd_Control_Exit(TComEvent& event) {
  PassEvent(event);
  if (frame_->NoValidate() || frame_->Field() == nullptr) return;
  GetRecordController(frame_->Field()->DataSet())->ValidateField(frame_->Field(), true, frame_);
}

void TInputController::hnd_DataLink_ReadOnlyChange(TComEvent& event) {
  PassEvent(event);
  frame_->UpdateReadOnlyState();
}

// --- TDBEditFrame_DataLink -----------------------------------------------------

void TDBEditFrame_DataLink::ActiveChanged() { frame_->UpdateInputController(); }

void TDBEditFrame_DataLink::LayoutChanged() {
  TDataLink::LayoutChanged();
  frame_->UpdateLayout();
}

void TDBEditFrame_DataLink::FocusControl(TField** Field) {
  if (*Field == nullptr || *Field != frame_->Field()) return;
  if (SelectControl(frame_->get_Control())) *Field = nullptr;
}

// --- TDBEditFrame --------------------------------------------------------------

TDBEditFrame::TDBEditFrame(TComponent* AOwner)
    : TCaptionedControl(AOwner), link_(MakeOwned<TDBEditFrame_DataLink>(this)) {
  InstallEventHandler(this, kEvControlScale,
                      TComEventHandler::Bind<&TDBEditFrame::hnd_Scale>(this));
}

TDBEditFrame::~TDBEditFrame() {
  // The controller's control is a child of this frame: it goes first.
  if (Label() != nullptr) Label()->SetFocusControl(nullptr);
  if (controller_ != nullptr) FreeObject(controller_);
}

void TDBEditFrame::SetDataSource(TDataSource* Value) {
  link_->SetDataSource(Value);
  UpdateInputController();
}

void TDBEditFrame::SetFieldName(const std::string& Value) {
  if (Value == fieldName_) return;
  DisableArrange();
  fieldName_ = Value;
  // The field is looked up again even when there is no controller to drop.
  if (controller_ != nullptr)
    SetInputController(nullptr);
  else
    UpdateInputController();
  UpdateLayout();
  EnableArrange();
}

void TDBEditFrame::SetReadOnly(bool Value) {
  link_->SetReadOnly(Value);
  UpdateLayout();
}

void TDBEditFrame::SetControlWidth(int32_t Value) {
  if (Value == controlWidth_) return;
  controlWidth_ = Value;
  Arrange();
}

void TDBEditFrame::SetInputController(TInputController* Controller) {
  if (Controller == controller_) return;
  if (controller_ != nullptr) FreeObject(controller_);
  controller_ = Controller;
  preferredClass_ = Controller != nullptr ? Controller->ClassType() : nullptr;
  UpdateInputController();
}

void TDBEditFrame::SetPreferredControllerClass(TClass Value) {
  Contract(Value == nullptr || Value->InheritsFrom(TInputController::StaticClass()),
           "Класс не является контроллером ввода");
  preferredClass_ = Value;
}

TInputControllerFactory* TDBEditFrame::FindFactory() const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* factory = As<TInputControllerFactory>(Components(i))) return factory;
  return nullptr;
}

void TDBEditFrame::RestoreParams() {
  DisableArrange();
  TInputController* made = nullptr;
  TInputControllerFactory* factory = FindFactory();
  // Once the frame itself is loaded, its factory child has every property
  // read, even though its own Loaded comes later: a frame whose dataset is
  // open when the frame finishes loading takes the stored settings now.
  if (factory != nullptr && (!Loading(factory) || !Loading(this))) {
    made = factory->CreateController(this);
    FreeObject(factory);
    if (controller_ != nullptr) FreeObject(controller_);
    controller_ = made;
  } else if (preferredClass_ != nullptr && controller_ == nullptr) {
    made = controller_ = TInputController::CreateOf(preferredClass_, this);
  }
  if (made != nullptr) {
    TEvent_InputController data{this, made};
    SendEvent(GetAppEventList(), kEvInputControllerAttached, &data);
  }
  EnableArrange();
}

bool TDBEditFrame::TryGetControl(TWinControl*& Control) const {
  Control = get_Control();
  return Control != nullptr;
}

TWinControl* TDBEditFrame::GetControl() const {
  TWinControl* control = get_Control();
  Contract(control != nullptr, _SNoFrameControl);
  return control;
}

TWinControl* TDBEditFrame::get_Control() const {
  return controller_ != nullptr ? controller_->Control() : nullptr;
}

void TDBEditFrame::SetCaption(const std::string& Value) {
  TCaptionedControl::SetCaption(Value);
  UpdateLayout();
}

void TDBEditFrame::SetCaptionLayout(TCaptionLayout Value) {
  TCaptionedControl::SetCaptionLayout(Value);
  UpdateLayout();
}

bool TDBEditFrame::AllowControlSizeX() const {
  return controller_ != nullptr && controller_->AllowSizeX();
}

bool TDBEditFrame::AllowControlSizeY() const {
  return controller_ != nullptr && controller_->AllowSizeY();
}

void TDBEditFrame::UpdateField() {
  TDataSet* ds = get_DataSet();
  field_ =
      ds != nullptr && !fieldName_.empty() && ds->Active() ? ds->FindField(fieldName_) : nullptr;
}

void TDBEditFrame::UpdateInputController() {
  UpdateField();
  if (get_DataSet() != nullptr && get_DataSet()->Active()) RestoreParams();
  if (field_ != nullptr && !Loading(this) && preferredClass_ == nullptr) {
    if (controller_ != nullptr && !controller_->Validate()) {
      FreeObject(controller_);
      controller_ = nullptr;
    }
    if (controller_ == nullptr) controller_ = CreateInputController(this);
  }
  SendEventEx(this, kEvEditFrameResetControl, nullptr,
              TComEventHandler::Bind<&TDBEditFrame::default_ResetControl>(this));
  Arrange();
  UpdateLayout();
}

void TDBEditFrame::default_ResetControl(TComEvent&) {
  if (controller_ == nullptr) return;
  bool hadFocus = ContainsFocus();
  controller_->ResetControl();
  if (hadFocus && controller_->Control() != nullptr) SelectFirst(controller_->Control());
}

bool TDBEditFrame::CanModify() const {
  return field_ != nullptr && !link_->ReadOnly() && field_->CanModify();
}

void TDBEditFrame::UpdateLayout() {
  if (field_ == nullptr || controller_ == nullptr) return;
  TDataLink* link = controller_->ExtractDataLink();
  if (link != nullptr) {
    bool readOnly = !(CanModify() && IsFieldEnabled(field_));
    link->SetReadOnly(readOnly);
    ChangeTabStop(controller_->Control(), readOnly);
  }
  UpdateReadOnlyState();
  if (Label() != nullptr) UpdateCaptionColour();
}

void TDBEditFrame::UpdateReadOnlyState() {
  if (Loading(this) || controller_ == nullptr) return;
  TDataLink* link = controller_->ExtractDataLink();
  bool modifiable =
      link != nullptr && !link->ReadOnly() && field_ != nullptr && field_->CanModify();
  TColor parentColour = Parent() != nullptr ? Parent()->Font()->Color() : clBtnText;
  Font()->SetColor(modifiable ? parentColour : kReadOnlyFontColour);
  controller_->ReadOnlyStateChanged(!modifiable);
}

void TDBEditFrame::UpdateCaptionColour() {
  bool marked = CanModify() && IsFieldEnabled(field_) && IsFieldRequired(field_);
  TColor parentColour = Parent() != nullptr ? Parent()->Font()->Color() : clBtnText;
  Label()->Font()->SetColor(marked ? kRequiredCaptionColour : parentColour);
}

void TDBEditFrame::Loaded() {
  TCaptionedControl::Loaded();
  UpdateInputController();
  TSizeConstraints* limits = Constraints();
  if (Align() == alClient && limits->MinWidth() == 0 && limits->MinHeight() == 0) {
    limits->SetMinWidth(Width());
    limits->SetMinHeight(Height());
  }
}

void TDBEditFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCaptionedControl::GetChildren(Proc, Root);
  if (controller_ == nullptr) {
    if (TInputControllerFactory* factory = FindFactory()) Proc(factory);
    return;
  }
  if (TInputControllerFactory* factory = controller_->CreateFactory()) {
    Owned<TInputControllerFactory> written(factory);
    Proc(factory);
  }
}

void TDBEditFrame::DefineProperties(TFiler* Filer) {
  TCaptionedControl::DefineProperties(Filer);
  Filer->DefineProperty(
      "PreferredControllerClass", TReaderProc::Bind<&TDBEditFrame::ReadPreferredClass>(this),
      TWriterProc::Bind<&TDBEditFrame::WritePreferredClass>(this), preferredClass_ != nullptr);
}

void TDBEditFrame::ReadPreferredClass(TReader* Reader) {
  TClass found = GetClass(Reader->ReadIdent());
  // A class this program does not know leaves the choice to the application.
  if (found != nullptr && found->InheritsFrom(TInputController::StaticClass()))
    preferredClass_ = found;
}

void TDBEditFrame::WritePreferredClass(TWriter* Writer) {
  Writer->WriteIdent(preferredClass_->name);
}

void TDBEditFrame::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TCaptionedControl::WndProc(Message);
}

void TDBEditFrame::hnd_Scale(TComEvent& event) {
  PassEvent(event);
  auto* d = static_cast<TEvent_Control_Scale*>(event.Data);
  if (d->D == 0 || d->M == d->D) return;
  controlWidth_ = controlWidth_ * d->M / d->D;
  Arrange();
}

void TDBEditFrame::DoArrange() {
  if (TWinControl* control = get_Control()) {
    int32_t width = controlWidth_ != 0 ? controlWidth_ : controller_->GetDefaultControlWidth();
    control->SetWidth(width);
  }
  TCaptionedControl::DoArrange();
}

// --- routines ------------------------------------------------------------------

TInputController* CreateInputController(TDBEditFrame* Frame) {
  TEvent_InputController data{Frame, nullptr};
  SendEvent(GetAppEventList(), kEvCreateInputController, &data);
  if (data.Controller != nullptr) SendEvent(GetAppEventList(), kEvInputControllerAttached, &data);
  return data.Controller;
}

bool TryFindEditFrameByFieldName(TComponent* Owner, const std::string& FieldName, TDataSet* DataSet,
                                 TDBEditFrame*& Frame) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    if (auto* frame = dynamic_cast<TDBEditFrame*>(c)) {
      if (frame->FieldName() == FieldName && frame->get_DataSet() == DataSet) {
        Frame = frame;
        return true;
      }
    } else if (TryFindEditFrameByFieldName(c, FieldName, DataSet, Frame)) {
      return true;
    }
  }
  return false;
}

std::string GetFieldCaption(TField* Field) {
  ComPtr<IFieldSpec> spec;
  if (TryExtractFieldSpec(Field, spec)) return GetDisplayFieldName(spec.get(), false);
  return Field->DisplayName();
}

TDBEditFrame* FindEditFrameByFieldName(TComponent* Owner, const std::string& FieldName,
                                       TDataSet* DataSet) {
  TDBEditFrame* frame = nullptr;
  Contract(TryFindEditFrameByFieldName(Owner, FieldName, DataSet, frame),
           Format(_SNoEditFrame, FieldName.c_str()));
  return frame;
}

KALO_PUBLISHED(TDBEditFrame) {
  p.Property("DataSource", &TDBEditFrame::DataSource, &TDBEditFrame::SetDataSource);
  p.Property("FieldName", &TDBEditFrame::FieldName, &TDBEditFrame::SetFieldName);
  p.Property("NoValidate", &TDBEditFrame::NoValidate, &TDBEditFrame::SetNoValidate).Default(0);
  p.Property("ReadOnly", &TDBEditFrame::ReadOnly, &TDBEditFrame::SetReadOnly).Default(0);
  p.Property("ControlWidth", &TDBEditFrame::ControlWidth, &TDBEditFrame::SetControlWidth)
      .Default(0);
}

KALO_WIDGET_CLASS(TDBEditFrame);
