#include "uiframework/forms/text/standard_editor.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/toolbars.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/forms/text/syntax_memo.h"
#include "uiframework/forms/text/text_commands.h"
#include "uiframework/forms/toolbars/action_button.h"

// The core's message boxes have no title of their own: it leads the text.
void ShowFileError(const char* Format_, const std::string& Name) {
  MessageBox(os::AnsiToOem(std::string(_SFileError) + "\r\n" + Format(Format_, Name.c_str())),
             kMbKindError | kMbOk);
}

bool MayCloseChanged(bool Modified, const std::function<bool()>& Save) {
  if (!Modified) return true;
  switch (MessageBox(os::AnsiToOem(std::string(_SFileChanged) + "\r\n" + _SSaveChanges),
                     kMbKindConfirmation | kMbYesNoCancel)) {
    case kMbResultNo: return true;
    case kMbResultYes: return Save();
    default: return false;
  }
}

TFrame_ecEditor::TFrame_ecEditor(TComponent* AOwner) : TFrame(AOwner) {
  SetName("Frame_ecEditor");
  auto* actions = new TActionList(this);
  actions->SetName("ecActionList");
  bar_ = new TToolBar(this);
  bar_->SetName("TBXToolbar_File");
  bar_->SetParent(this);
  bar_->SetAlign(alTop);
  bar_->SetHeight(26);
  bar_->SetShowCaptions(true);
  bar_->SetButtonWidth(112);
  status_ = new TStatusBar(this);
  status_->SetName("TBXStatusBar");
  status_->SetParent(this);
  status_->SetAlign(alBottom);
  status_->SetHeight(20);
  for (int32_t width : {100, 30, 0}) status_->SetPanelWidth(status_->AddPanel(), width);
  memo_ = new TSyntaxMemo(this);
  memo_->SetName("SyntaxMemo");
  memo_->SetOem(false);
  memo_->SetParent(this);
  memo_->SetAlign(alClient);
  search_ = std::make_unique<TEditorSearch>(this, memo_, memo_->Edit(), _SEditorTextNotFound,
                                            _SEditorTextNotFound);
  NewAction("Action_New", "Создать", 0x4000 | 'N');
  NewAction("Action_Open", "Открыть...", 0x4000 | 'O');
  NewAction("Action_Save", "Сохранить", 0x4000 | 'S');
  NewAction("Action_SaveAs", "Сохранить как...", 0);
  NewAction("Action_SelectAll", "Выделить всё", 0);
  NewAction("ecActionSearch", "Найти...", 0x4000 | 'F');
  NewAction("ecActionReplace", "Замена...", 0x4000 | 'R');
  NewAction("ecActionPrintAction", "Печать", 0);
  QObject::connect(memo_->Edit(), &QPlainTextEdit::cursorPositionChanged,
                   [this] { UpdateStatusBar(); });
  QObject::connect(memo_->Edit(), &QPlainTextEdit::textChanged, [this] { UpdateStatusBar(); });
  fileName_ = _SNoName;
  UpdateStatusBar();
}

TFrame_ecEditor::~TFrame_ecEditor() = default;

TAction* TFrame_ecEditor::NewAction(const char* Name, const char* Caption, uint16_t ShortCut) {
  auto* action = new TAction(this);
  action->SetName(Name);
  action->SetCaption(Caption);
  action->SetHint(Caption);
  if (ShortCut != 0) action->SetShortCut(ShortCut);
  action->SetActionList(As<TActionList>(FindComponent("ecActionList")));
  action->SetOnExecute(TNotifyEvent::Bind<&TFrame_ecEditor::on_Action>(this));
  AddActionButton(this, bar_, action);
  return action;
}

void TFrame_ecEditor::on_Action(TObject* Sender) {
  const std::string& name = As<TComponent>(Sender)->Name();
  if (name == "Action_New") on_Action_New_Execute(Sender);
  else if (name == "Action_Open") on_Action_Open_Execute(Sender);
  else if (name == "Action_Save") Save();
  else if (name == "Action_SaveAs") SaveAs();
  else if (name == "Action_SelectAll") memo_->Edit()->selectAll();
  else if (name == "ecActionSearch") search_->ShowFind();
  else if (name == "ecActionReplace") search_->ShowReplace();
  else if (name == "ecActionPrintAction") PrintEditorText(this, memo_->Edit());
}

