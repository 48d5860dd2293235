/*
 * Runs the modal editor of one report field and returns a newly built field on OK, leaving the
 * edited one as it was. Open loads the dialog and fills it, the chosen kind picks a frame of
 * data-source controls, and BuildField gathers everything after Validate has passed. Node choosers
 * belong to the editor and outlive the frames, whose controls are rebuilt with each change of
 * kind. A source node picked by the user passes through OnSourceChange to the field list, the
 * group node and the print node, as the kind requires; a node set by code does not.
 */
#include "uiframework/forms/reports/designer/field_editor.h"

#include <QComboBox>
#include <cmath>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_validators.h"
#include "uiframework/forms/reports/designer/field_dialogs.h"
#include "uiframework/forms/reports/designer/insert_buttons.h"
#include "uiframework/forms/reports/designer/node_editor.h"
#include "uiframework/forms/reports/designer/report_designer.h"

namespace {

// The data-source frame of each kind (none for the empty field and the
// page break).
constexpr const char* kFrames[kFieldKindCount] = {
    "{05B80A1E-7F72-49D7-BD46-CFAC406FBF1A}", "{69618284-63CD-455F-A5CF-8751452879DC}",
    "{05B80A1E-7F72-49D7-BD46-CFAC406FBF1A}", "{05B80A1E-7F72-49D7-BD46-CFAC406FBF1A}",
    "{B55FB76C-310D-4230-8C22-95C8973E893B}", "{97135A8C-677D-41BF-8A0B-8C758DAE758E}",
    "{55544238-7070-466A-9FE5-6F680D05DB5D}", "{1A0F0508-B093-4A91-BCDB-07311A329AA5}",
    "{36ACF48C-ED7C-4327-875C-BDD937F4EF0B}", "{20E74FE4-BC2F-41F0-9F1E-E8FFF0D1982D}",
    "{60D05905-9C5B-4C49-91AB-7AE4F7B0A263}", "{97135A8C-677D-41BF-8A0B-8C758DAE758E}",
    nullptr,                                  nullptr};

constexpr char kFieldEmpty[] = "поле пусто";
constexpr char kInWords[] = "Прописью";
// Fill chooses this mode as item 1 while BuildField recognises it by this text, so item 1 of
// "PrintIf" must carry it.
constexpr char kPrintIfTrue[] = "Печатать если";

const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame",    "TLabel",    "TEdit",
                                         "TButton",   "TComboBox", "TRadioButton"};
  return classes;
}

// Every combo under Root offers its list only.
void MakeListsOnly(TComponent* Root) {
  for (int i = 0; i < Root->ComponentCount(); ++i) {
    if (auto* combo = As<TComboBox>(Root->Components(i)))
      if (auto* widget = qobject_cast<QComboBox*>(combo->Widget())) widget->setEditable(false);
    MakeListsOnly(Root->Components(i));
  }
}

void RunChange(TComboBox* Combo) {
  if (Combo->OnChange()) Combo->OnChange()(Combo);
}

// Chooses the item Text (none when absent).
void ChooseText(TComboBox* Combo, const std::string& Text) {
  Combo->SetItemIndex(Combo->Items()->IndexOf(Text));
}

void SetItems(TComboBox* Combo, const std::vector<std::string>& Items) {
  Combo->Items()->Clear();
  for (const std::string& item : Items) Combo->Items()->Add(item);
}

int32_t WholeNumber(const std::string& Text) {
  int64_t value = 0;
  return TryStrToInt64(TrimmedText(Text), value) ? static_cast<int32_t>(value) : 0;
}

// Millimetres as hundredths (0 for no number).
int32_t Hundredths(const std::string& Text) {
  // Rounds instead of cutting: 0.29 * 100 is slightly below 29 in binary, and a plain cast would
  // give 28.
  double value = 0;
  return TryStrToFloat(TrimmedText(Text), value) ? static_cast<int32_t>(std::lround(value * 100))
                                                 : 0;
}

void ShowError(const std::string& Text) {
  Owned<TForm> box(CreateMessageDialog(Text, mtError, MsgDlgButtons({mbOK}), mbOK));
  box->ShowModal();
}

}  // namespace

// ---------------------------------------------------------------- node chooser

tNodeHandler::~tNodeHandler() { Forget(); }

// Takes the handlers off before dropping the pointers; otherwise a control that outlives the
// chooser would call a deleted object. The node itself is kept.
void tNodeHandler::Forget() {
  if (button_ != nullptr)
    RemoveEventHandler(button_, kEvDestroying,
                       TComEventHandler::Bind<&tNodeHandler::hnd_ControlGone>(this));
  if (edit_ != nullptr)
    RemoveEventHandler(edit_, kEvDestroying,
                       TComEventHandler::Bind<&tNodeHandler::hnd_ControlGone>(this));
  button_ = nullptr;
  edit_ = nullptr;
}

