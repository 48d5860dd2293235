/*
 * Ties the Hunspell speller to an editor in three ways: a highlighter underlines wrong words, a
 * popup handler puts suggestions at the top of the menu, and a search selects the next wrong word
 * for the check dialog. All three ask the same speller, so a word ignored or added through one is
 * taken by the others. The popup handler stores the word it was opened on, and the ignore and add
 * items act on that stored word. Whether there are dictionaries is read once, in the constructor,
 * and the features stay off without them.
 */
#include "uiframework/forms/text/spell_checker.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCursor>
#include <QTextEdit>
#include <utility>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/forms/text/hunspell_speller.h"
#include "uiframework/forms/text/spell_check_form.h"
#include "uiframework/forms/text/text_commands.h"

namespace {

// A letter, then letters and apostrophes: "don't" is one word, "well-known" gives "well" and
// "known", and "42" gives none. The pattern is built once, at the first use.
const QRegularExpression& WordPattern() {
  static const QRegularExpression pattern(R"([\p{L}][\p{L}']*)");
  return pattern;
}

// Underlines the words that the speller does not take.
class TSpellHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& Text) override {
    QTextCharFormat wrong;
    wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wrong.setUnderlineColor(Qt::red);
    auto it = WordPattern().globalMatch(Text);
    while (it.hasNext()) {
      // Qt passes one block (paragraph) at a time, and the captured offsets count from its start,
      // which is what setFormat expects.
      const QRegularExpressionMatch m = it.next();
      if (!THunspellSpeller::Instance().Spell(m.captured()))
        setFormat(int(m.capturedStart()), int(m.capturedLength()), wrong);
    }
  }
};

TMenuItem* NewItem(TComponent* Owner, const std::string& Caption, TNotifyEvent Click) {
  auto* item = new TMenuItem(Owner);
  item->SetCaption(Caption);
  item->SetOnClick(Click);
  return item;
}

}  // namespace

namespace {
// The owner, once every part is there (checked before the component is
// made, so that a refusal leaves nothing behind).
TComponent* CheckedOwner(TComponent* Owner, const TSRVSpellCheckerComponents& C) {
  // The null tests must stay in front of the casts, since those already call C.Editor->Widget().
  Contract(C.Editor != nullptr && C.PopupMenu != nullptr && C.CheckAction != nullptr &&
               C.EnableAction != nullptr &&
               (qobject_cast<QPlainTextEdit*>(C.Editor->Widget()) != nullptr ||
                qobject_cast<QTextEdit*>(C.Editor->Widget()) != nullptr),
           _SSpellComponentsMissing);
  return Owner;
}
}  // namespace

TSRVSpellChecker::TSRVSpellChecker(TComponent* AOwner, const TSRVSpellCheckerComponents& C)
    : TComponent(CheckedOwner(AOwner, C)), c_(C) {
  // The menu's earlier handler is kept: it still runs first at each popup, and the destructor puts
  // it back.
  previousPopup_ = C.PopupMenu->OnPopup();
  C.PopupMenu->SetOnPopup(TNotifyEvent::Bind<&TSRVSpellChecker::on_PopupMenu_Popup>(this));
  hasDictionaries_ = THunspellSpeller::Instance().HasDictionaries();
  if (!hasDictionaries_) C.EnableAction->SetChecked(false);
  UpdateActions();
  // The enable action may be checked already; live spelling then starts at once.
  EnableChanged();
}

TSRVSpellChecker::~TSRVSpellChecker() {
  // The handler set by the constructor is bound to this object, so the menu has to let go of it
  // before the object is gone.
  c_.PopupMenu->SetOnPopup(previousPopup_);
  StopLiveSpelling();
}

QWidget* TSRVSpellChecker::EditWidget() const { return c_.Editor->Widget(); }

QTextDocument* TSRVSpellChecker::Document() const {
  return EditorDocument(EditWidget());
}

void TSRVSpellChecker::UpdateActions() {
  c_.CheckAction->SetEnabled(hasDictionaries_);
  c_.EnableAction->SetEnabled(hasDictionaries_);
}

void TSRVSpellChecker::EnableChanged() {
  const bool on = hasDictionaries_ && c_.EnableAction->Checked();
  // A highlighter that is already there is kept, so repeated calls do not pile up several on one
  // document.
  if (on && highlighter_ == nullptr) {
    highlighter_ = new TSpellHighlighter(Document());
  } else if (!on) {
    StopLiveSpelling();
  }
}

// The marks go with the highlighter; its going changes formats, which
// editors report as changes: the pointer is cleared first.
void TSRVSpellChecker::StopLiveSpelling() { delete std::exchange(highlighter_, nullptr); }

QStringList TSRVSpellChecker::GetSuggestions(const QString& Word) const {
  return THunspellSpeller::Instance().Suggest(Word);
}

QString TSRVSpellChecker::MisspelledAtCaret() const {
  if (!hasDictionaries_) return {};
  QTextCursor cursor = EditorCursor(EditWidget());
  // The word is selected on a local copy of the cursor; the caret and the selection in the editor
  // do not move.
  cursor.select(QTextCursor::WordUnderCursor);
  const QString word = cursor.selectedText();
  // A word without a single letter, such as "42", is never reported as misspelled.
  if (word.isEmpty() || !WordPattern().match(word).hasMatch()) return {};
  return THunspellSpeller::Instance().Spell(word) ? QString() : word;
}