void TFrame_ecEditor::SetCurrentFileName(const std::string& Name) {
  fileName_ = Name;
  if (OnFileNameChanged) OnFileNameChanged();
}

void TFrame_ecEditor::UpdateStatusBar() {
  const QTextCursor cursor = memo_->Edit()->textCursor();
  status_->SetPanelText(0, Format("%s%d: %d", memo_->Modified() ? "* " : "",
                                  cursor.positionInBlock() + 1, cursor.blockNumber() + 1));
  status_->SetPanelText(1, memo_->Edit()->overwriteMode() ? _SOverwriteMode : "");
}

bool TFrame_ecEditor::OpenFile(const std::string& FileName) {
  try {
    memo_->LoadFromFile(FileName);
  } catch (Exception& e) {
    ShowFileError(_SCantOpenFile, FileName);
    return false;
  }
  SetCurrentFileName(FileName);
  UpdateStatusBar();
  return true;
}

bool TFrame_ecEditor::SaveFile(const std::string& FileName) {
  try {
    memo_->SaveToFile(FileName);
  } catch (Exception& e) {
    ShowFileError(_SCantSaveFile, FileName);
    return false;
  }
  SetCurrentFileName(FileName);
  UpdateStatusBar();
  return true;
}

void TFrame_ecEditor::on_Action_New_Execute(TObject*) {
  SetCurrentFileName(_SNoName);
  memo_->Edit()->clear();
  memo_->SetModified(false);
  UpdateStatusBar();
}

void TFrame_ecEditor::on_Action_Open_Execute(TObject*) {
  TOpenDialog dialog(this);
  dialog.SetTitle("Открыть файл");
  if (dialog.Execute()) OpenFile(dialog.FileName());
}

bool TFrame_ecEditor::Save() {
  if (fileName_ == _SNoName) return SaveAs();
  return SaveFile(fileName_);
}

bool TFrame_ecEditor::SaveAs() {
  TSaveDialog dialog(this);
  if (fileName_ != _SNoName) dialog.SetFileName(fileName_);
  return dialog.Execute() && SaveFile(dialog.FileName());
}

bool TFrame_ecEditor::AskCloseFile() {
  return MayCloseChanged(memo_->Modified(), [this] { return Save(); });
}

// ---- the window ------------------------------------------------------------------

TForm_ecEditor::TForm_ecEditor(TComponent* AOwner) : TForm(AOwner) {
  SetBounds(0, 0, 700, 500);
  SetCaption(_SNoName);
  SetShowHint(true);
  editor_ = new TFrame_ecEditor(this);
  editor_->SetParent(this);
  editor_->SetAlign(alClient);
  editor_->OnFileNameChanged = [this] { SetCaption(editor_->CurrentFileName()); };
  SetOnCloseQuery(TCloseQueryEvent::Bind<&TForm_ecEditor::on_FormCloseQuery>(this));
}

void TForm_ecEditor::on_FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = editor_->AskCloseFile();
}

bool TForm_ecEditor::OpenFile() {
  TOpenDialog dialog(this);
  dialog.SetTitle("Открыть файл");
  return dialog.Execute() && editor_->OpenFile(dialog.FileName());
}

TForm_ecEditor* CreateStandardEditorForm(TComponent* Owner, bool OpenFile) {
  auto* form = new TForm_ecEditor(Owner);
  if (OpenFile) form->OpenFile();
  ShowOnCurrentDesktop(form);
  return form;
}

void ShowOnCurrentDesktop(TForm* Form) {
  MakeFormDockable(Form);
  TDesktopsContainer* container = nullptr;
  if (TryGetDesktopsContainer(container)) PlaceOnCurrentDesktop(Form);
  Form->Show();
}