// The loss of either control drops both, as a chooser is of use with the pair alone. The pointers
// are cleared, so a later SetNode just stores the node and Show skips the edit.
void tNodeHandler::hnd_ControlGone(TComEvent& Event) {
  PassEvent(Event);
  Forget();
}

void tNodeHandler::Setup(TButton* Button, TCustomEdit* Edit, tReportFieldDesigner* Editor) {
  // Lets one chooser be linked again to the controls of a new frame: the old pair is released
  // first, and Show then puts the kept node into the new edit.
  Forget();
  button_ = Button;
  edit_ = Edit;
  editor_ = Editor;
  for (TControl* control : {static_cast<TControl*>(Button), static_cast<TControl*>(Edit)})
    InstallEventHandler(control, kEvDestroying,
                        TComEventHandler::Bind<&tNodeHandler::hnd_ControlGone>(this));
  Button->SetOnClick(TNotifyEvent::Bind<&tNodeHandler::on_Click>(this));
  Show();
}

// Does not run OnChange, which is left to Choose. Code that sets a node must update what depends
// on it, and callbacks may set other choosers without starting a chain of calls.
void tNodeHandler::SetNode(tFDItem* Node) {
  node_ = Node;
  Show();
}

// Works before Setup too: SetPrintEvent can run during Fill, when the chooser has a node but no
// edit yet.
void tNodeHandler::Show() {
  if (edit_ != nullptr) edit_->SetText(node_ != nullptr ? node_->GetVName() : std::string());
}

void tNodeHandler::on_Click(TObject*) { Choose(); }

