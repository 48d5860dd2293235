#include "uiframework/forms/input/text_toolbar.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "core/exceptions/exceptions.h"
#include "platform/widgets/toolbars.h"
#include "uiframework/forms/input/text_memo.h"
#include "uiframework/forms/text/spell_checker.h"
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
  search_ = std::make_unique<TEditorSearch>(this, memo_->Editor(), EditOf(memo_),
                                            _SStringNotFound, _SStringNotFound);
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

TToolBarForText::~TToolBarForText() = default;

TFindDialog* TToolBarForText::FindDialog() const { return search_->FindDialog(); }
TReplaceDialog* TToolBarForText::ReplaceDialog() const { return search_->ReplaceDialog(); }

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
  else if (name == "Action_FindNext") Action->SetEnabled(search_->Started());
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
    search_->ShowFind();
  } else if (name == "Action_Replace") {
    search_->ShowReplace();
  } else if (name == "Action_FindNext") {
    search_->FindNext();
  } else if (name == "ActionSpellCheck") {
    spell_->CheckAll();
  } else if (name == "ActionSpellCheckEnable") {
    Action->SetChecked(!Action->Checked());
    spell_->EnableChanged();
  }
}