void TSRVSpellChecker::on_PopupMenu_Popup(TObject* Sender) {
  if (previousPopup_) previousPopup_(Sender);
  if (!hasDictionaries_) return;
  TMenuItem* root = c_.PopupMenu->Items();
  // Takes away what the last popup put in. This counts on those items still being the first
  // inserted_ ones of the menu, so item 0 is removed that many times.
  for (; inserted_ > 0; --inserted_) {
    TMenuItem* item = root->Items(0);
    root->Remove(item);
    FreeObject(item);
  }
  word_ = MisspelledAtCaret();
  if (word_.isEmpty()) return;
  // Everything goes in at index 0, so the items are added in the reverse of the order shown. With
  // the suggestions A and B the menu reads: A, B, separator, ignore all, add to dictionary,
  // separator, then its own items.
  auto insert = [&](TMenuItem* item) {
    root->Insert(0, item);
    ++inserted_;
  };
  auto separator = [&] {
    // No separator goes into an empty menu or right above another one.
    if (root->Count() > 0 && root->Items(0)->Caption() != "-") insert(NewItem(this, "-", {}));
  };
  separator();
  insert(NewItem(this, _SSpellAddToDictionary, TNotifyEvent::Bind<&TSRVSpellChecker::OnAddToDict>(this)));
  insert(NewItem(this, _SSpellIgnoreAll, TNotifyEvent::Bind<&TSRVSpellChecker::OnIgnoreAll>(this)));
  const QStringList suggestions = GetSuggestions(word_);
  if (suggestions.isEmpty()) return;
  separator();
  for (auto it = suggestions.rbegin(); it != suggestions.rend(); ++it) {
    std::string caption;
    if (!TryFromQString(*it, &caption)) continue;  // not to be typed in this code page
    TMenuItem* item =
        NewItem(this, caption, TNotifyEvent::Bind<&TSRVSpellChecker::CorrectMisspelling>(this));
    // Shown bold, as the menu's default choices are.
    QFont font = item->QtAction()->font();
    font.setBold(true);
    item->QtAction()->setFont(font);
    insert(item);
  }
}

void TSRVSpellChecker::CorrectMisspelling(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item == nullptr) return;
  QTextCursor cursor = EditorCursor(EditWidget());
  cursor.select(QTextCursor::WordUnderCursor);
  if (cursor.selectedText().isEmpty()) return;
  std::string caption = item->Caption();
  // A caption may mark its access key with "&", which must not get into the text: "&word" goes in
  // as "word".
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  // Inserting over a selection replaces it, here the whole word at the caret.
  cursor.insertText(ToQString(caption));
  SetEditorCursor(EditWidget(), cursor);
}

void TSRVSpellChecker::MarkValid() {
  // Qt highlights a block again only when it changes, so marks already drawn under the word would
  // stay without this pass over the whole document.
  if (highlighter_ != nullptr) highlighter_->rehighlight();
}

void TSRVSpellChecker::IgnoreWord(const QString& Word) {
  if (Word.isEmpty()) return;
  THunspellSpeller::Instance().Ignore(Word);
  MarkValid();
}

void TSRVSpellChecker::AddWord(const QString& Word) {
  if (Word.isEmpty()) return;
  THunspellSpeller::Instance().AddToDictionary(Word);
  MarkValid();
}

void TSRVSpellChecker::OnIgnoreAll(TObject*) { IgnoreWord(word_); }

void TSRVSpellChecker::OnAddToDict(TObject*) { AddWord(word_); }

QString TSRVSpellChecker::SelectNextMisspelling() {
  if (!hasDictionaries_) return {};
  const QTextCursor from = EditorCursor(EditWidget());
  const QString text = Document()->toPlainText();
  // Starting at the end of the selection passes over the word found last: with 5 to 9 selected the
  // search goes on from 9. It does not wrap round to the start. A paragraph break is one character
  // in the plain text as in the document, so the offsets serve as cursor positions.
  auto it = WordPattern().globalMatch(text, from.selectionEnd());
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (THunspellSpeller::Instance().Spell(m.captured())) continue;
    QTextCursor at(Document());
    at.setPosition(int(m.capturedStart()));
    // KeepAnchor makes the move a selection, which ReplaceSelection changes and the next search
    // starts behind.
    at.setPosition(int(m.capturedEnd()), QTextCursor::KeepAnchor);
    SetEditorCursor(EditWidget(), at);
    return m.captured();
  }
  return {};
}

void TSRVSpellChecker::ReplaceSelection(const QString& Word) {
  QTextCursor cursor = EditorCursor(EditWidget());
  // Without a selection the word would be put in beside the wrong one. Qt's read-only mode stops
  // the user's input but not changes made through a cursor, so it is asked here.
  if (!cursor.hasSelection() || EditorReadOnly(EditWidget())) return;
  cursor.insertText(Word);
  // The caret now stands behind the new word, and the next search does not check the replacement
  // itself.
  SetEditorCursor(EditWidget(), cursor);
}

void TSRVSpellChecker::CheckAll() {
  if (!hasDictionaries_) return;
  // The form can live on the stack, as Run returns only once the modal dialog is closed or there
  // was nothing to show.
  TSpellCheckForm form(nullptr, this);
  form.Run();
}