void tNodeHandler::Choose() {
  tReportDesigner* designer = editor_->Designer();
  Owned<tNodeEditor> nodes = MakeOwned<tNodeEditor>(designer);
  TForm* form = nodes->BuildNodesForm(false);
  InstallFormClosers(form, nodes->Tree(), CloserModes({cmKeyboard, cmDblClick}));
  if (node_ != nullptr && nodes->TreeNodeOf(node_) != nullptr) nodes->Focus(node_);
  const bool taken = form->ShowModal() == mrOk && nodes->Focused() != nullptr;
  tFDItem* chosen = taken ? nodes->Focused() : nullptr;
  // The focused item has to be read before this line, which ends the node editor; the cells are
  // then refreshed after a cancel as well.
  nodes.reset();
  designer->RefrehCells(nullptr);
  if (!taken) return;
  // Stored before the callback, since the callbacks read the new value through Node().
  SetNode(chosen);
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------- value presets

tOnChangeField::tOnChangeField(TComboBox* NodeField, const Controls& Targets,
                               TCustomConnection* Connection)
    : combo_(NodeField), c_(Targets), connection_(Connection) {
  // The object has no other owner. When SetupFrame deletes the frame, the combo goes and takes
  // these presets with it.
  InstallEventHandler(NodeField, kEvDestroying,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  NodeField->SetOnChange(TNotifyEvent::Bind<&tOnChangeField::on_Change>(this));
}

void tOnChangeField::on_Change(TObject*) { Apply(); }

void tOnChangeField::Apply() {
  const std::string name = combo_->Text();
  tFDItem* node = c_.Source != nullptr ? c_.Source->Node() : nullptr;
  TObject* table = node != nullptr ? node->Table() : nullptr;
  // Without a field name, or with a node that has no table, the controls keep their present
  // values.
  if (name.empty() || table == nullptr) return;
  const tValuePresets p = ValueFieldPresets(connection_, table, name);
  c_.Decimal->SetEnabled(p.DecimalEnabled);
  for (TControl* control : std::initializer_list<TControl*>{c_.VisLen, c_.DontPrint, c_.Format,
                                                            c_.PadLeft, c_.AlignKind})
    control->SetEnabled(!p.Photo);
  if (p.Photo) return;
  c_.Decimal->SetText(p.Decimals != 0 ? std::to_string(p.Decimals) : std::string());
  c_.VisLen->SetText(std::to_string(p.Length));
  // Flags of 0x4C, for example, are 0x40 + 0x08 + 0x04: "Format" and "DontPrint" are checked and
  // the alignment is fvRightTrim. Centre (0x02) wins when both alignment bits are set.
  c_.DontPrint->SetChecked((p.Flags & 0x08) != 0);
  c_.Format->SetChecked((p.Flags & 0x40) != 0);
  c_.PadLeft->SetChecked((p.Flags & 0x10) != 0);
  ChooseText(c_.AlignKind, AlignText((p.Flags & 0x02) != 0   ? fvCenter
                                 : (p.Flags & 0x04) != 0 ? fvRightTrim
                                                         : 0));
}

// ---------------------------------------------------------------- the editor

tReportFieldDesigner::tReportFieldDesigner(tReportDesigner* Designer, tARField* Field,
                                           tFFStr* Line)
    : designer_(Designer), line_(Line), field_(Field) {}

tReportFieldDesigner::~tReportFieldDesigner() {
  // The choosers are freed here because no form owns them. Once Execute has returned, the dialog
  // is gone and they have already forgotten its controls.
  for (tNodeHandler* chooser : {printNode_, emptyNode_, source_, groupNode_}) FreeObject(chooser);
}

template <class T>
T* tReportFieldDesigner::DialogPart(const char* Name) const {
  // The search goes deep and the frame is a component of the dialog, so a name used in both could
  // match either. Open looks up "Variable" and "Function" while no frame exists yet.
  return DesignerPart<T>(dialog_, Name);
}

template <class T>
T* tReportFieldDesigner::FramePart(const char* Name) const {
  return DesignerPart<T>(frame_, Name);
}

tARField* tReportFieldDesigner::Execute() {
  // The dialog owns the frame shown in it.
  struct Closing {
    tReportFieldDesigner* editor;
    // Runs after the return expression, so BuildField still reads live controls, and also when a
    // missing part makes Open throw EInvalidCast.
    ~Closing() {
      FreeObject(editor->dialog_);
      editor->dialog_ = nullptr;
      editor->frame_ = nullptr;
    }
  } closing{this};
  Open();
  return dialog_->ShowModal() == mrOk ? BuildField() : nullptr;
}

void tReportFieldDesigner::Open() {
  dialog_ = LoadDesignerDialog(kFieldEditorLayout).release();
  MakeListsOnly(dialog_);
  kindCombo_ = DialogPart<TComboBox>("FieldType");
  auto* visLen = DialogPart<TEdit>("VisLen");
  visLen->SetText("10");
  InstallIntegerValidator(visLen, 1, 255, "Длина");
  InstallIntegerValidator(DialogPart<TEdit>("Decimal"), 0, 255, "Десят. часть");
  DialogPart<TComboBox>("ExistData")
      ->SetOnChange(TNotifyEvent::Bind<&tReportFieldDesigner::on_EventChange>(this));
  DialogPart<TButton>("Font")->SetOnClick(TNotifyEvent::Bind<&tReportFieldDesigner::on_Font>(this));
  DialogPart<TButton>("Position")
      ->SetOnClick(TNotifyEvent::Bind<&tReportFieldDesigner::on_Position>(this));
  DialogPart<TCheckBox>("NoDataIf")
      ->SetOnClick(TNotifyEvent::Bind<&tReportFieldDesigner::on_NoDataClick>(this));
  DialogPart<TComboBox>("EmptyCombo")
      ->SetOnChange(TNotifyEvent::Bind<&tReportFieldDesigner::on_EmptyComboChange>(this));
  auto* condition = DialogPart<TEdit>("PrintCondition");
  new tVariableButtonHandler(DialogPart<TButton>("Variable"), condition, designer_->Report);
  new tFunctionButtonHandler(DialogPart<TButton>("Function"), condition);
  InstallEventHandler(DialogPart<TAction>("Ok"), kEvActionExecute,
                      TComEventHandler::Bind<&tReportFieldDesigner::hnd_Ok>(this));
  DialogPart<TButton>("OkButton")
      ->SetOnClick(TNotifyEvent::Bind<&tReportFieldDesigner::on_OkButton>(this));
  // Must come before the Setup calls below, because Fill and FillNew create the two choosers they
  // use.
  if (field_ != nullptr) {
    Fill();
  } else {
    FillNew();
  }
  printNode_->Setup(DialogPart<TButton>("PrintNodeButton"), DialogPart<TEdit>("PrintNode"), this);
  emptyNode_->Setup(DialogPart<TButton>("EmptyNodeButton"), DialogPart<TEdit>("EmptyNode"), this);
  // Fires after a choice in the node window; SetNode from code leaves the list alone, which is why
  // Open fills it itself just below.
  emptyNode_->OnChange = [this] {
    FillFieldList(DialogPart<TComboBox>("EmptyNodeField"), emptyNode_, true);
  };
  if (field_ != nullptr && !field_->CEFName.empty()) {
    auto* emptyField = DialogPart<TComboBox>("EmptyNodeField");
    // FillFieldList skips a hidden combo here, so it is shown first. ShowEmptiness later sets the
    // visibility that the check box calls for.
    emptyField->SetVisible(true);
    FillFieldList(emptyField, emptyNode_, true);
    ChooseText(emptyField, field_->CEFName);
    ChooseText(DialogPart<TComboBox>("EmptyCombo"), kFieldEmpty);
  }
  ShowEmptiness();
  // SetupFrame hides the field combo of a total, and ShowFieldValues sets the function by index,
  // so the visibility is brought in line here.
  if (kind_ == fkTotal) on_ItogChange(nullptr);
  // Attached last: a change event while Fill chooses the kind would run ChangeKind, which presets
  // the source node and so would replace that of the edited field.
  kindCombo_->SetOnChange(TNotifyEvent::Bind<&tReportFieldDesigner::on_KindChange>(this));
}

void tReportFieldDesigner::Fill() {
  tARField* f = field_;
  font_ = f->Font;
  event_ = f->EventType;
  position_.PosType = f->PosType;
  position_.FieldPosX = f->FieldPosX;
  position_.FieldPosY = f->FieldPosY;
  position_.NoShiftCP = f->NoShiftCP;
  // The choosers get their nodes before SetupFrame, as LinkChooser creates an empty one where it
  // still finds null.
  emptyNode_ = new tNodeHandler(f->CENode);
  printNode_ = new tNodeHandler(f->ManNode);
  if (auto* node = dynamic_cast<tARFNode*>(f)) source_ = new tNodeHandler(node->SrcNode);
  if (auto* db = dynamic_cast<tARFDBField*>(f)) sourceField_ = db->SrcFName;
  if (auto* total = dynamic_cast<tRFGroupTotal*>(f)) groupNode_ = new tNodeHandler(total->GrpNode);

  const std::string kindText = os::OemToAnsi(f->FieldTypeName());
  kind_ = FieldKindOfText(kindText);
  ChooseText(kindCombo_, kindText);
  // False keeps the source node of the field. The presets of a value field still run in here and
  // may set length, flags and alignment, so the field's own values must be written after this
  // call.
  SetupFrame(false);

  DialogPart<TEdit>("VisLen")->SetText(std::to_string(f->VisLen));
  DialogPart<TEdit>("FieldName")->SetText(f->FieldName);
  ChooseText(DialogPart<TComboBox>("AlignKind"), AlignText(f->VisFlag));
  if (f->VisDec != 0) DialogPart<TEdit>("Decimal")->SetText(std::to_string(f->VisDec));
  ChooseText(DialogPart<TComboBox>("PrintNumber"), (f->VisFlag & fvWrite) != 0 ? kInWords : "Обычный");
  for (const tFieldFlagBox& box : kFieldFlagBoxes)
    DialogPart<TCheckBox>(box.Name)->SetChecked((f->VisFlag & box.Mask) != 0);
  DialogPart<TCheckBox>("HoleWordsWrap")->SetChecked((f->PrintFlag & rptflWrapHoleWords) != 0);

  SetPrintEvent(f->EventType);
  DialogPart<TCheckBox>("NoDataIf")->SetChecked(emptyNode_->Node() != nullptr);
  DialogPart<TComboBox>("PrintIf")->SetItemIndex(f->DefinePrint ? 1 : 0);
  DialogPart<TEdit>("PrintCondition")->SetText(os::OemToAnsi(f->ExistDataIf));
}

void tReportFieldDesigner::FillNew() {
  emptyNode_ = new tNodeHandler(nullptr);
  printNode_ = new tNodeHandler(nullptr);
  for (const char* name : {"PrintNode", "PrintNodeButton", "PrintNodeLabel"})
    DialogPart<TControl>(name)->SetVisible(false);
  kind_ = fkNull;
}

void tReportFieldDesigner::ShowEmptiness() {
  const bool on = DialogPart<TCheckBox>("NoDataIf")->Checked();
  auto* emptyCombo = DialogPart<TComboBox>("EmptyCombo");
  for (const char* name : {"EmptyCombo", "EmptyNode", "EmptyNodeButton"})
    DialogPart<TControl>(name)->SetVisible(on);
  DialogPart<TControl>("EmptyNodeField")->SetVisible(on && emptyCombo->Text() == kFieldEmpty);
}

void tReportFieldDesigner::on_NoDataClick(TObject*) { ShowEmptiness(); }
void tReportFieldDesigner::on_Font(TObject*) { EditFieldFont(font_); }
void tReportFieldDesigner::on_Position(TObject*) { EditFieldPosition(position_); }
void tReportFieldDesigner::on_EmptyComboChange(TObject*) { ShowEmptiness(); }

// Keeps event_, the combo and the print node's controls in step. With neWithStr the node is
// hidden, and BuildField then does not store it either.
void tReportFieldDesigner::SetPrintEvent(tNodeEvent Event) {
  event_ = Event;
  ChooseText(DialogPart<TComboBox>("ExistData"), PrintEventText(Event));
  const bool shown = Event != neWithStr;
  for (const char* name : {"PrintNode", "PrintNodeButton", "PrintNodeLabel"})
    DialogPart<TControl>(name)->SetVisible(shown);
  if (shown) printNode_->SetNode(printNode_->Node());
}

void tReportFieldDesigner::on_EventChange(TObject* Sender) {
  SetPrintEvent(PrintEventOfText(static_cast<TComboBox*>(Sender)->Text()));
}

void tReportFieldDesigner::ChangeKind(const std::string& Text) {
  kind_ = FieldKindOfText(Text);
  // Comes first because it may create source_ and preset its node, which the switch below can copy
  // into the print node.
  SetupFrame(true);
  tFDCollection* nodes = designer_->Report->Nodes();
  switch (KindPrintNode(kind_)) {
    case kpnSource:
      printNode_->SetNode(source_ != nullptr ? source_->Node() : nullptr);
      break;
    case kpnRoot:
      printNode_->SetNode(nodes->Count() > 0 ? nodes->Item(0) : nullptr);
      break;
    case kpnKeep:
      break;
  }
  // Handed over as a copy, so event_ changes here through SetPrintEvent alone, when KindPrintEvent
  // returns true.
  tNodeEvent event = event_;
  if (KindPrintEvent(kind_, event)) SetPrintEvent(event);
}

void tReportFieldDesigner::on_KindChange(TObject*) { ChangeKind(kindCombo_->Text()); }

void tReportFieldDesigner::SetupFrame(bool Presets) {
  // Deleting the old frame sends the destroying events that make the choosers forget its controls
  // and that end the presets object.
  FreeObject(frame_);
  frame_ = nullptr;
  partValues_.clear();
  // The kind is the index, so kFrames must keep the order of the kinds and have an entry for each.
  const char* layout = kFrames[kind_];
  // For these kinds frame_ stays null and FramePart would throw EInvalidCast, so the later
  // switches leave them to their default branch.
  if (layout == nullptr) return;
  frame_ = new TFrame(dialog_);
  LoadAllowedComponentFromResource(frame_, FormsModule(), layout, FrameClasses());
  MakeListsOnly(frame_);
  frame_->SetParent(DialogPart<TGroupBox>("DataSourceGroup"));
  frame_->SetAlign(alClient);
  TCustomConnection* connection = designer_->Connection;
  switch (kind_) {
    case fkStr:
      new tSpecSymbButtonHandler(FramePart<TButton>("SpecSymbol"), FramePart<TEdit>("Value"),
                                 connection);
      break;
    case fkValue:
    case fkShName:
    case fkFlName:
      // Has to precede the presets object and the list: it creates source_, whose pointer is
      // copied into the targets, and the list is read from its node. The presets object in turn is
      // attached before FillFieldList, so that the first item already sets the length and flags.
      LinkChooser(source_, "NodeFieldButton", "Node", Presets);
      if (kind_ == fkValue)
        new tOnChangeField(FramePart<TComboBox>("NodeField"),
                           {DialogPart<TEdit>("VisLen"), DialogPart<TEdit>("Decimal"), source_,
                            DialogPart<TCheckBox>("DontPrint"), DialogPart<TCheckBox>("Format"),
                            DialogPart<TCheckBox>("PadLeft"), DialogPart<TComboBox>("AlignKind")},
                           connection);
      FillFieldList(FramePart<TComboBox>("NodeField"), source_, true);
      break;
    case fkTotal:
      LinkChooser(source_, "NodeButton", "Node", Presets);
      LinkChooser(groupNode_, "ManNodeButton", "ManNode", false);
      // Set after LinkChooser, which clears OnChange of the chooser it links.
      groupNode_->OnChange = [this] { printNode_->SetNode(groupNode_->Node()); };
      FramePart<TComboBox>("ItogCombo")
          ->SetOnChange(TNotifyEvent::Bind<&tReportFieldDesigner::on_ItogChange>(this));
      FramePart<TControl>("Field")->SetVisible(false);
      FramePart<TControl>("FieldLabel")->SetVisible(false);
      // Filled although hidden, hence the false: it becomes visible once a function other than the
      // count is chosen.
      FillFieldList(FramePart<TComboBox>("Field"), source_, false);
      break;
    case fkNumber:
    case fkReport:
      LinkChooser(source_, "NodeButton", "Node", Presets);
      if (kind_ == fkReport)
        new tOpenReportButtonHandler(FramePart<TButton>("OpenReport"), FramePart<TEdit>("FileName"),
                                     designer_->ReportFileName, connection);
      break;
    case fkCalc:
      new tVariableButtonHandler(FramePart<TButton>("Variable"), FramePart<TEdit>("Value"),
                                 designer_->Report);
      new tFunctionButtonHandler(FramePart<TButton>("Function"), FramePart<TEdit>("Value"));
      break;
    case fkParam:
      SetItems(FramePart<TComboBox>("RepParamCombo"), ReportParamNames(designer_->Report));
      break;
    case fkPartValue: {
      // Item i of the combo stands for partValues_[i]; ShowFieldValues and ApplyDataSource depend
      // on the same order.
      partValues_ = PartValueChoices(designer_->Report, field_);
      std::vector<std::string> texts;
      for (const tPartValueChoice& choice : partValues_) texts.push_back(choice.Text);
      SetItems(FramePart<TComboBox>("RepParamCombo"), texts);
      break;
    }
    default:
      break;
  }
  // A filled list chooses its first item of itself; nothing is chosen
  // until the user or the edited field says so.
  if (kind_ == fkParam || kind_ == fkPartValue) FramePart<TComboBox>("RepParamCombo")->SetItemIndex(-1);
  ShowFieldValues();
}

void tReportFieldDesigner::LinkChooser(tNodeHandler*& Chooser, const char* Button,
                                       const char* Edit, bool Presets) {
  // Chooser is taken by reference so that a new object is stored in the member itself, and so that
  // source_ can be told apart below by its address.
  if (Chooser == nullptr) Chooser = new tNodeHandler(nullptr);
  auto* edit = FramePart<TEdit>(Edit);
  edit->SetReadOnly(true);
  Chooser->Setup(FramePart<TButton>(Button), edit, this);
  Chooser->OnChange = nullptr;
  if (&Chooser != &source_) return;
  Chooser->OnChange = [this] { OnSourceChange(); };
  tFDCollection* nodes = designer_->Report->Nodes();
  // With several nodes the second is preset, with one the first: three nodes give Item(1), one
  // gives Item(0). Since SetNode runs no callback, the caller fills the field list itself.
  if (Presets && nodes->Count() > 0) Chooser->SetNode(nodes->Item(nodes->Count() > 1 ? 1 : 0));
}

// Sends a newly chosen source node on to whatever the kind derives from it. Setting groupNode_
// this way does not run its callback, so the print node is set by the last line, if at all.
void tReportFieldDesigner::OnSourceChange() {
  if (kind_ == fkValue) FillFieldList(FramePart<TComboBox>("NodeField"), source_, true);
  if (kind_ == fkTotal) {
    FillFieldList(FramePart<TComboBox>("Field"), source_, false);
    groupNode_->SetNode(source_->Node());
  }
  if (KindPrintNode(kind_) == kpnSource) printNode_->SetNode(source_->Node());
}

void tReportFieldDesigner::FillFieldList(TComboBox* Combo, const tNodeHandler* Chooser,
                                         bool WhenVisible) {
  if (WhenVisible && !Combo->Visible()) return;
  // The handler is taken off while the list is cleared and refilled and then run once on the final
  // choice, even for an empty list. Otherwise it could see a half-filled combo.
  const TNotifyEvent change = Combo->OnChange();
  Combo->SetOnChange(TNotifyEvent());
  SetItems(Combo, NodeFieldNames(designer_->Connection, Chooser != nullptr ? Chooser->Node() : nullptr));
  Combo->SetItemIndex(Combo->Items()->Count() > 0 ? 0 : -1);
  Combo->SetOnChange(change);
  RunChange(Combo);
}

void tReportFieldDesigner::ShowFieldValues() {
  tARField* f = field_;
  // Also guards the static casts below: they hold because the field is of the shown kind. After a
  // change to another kind the new frame shows nothing of the edited field.
  if (f == nullptr || KindOfField(f) != kind_) return;
  switch (kind_) {
    case fkValue:
    case fkShName:
    case fkFlName: {
      auto* combo = FramePart<TComboBox>("NodeField");
      ChooseText(combo, sourceField_);
      RunChange(combo);
      break;
    }
    case fkTotal: {
      auto* total = static_cast<tRFGroupTotal*>(f);
      ChooseText(FramePart<TComboBox>("Field"), total->SrcFName);
      // Functions count from 1 and items from 0: FuncType 3 chooses item 2, and ApplyDataSource
      // adds the 1 again.
      FramePart<TComboBox>("ItogCombo")->SetItemIndex(static_cast<int32_t>(total->FuncType) - 1);
      break;
    }
    case fkParam:
      ChooseText(FramePart<TComboBox>("RepParamCombo"), static_cast<tRFParam*>(f)->StrData);
      break;
    case fkReport: {
      auto* report = static_cast<tRFReport*>(f);
      FramePart<TEdit>("FileName")->SetText(os::OemToAnsi(report->ReportName));
      FramePart<TRadioButton>(report->ExecForNode ? "ExecByList" : "ExecByRecord")->SetChecked(true);
      break;
    }
    case fkPicture: {
      auto* picture = static_cast<tRFPicture*>(f);
      FramePart<TEdit>("FileName")->SetText(os::OemToAnsi(picture->StrData));
      FramePart<TEdit>("Width")->SetText(FloatToStr(picture->FieldSizeX / 100.0));
      FramePart<TEdit>("Height")->SetText(FloatToStr(picture->FieldSizeY / 100.0));
      break;
    }
    case fkPartValue: {
      // Matched by the field's address. If no choice refers to it, the combo stays at -1 and
      // Validate refuses the dialog.
      const tARField* source = static_cast<tRFPartValue*>(f)->SrcField;
      for (size_t i = 0; i < partValues_.size(); ++i)
        if (partValues_[i].Field == source)
          FramePart<TComboBox>("RepParamCombo")->SetItemIndex(static_cast<int32_t>(i));
      break;
    }
    case fkStr:
    case fkCalc:
    case fkException:
      FramePart<TEdit>("Value")->SetText(os::OemToAnsi(static_cast<tARFStr*>(f)->StrData));
      break;
    default:
      break;
  }
}

void tReportFieldDesigner::on_ItogChange(TObject*) {
  // The count works without a field, and for fCount ApplyDataSource stores no field name.
  const bool field = FramePart<TComboBox>("ItogCombo")->Text() != "Количество";
  FramePart<TControl>("Field")->SetVisible(field);
  FramePart<TControl>("FieldLabel")->SetVisible(field);
}

void tReportFieldDesigner::on_OkButton(TObject*) { DialogPart<TAction>("Ok")->Execute(); }

void tReportFieldDesigner::hnd_Ok(TComEvent& Event) {
  Event.Handled = true;
  const std::string refusal = Validate();
  // With a refusal no modal result is set, so the dialog stays open with its entries.
  if (!refusal.empty()) {
    ShowError(refusal);
    return;
  }
  dialog_->SetModalResult(mrOk);
}

// Returns the first reason for refusal, or empty text when the dialog may close. The length is
// checked for every kind and the rest depends on the frame shown; kinds under default have nothing
// more to check.
std::string tReportFieldDesigner::Validate() {
  if (TrimmedText(DialogPart<TEdit>("VisLen")->Text()).empty()) return "Не указана Длина";
  const bool hasSource = source_ != nullptr && source_->Node() != nullptr;
  switch (kind_) {
    case fkValue:
    case fkShName:
    case fkFlName:
      if (!hasSource) return "Не указан узел";
      if (FramePart<TComboBox>("NodeField")->Text().empty()) return "Не указано поле";
      return {};
    case fkTotal:
      return GroupTotalRefusal(hasSource ? source_->Node() : nullptr,
                               groupNode_ != nullptr ? groupNode_->Node() : nullptr,
                               FramePart<TComboBox>("ItogCombo")->Text(),
                               FramePart<TComboBox>("Field")->Text());
    case fkParam:
    case fkPartValue:
      if (FramePart<TComboBox>("RepParamCombo")->ItemIndex() < 0) return "Не указан параметр отчета";
      return {};
    case fkNumber:
      return hasSource ? std::string() : "Не указан узел";
    case fkReport:
      if (FramePart<TEdit>("FileName")->Text().empty()) return "Не указан Отчет";
      return hasSource ? std::string() : "Не указан узел";
    case fkPicture:
      return FramePart<TEdit>("FileName")->Text().empty() ? "Не указано Изображение"
                                                          : std::string();
    default:
      return {};
  }
}

// Field must come from NewFieldOfKind(kind_), because the static casts here are not checked. The
// frame must still show that kind.
void tReportFieldDesigner::ApplyDataSource(tARField* Field) {
  tFDItem* source = source_ != nullptr ? source_->Node() : nullptr;
  switch (kind_) {
    case fkValue:
    case fkShName:
    case fkFlName: {
      auto* f = static_cast<tARFDBField*>(Field);
      f->SrcNode = source;
      f->SrcFName = FramePart<TComboBox>("NodeField")->Text();
      break;
    }
    case fkStr:
    case fkException:
      static_cast<tARFStr*>(Field)->StrData = os::AnsiToOem(FramePart<TEdit>("Value")->Text());
      break;
    case fkTotal: {
      auto* f = static_cast<tRFGroupTotal*>(Field);
      f->FuncType = static_cast<FunCalcType>(FramePart<TComboBox>("ItogCombo")->ItemIndex() + 1);
      f->SrcNode = source;
      f->GrpNode = groupNode_ != nullptr ? groupNode_->Node() : nullptr;
      if (f->FuncType != fCount) f->SrcFName = FramePart<TComboBox>("Field")->Text();
      break;
    }
    case fkParam:
      static_cast<tRFParam*>(Field)->StrData = FramePart<TComboBox>("RepParamCombo")->Text();
      break;
    case fkNumber:
      static_cast<tRFNumber*>(Field)->SrcNode = source;
      break;
    case fkCalc:
      static_cast<tRFCalc*>(Field)->StrData =
          TrimmedText(os::AnsiToOem(FramePart<TEdit>("Value")->Text()));
      break;
    case fkReport: {
      auto* f = static_cast<tRFReport*>(Field);
      f->SrcNode = source;
      f->ReportName = os::AnsiToOem(FramePart<TEdit>("FileName")->Text());
      f->ExecForNode = FramePart<TRadioButton>("ExecByList")->Checked();
      break;
    }
    case fkPicture: {
      auto* f = static_cast<tRFPicture*>(Field);
      f->StrData = os::AnsiToOem(FramePart<TEdit>("FileName")->Text());
      f->FieldSizeX = Hundredths(FramePart<TEdit>("Width")->Text());
      f->FieldSizeY = Hundredths(FramePart<TEdit>("Height")->Text());
      break;
    }
    case fkPartValue: {
      const int32_t i = FramePart<TComboBox>("RepParamCombo")->ItemIndex();
      static_cast<tRFPartValue*>(Field)->SrcField =
          i >= 0 && i < static_cast<int32_t>(partValues_.size()) ? partValues_[i].Field : nullptr;
      break;
    }
    default:
      break;
  }
}

// The new field is Owned until the end, so a throwing lookup frees it half-built; release then
// hands it to the caller of Execute.
tARField* tReportFieldDesigner::BuildField() {
  Owned<tARField> field(NewFieldOfKind(kind_));
  ApplyDataSource(field.get());
  tARField* f = field.get();
  f->FieldName = DialogPart<TEdit>("FieldName")->Text();
  // The cast to 8 bits relies on the validators set in Open; an empty "Decimal" gives 0.
  f->VisLen = static_cast<uint8_t>(WholeNumber(DialogPart<TEdit>("VisLen")->Text()));
  f->VisDec = static_cast<uint8_t>(WholeNumber(DialogPart<TEdit>("Decimal")->Text()));
  uint32_t masks = 0;
  for (const tFieldFlagBox& box : kFieldFlagBoxes)
    if (DialogPart<TCheckBox>(box.Name)->Checked()) masks |= box.Mask;
  f->VisFlag = FieldWordOf(DialogPart<TComboBox>("AlignKind")->Text(), masks,
                           DialogPart<TComboBox>("PrintNumber")->Text() == kInWords);
  f->PrintFlag = DialogPart<TCheckBox>("HoleWordsWrap")->Checked() ? rptflWrapHoleWords : 0;
  f->EventType = PrintEventOfText(DialogPart<TComboBox>("ExistData")->Text());
  // Parts that are switched off are not copied, so the print node, the empty node and its field
  // name keep the values of a new field.
  if (f->EventType != neWithStr) f->ManNode = printNode_->Node();
  if (DialogPart<TCheckBox>("NoDataIf")->Checked()) {
    f->CENode = emptyNode_->Node();
    if (DialogPart<TComboBox>("EmptyCombo")->Text() == kFieldEmpty)
      f->CEFName = DialogPart<TComboBox>("EmptyNodeField")->Text();
  }
  f->DefinePrint = DialogPart<TComboBox>("PrintIf")->Text() == kPrintIfTrue;
  f->ExistDataIf = os::AnsiToOem(DialogPart<TEdit>("PrintCondition")->Text());
  f->Font = font_;
  f->PosType = position_.PosType;
  f->FieldPosX = position_.FieldPosX;
  f->FieldPosY = position_.FieldPosY;
  f->NoShiftCP = position_.NoShiftCP;
  return field.release();
}
