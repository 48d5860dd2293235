/*
 * Walks the user through the misspelled words that the checker finds, one at a time. Run looks for
 * the first word before it shows anything; the answer buttons do their work on the checker and
 * then call Next. The editor's selection is the place in the text: the checker selects the word it
 * finds and searches on from the end of that selection, so the dialog keeps no position of its
 * own. Next also ends the check when no word is left.
 */
#include "uiframework/forms/text/spell_check_form.h"

#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/text/spell_checker.h"

TSpellCheckForm::TSpellCheckForm(TComponent* AOwner, TSRVSpellChecker* Checker)
    : TForm(AOwner), notFound_(nullptr), checker_(Checker) {
  SetCaption(_SSpellCheckCaption);
  SetBounds(0, 0, 440, 250);
  notFound_ = new TLabel(this);
  notFound_->SetName("lbNotFound");
  notFound_->SetParent(this);
  notFound_->SetBounds(8, 8, 260, 18);
  auto* with = new TLabel(this);
  with->SetParent(this);
  with->SetCaption("Заменить на:");
  with->SetBounds(8, 32, 260, 18);
  edWord = new TEdit(this);
  edWord->SetName("edWord");
  edWord->SetParent(this);
  edWord->SetBounds(8, 52, 260, 24);
  auto* variants = new TLabel(this);
  variants->SetParent(this);
  variants->SetCaption("Варианты:");
  variants->SetBounds(8, 84, 260, 18);
  lbSuggestions = new TListBox(this);
  lbSuggestions->SetName("lbSuggestions");
  lbSuggestions->SetParent(this);
  lbSuggestions->SetBounds(8, 104, 260, 136);
  lbSuggestions->SetOnClick(TNotifyEvent::Bind<&TSpellCheckForm::on_Suggestion>(this));
  NewButton("btReplace", "&Заменить", 50, TNotifyEvent::Bind<&TSpellCheckForm::on_Replace>(this))
      ->SetDefault(true);
  NewButton("btSkip", "&Пропустить", 82, TNotifyEvent::Bind<&TSpellCheckForm::on_Skip>(this));
  NewButton("btIgnoreAll", "Пропустить &все", 114,
            TNotifyEvent::Bind<&TSpellCheckForm::on_IgnoreAll>(this));
  NewButton("btAdd", "&Добавить в словарь", 146,
            TNotifyEvent::Bind<&TSpellCheckForm::on_Add>(this));
  // It has no click handler: the modal result alone closes the dialog, and the message that the
  // check is done does not come, since only Next gives it.
  TButton* close = NewButton("btClose", "Закрыть", 214, {});
  close->SetCancel(true);
  close->SetModalResult(mrCancel);
}

TButton* TSpellCheckForm::NewButton(const char* Name, const char* Caption, int32_t Top,
                                    TNotifyEvent Click) {
  auto* button = new TButton(this);
  button->SetName(Name);
  button->SetParent(this);
  button->SetCaption(Caption);
  button->SetBounds(280, Top, 150, 26);
  button->SetOnClick(Click);
  return button;
}

void TSpellCheckForm::Run() {
  Next();
  // Next may have ended the check already; a dialog shown then would have no word to ask about.
  if (!done_) ShowModal();
}

void TSpellCheckForm::Next() {
  word_ = checker_->SelectNextMisspelling();
  if (word_.isEmpty()) {
    done_ = true;
    // During the search made from Run the form is not shown yet, and there is no modal loop to
    // end.
    if (Visible()) SetModalResult(mrOk);
    MessageBox(os::AnsiToOem(_SSpellCheckDone), kMbKindInformation | kMbOk);
    return;
  }
  std::string shown;
  TryFromQString(word_, &shown);
  notFound_->SetCaption("Нет в словаре: " + shown);
  edWord->SetText(shown);
  lbSuggestions->Items()->Clear();
  for (const QString& suggestion : checker_->GetSuggestions(word_)) {
    std::string text;
    if (TryFromQString(suggestion, &text)) lbSuggestions->Items()->Add(text);
  }
  // Suggestions that did not convert were left out above, so the list may be empty; the box then
  // keeps the misspelled word itself.
  if (lbSuggestions->Items()->Count() > 0) {
    lbSuggestions->SetItemIndex(0);
    edWord->SetText(lbSuggestions->Items()->Get(0));
  }
}

void TSpellCheckForm::on_Suggestion(TObject*) {
  const int32_t index = lbSuggestions->ItemIndex();
  // The index is negative when no item is chosen; the typed word then stays.
  if (index >= 0) edWord->SetText(lbSuggestions->Items()->Get(index));
}

void TSpellCheckForm::on_Replace(TObject*) {
  // An empty box replaces nothing, but the check still goes on to the next word.
  if (!edWord->Text().empty()) checker_->ReplaceSelection(ToQString(edWord->Text()));
  Next();
}

void TSpellCheckForm::on_Skip(TObject*) { Next(); }

void TSpellCheckForm::on_IgnoreAll(TObject*) {
  // Takes the word as it stands in the document, not what was typed into the box.
  checker_->IgnoreWord(word_);
  Next();
}

void TSpellCheckForm::on_Add(TObject*) {
  checker_->AddWord(word_);
  Next();
}
