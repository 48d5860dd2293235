// Spelling tied to a text editor, its popup menu and two actions: the
// misspelled words underlined while the user types (when the enable action
// is checked), suggestions, "ignore all" and "add to dictionary" at the top
// of the popup menu over a misspelled word, and a full check that walks
// the misspelled words. Without dictionaries both actions are disabled.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/classes/persistent.h"
#include "platform/rtl/delegate.h"

class QSyntaxHighlighter;
class QTextDocument;
class QWidget;
class TCustomAction;
class TMenuItem;
class TPopupMenu;
class TWinControl;

inline constexpr char _SSpellComponentsMissing[] =
    "Недоступны компоненты, необходимые для проверки орфографии";
inline constexpr char _SSpellIgnoreAll[] = "Пропустить все";
inline constexpr char _SSpellAddToDictionary[] = "Добавить в словарь";
inline constexpr char _SSpellCheckDone[] = "Проверка орфографии завершена";

struct TSRVSpellCheckerComponents {
  TWinControl* Editor = nullptr;  // a plain or rich text editor
  TPopupMenu* PopupMenu = nullptr;
  TCustomAction* CheckAction = nullptr;
  TCustomAction* EnableAction = nullptr;
};

class TSRVSpellChecker : public TComponent {
  KALO_CLASS(TSRVSpellChecker, TComponent)
 public:
  // Every component is required (EContract with _SSpellComponentsMissing).
  TSRVSpellChecker(TComponent* AOwner, const TSRVSpellCheckerComponents& Components);
  ~TSRVSpellChecker() override;

  bool HasDictionaries() const { return hasDictionaries_; }
  bool LiveSpelling() const { return highlighter_ != nullptr; }
  QStringList GetSuggestions(const QString& Word) const;
  // The misspelled word at the caret; empty when the word there is right.
  QString MisspelledAtCaret() const;
  // A suggestion item was chosen: its caption without "&" replaces the
  // misspelled word at the caret.
  void CorrectMisspelling(TObject* Sender);
  void OnIgnoreAll(TObject* Sender);
  void OnAddToDict(TObject* Sender);
  // The full check: the check dialog from the caret on.
  void CheckAll();
  // Selects the next misspelled word after the selection (or the caret)
  // and gives it; empty when there is none.
  QString SelectNextMisspelling();
  // The selection becomes the word.
  void ReplaceSelection(const QString& Word);
  // The word is taken from then on: ignored, or added to the dictionary.
  void IgnoreWord(const QString& Word);
  void AddWord(const QString& Word);
  // The enable action changed: live spelling on or off.
  void EnableChanged();
  // Live spelling off for now (a document is being loaded); EnableChanged
  // starts it again.
  void StopLiveSpelling();
  // The actions' enabled state (both off without dictionaries).
  void UpdateActions();

 private:
  void on_PopupMenu_Popup(TObject* Sender);
  void MarkValid();
  QTextDocument* Document() const;
  QWidget* EditWidget() const;

  int inserted_ = 0;
  bool hasDictionaries_ = false;
  TSRVSpellCheckerComponents c_;
  TNotifyEvent previousPopup_;
  QSyntaxHighlighter* highlighter_ = nullptr;
  QString word_;  // the misspelled word of the last popup
};
