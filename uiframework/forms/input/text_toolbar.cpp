/*
 * Connects the stored text actions to the editor of one memo view. The constructor builds the bar
 * from its stored frame, picks out the undo and spelling actions and hands the latter to a spell
 * checker. From then on DoActionUpdate sets the enabled state and DoActionExecute runs the
 * command, both choosing by the action's name. When the field's text is loaded, live spelling
 * stops, and an idle task starts it again after a pause.
 */
#include "uiframework/forms/input/text_toolbar.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/toolbars.h"
#include "uiframework/forms/input/srv_action_undo.h"
#include "uiframework/forms/input/text_memo.h"
#include "uiframework/forms/text/editor_frames.h"
#include "uiframework/forms/text/spell_checker.h"
#include "uiframework/forms/text/text_commands.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// The toolbar's stored frame; its content loader brings in the text
// actions' module.
constexpr char kTextToolBar[] = "{975D8CBD-A813-49E1-A17B-30D059B65680}";

inline constexpr char _SStringNotFound[] = "Строка '%s' не найдена";

QPlainTextEdit* EditOf(TDBInputMemo* Memo) {
  return static_cast<QPlainTextEdit*>(Memo->Editor()->Widget());
}

}  // namespace

TToolBarForText::TToolBarForText(TDBInputCustomBLOB* BLOBInput, TControl* Control)
    : TAbstractToolBar(BLOBInput, Control), memo_(dynamic_cast<TDBInputMemo*>(Control)) {
  Contract(memo_ != nullptr, "Панель текста требует текстовый вид");
  // Needed before the UpdateActions call below, because DoActionUpdate asks it whether a search
  // has started.
  search_ = std::make_unique<TEditorSearch>(this, memo_->Editor(), EditOf(memo_), _SStringNotFound,
                                            _SStringNotFound);
  Build(kTextToolBar);
  // The actions can be found only after Build has loaded the frame. DoActionExecute relies on this
  // check when it calls UndoIn on the cast action without testing it.
  Contract(As<TSrvActionUndo>(FindComponent("Action_Undo")) != nullptr,
           "Панель текста требует отмену с выходом из правки");
  // The joined menu's hidden second undo (Alt+Backspace) works in the text.
  BindHiddenItemKeys(memo_, BLOBInput->PopupMenu()->Items());
  auto* check = As<TCustomAction>(FindComponent("ActionSpellCheck"));
  auto* enable = As<TCustomAction>(FindComponent("ActionSpellCheckEnable"));
  // Checked before the two are bound; hnd_DocumentLoad later uses the enable action without a null
  // test.
  ValidateComponentRefs({check, enable});
  BindAction(check);
  BindAction(enable);
  TSRVSpellCheckerComponents parts{memo_->Editor(), BLOBInput->PopupMenu(), check, enable};
  spell_ = new TSRVSpellChecker(this, parts);
  liveSpelling_ = new TIdleClient(GetIdleManager(memo_),
                                  TIdleMethod::Bind<&TToolBarForText::StartLiveSpelling>(this));
  // Off until a document load arms it.
  liveSpelling_->Enabled = false;
  InstallEventHandler(memo_->Editor()->DataLink(), kEvFieldLinkDataChange,
                      TComEventHandler::Bind<&TToolBarForText::hnd_DocumentLoad>(this));
  // Comes last, since updating the spelling actions goes through spell_.
  UpdateActions();
}

TToolBarForText::~TToolBarForText() {
  // The data link belongs to the memo's editor, not to this bar, so the hook has to be taken off
  // by hand.
  RemoveEventHandler(memo_->Editor()->DataLink(), kEvFieldLinkDataChange,
                     TComEventHandler::Bind<&TToolBarForText::hnd_DocumentLoad>(this));
  FreeObject(liveSpelling_);
}

// A new document is not marked while it loads: its words are looked up
// once the user pauses.
void TToolBarForText::hnd_DocumentLoad(TComEvent& event) {
  spell_->StopLiveSpelling();
  PassEvent(event);
  const auto* enable = As<TCustomAction>(FindComponent("ActionSpellCheckEnable"));
  // Decided anew at each load: without dictionaries, or with the toggle unchecked, a task armed by
  // an earlier load is disarmed.
  liveSpelling_->Enabled = spell_->HasDictionaries() && enable->Checked();
}

void TToolBarForText::StartLiveSpelling() {
  // If the last input was 30 ms ago, the pause is not reached yet: the task waits until it is due
  // and stays enabled for another try.
  if (!IsComeBackgroundTime(100)) return liveSpelling_->Wait(ComeBackgroundTimeDue(100));
  // One start per load is enough; the next hnd_DocumentLoad arms the task again.
  liveSpelling_->Enabled = false;
  spell_->EnableChanged();
}

TFindDialog* TToolBarForText::FindDialog() const { return search_->FindDialog(); }
TReplaceDialog* TToolBarForText::ReplaceDialog() const { return search_->ReplaceDialog(); }

// The text actions' module holds them; they are bound as the bar's own.
std::string TToolBarForText::GetKnownActions() {
  // Each name stands between two carriage returns, so a search for Find with both of them does not
  // hit FindNext. The names lack the Action_ prefix that the two methods below compare with.
  return "\rPrintPreview\rPrint\rCut\rCopy\rPaste\rSelectAll\rUndo\rRedo\rFind\rFindNext"
         "\rReplace\r";
}

// Read-only text still allows copying, searching and printing; cut, paste and replace need an
// editable one. Undo and redo follow the document's own history, and names not listed are enabled.
void TToolBarForText::DoActionUpdate(TCustomAction* Action) {
  QPlainTextEdit* edit = EditOf(memo_);
  const std::string& name = Action->Name();
  const bool editable = !edit->isReadOnly();
  const bool selected = edit->textCursor().hasSelection();
  if (name == "Action_Cut")
    Action->SetEnabled(editable && selected);
  else if (name == "Action_Copy")
    Action->SetEnabled(selected);
  else if (name == "Action_Paste" || name == "Action_Replace")
    Action->SetEnabled(editable);
  else if (name == "Action_Undo")
    Action->SetEnabled(edit->document()->isUndoAvailable());
  else if (name == "Action_Redo")
    Action->SetEnabled(edit->document()->isRedoAvailable());
  else if (name == "Action_FindNext")
    Action->SetEnabled(search_->Started());
  else if (name == "ActionSpellCheck" || name == "ActionSpellCheckEnable")
    spell_->UpdateActions();
  else
    Action->SetEnabled(true);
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
    // Goes through the action and not straight to the editor's undo, so that undoing the last
    // change can also cancel the dataset's edit.
    As<TSrvActionUndo>(Action)->UndoIn(memo_->Editor());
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
    // Flipped first, so that the spell checker, which was given this action, finds the new state
    // when told of the change.
    Action->SetChecked(!Action->Checked());
    spell_->EnableChanged();
  }
}
