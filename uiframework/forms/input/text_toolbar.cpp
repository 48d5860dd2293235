#include "uiframework/forms/input/text_toolbar.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/toolbars.h"
#include "uiframework/forms/input/text_memo.h"
#include "uiframework/forms/text/spell_checker.h"
#include "uiframework/forms/text/srva_dialogs.h"
#include "uiframework/forms/text/text_commands.h"

namespace {

const std::vector<TAbstractToolBar::TLook> kTextLooks = {
    {"PrintPreview", "Предварительный просмотр", nullptr},
    {"Print", "Печать", nullptr},
    {"Cut", "Вырезать", nullptr},
    {"Copy", "Копировать", nullptr},
    {"Paste", "Вставить", nullptr},
    {"SelectAll", "Выделить всё", nullptr},
    {"Undo", "Отменить", nullptr},
    {"Redo", "Повторить", nullptr},
    {"Find", "Найти...", nullptr},
    {"FindNext", "Найти далее", nullptr},
    {"Replace", "Заменить...", nullptr},
    {"SpellCheckEnable", "Включить проверку орфографии", nullptr},
    {"SpellCheck", "Полная проверка орфографии", nullptr},
};
const std::vector<TAbstractToolBar::TButtonText> kTextButtons = {
    {"Print", "Печать"},   {"Cut", "Выр."},          {"Copy", "Коп."},
    {"Paste", "Вст."},     {"Undo", "Отм."},         {"Redo", "Повт."},
    {"Find", "Найти"},     {"FindNext", "Далее"},    {"Replace", "Замена"},
    {"SpellCheckEnable", "Орф."}, {"SpellCheck", "F7"},
};

inline constexpr char _SStringNotFound[] = "Строка '%s' не найдена";

QPlainTextEdit* EditOf(TDBInputMemo* Memo) {
  return static_cast<QPlainTextEdit*>(Memo->Editor()->Widget());
}

}  // namespace

TToolBarForText::TToolBarForText(TDBInputCustomBLOB* BLOBInput, TControl* Control)
    : TAbstractToolBar(BLOBInput, Control), memo_(dynamic_cast<TDBInputMemo*>(Control)) {
  Contract(memo_ != nullptr, "Панель текста требует текстовый вид");
  SetName("ToolBarForText");
  InstallSrvaDialogs(memo_->Editor());
  Build();
  SetLooks(kTextLooks, kTextButtons);
  auto* check = As<TCustomAction>(FindComponent("Action_SpellCheck"));
  auto* enable = As<TCustomAction>(FindComponent("Action_SpellCheckEnable"));
  check->SetName("ActionSpellCheck");
  enable->SetName("ActionSpellCheckEnable");
  check->SetShortCut(0x76);  // F7
  enable->SetChecked(true);
  TSRVSpellCheckerComponents parts{memo_->Editor(), BLOBInput->PopupMenu(), check, enable};
  spell_ = new TSRVSpellChecker(this, parts);
}

std::string TToolBarForText::GetKnownActions() {
  std::string known = "\r";
  for (const auto& look : kTextLooks) known += std::string(look.Name) + "\r";
  return known;
}

void TToolBarForText::DoActionUpdate(TCustomAction* Action) {
  QPlainTextEdit* edit = EditOf(memo_);
  const std::string& name = Action->Name();
  const bool editable = !edit->isReadOnly();
  const bool selected = edit->textCursor().hasSelection();
  if (name == "Action_Cut") Action->SetEnabled(editable && selected);
  else if (name == "Action_Copy") Action->SetEnabled(selected);
  else if (name == "Action_Paste" || name == "Action_Replace") Action->SetEnabled(editable);
  else if (name == "Action_Undo") Action->SetEnabled(edit->document()->isUndoAvailable());
  else if (name == "Action_Redo") Action->SetEnabled(edit->document()->isRedoAvailable());
  else if (name == "Action_FindNext") Action->SetEnabled(find_ != nullptr || replace_ != nullptr);
  else if (name == "ActionSpellCheck" || name == "ActionSpellCheckEnable") spell_->UpdateActions();
  else Action->SetEnabled(true);
}

void TToolBarForText::DoActionExecute(TCustomAction* Action) {
  QPlainTextEdit* edit = EditOf(memo_);
  const std::string& name = Action->Name();
  if (name == "Action_PrintPreview" || name == "Action_Print") {
    PrintEditorText(this, edit);
  } else if (name == "Action_Cut") {
    edit->cut();
  } else if (name == "Action_Copy") {
    edit->copy();
  } else if (name == "Action_Paste") {
    edit->paste();
  } else if (name == "Action_SelectAll") {
    edit->selectAll();
  } else if (name == "Action_Undo") {
    edit->undo();
  } else if (name == "Action_Redo") {
    edit->redo();
  } else if (name == "Action_Find") {
    ShowDialog(false);
  } else if (name == "Action_Replace") {
    ShowDialog(true);
  } else if (name == "Action_FindNext") {
    TFindDialog* last = lastWasReplace_ ? replace_ : find_;
    if (last == nullptr) last = find_ != nullptr ? find_ : replace_;
    if (last == replace_)
      DialogReplace(last);
    else
      DialogFind(last);
  } else if (name == "ActionSpellCheck") {
    spell_->CheckAll();
  } else if (name == "ActionSpellCheckEnable") {
    Action->SetChecked(!Action->Checked());
    spell_->EnableChanged();
  }
}

void TToolBarForText::ShowDialog(bool Replacing) {
  TFindDialog*& dialog = Replacing ? replace_ : find_;
  if (dialog == nullptr) {
    TEvent_CreateSrvaDialog data;
    data.Owner = this;
    SendEvent(memo_->Editor(), Replacing ? kEvCreateReplaceDialog : kEvCreateFindDialog, &data);
    Contract(data.Dialog != nullptr, "Нет диалога поиска");
    dialog = data.Dialog;
    dialog->SetOptions(dialog->Options() | frDown);
    dialog->SetOnFind(TNotifyEvent::Bind<&TToolBarForText::DialogFind>(this));
    if (auto* r = As<TReplaceDialog>(dialog))
      r->SetOnReplace(TNotifyEvent::Bind<&TToolBarForText::DialogReplace>(this));
  }
  const QString selected = EditOf(memo_)->textCursor().selectedText();
  std::string text;
  if (!selected.isEmpty() && TryFromQString(selected, &text)) dialog->SetFindText(text);
  lastWasReplace_ = Replacing;
  dialog->Execute();
}

void TToolBarForText::DialogFind(TObject* Sender) {
  auto* dialog = static_cast<TFindDialog*>(Sender);
  if (!FindInEditor(EditOf(memo_), ToQString(dialog->FindText()), dialog->Options()))
    MessageBox(os::AnsiToOem(Format(_SStringNotFound, dialog->FindText().c_str())),
               kMbKindInformation | kMbOk);
}

void TToolBarForText::DialogReplace(TObject* Sender) {
  auto* dialog = static_cast<TReplaceDialog*>(Sender);
  if (!(dialog->Options() & (frReplace | frReplaceAll))) {
    DialogFind(Sender);
    return;
  }
  ReplaceInEditor(EditOf(memo_), ToQString(dialog->FindText()), ToQString(dialog->ReplaceText()),
                  dialog->Options());
  memo_->Editor()->DataLink()->Modified();
}
