// The duplicate-control window: when a post finds records with the same
// compound key, it shows the message and those records and lets the user go
// to one of them, store the record anyway (where the key allows it) or go
// back to the card (also Esc). InstallCompoundErrorForm makes it the
// decision of a refused post (uiframework/input/compound_keys_errors.h).
#pragma once

#include <string_view>

#include "platform/widgets/forms.h"
#include "uiframework/input/compound_keys.h"

class TButton;
class TLabel;
class TTableBrowser;

inline constexpr char kCompoundErrorForm[] = "{E902208E-8317-4251-A2BA-EB5E23C8D25D}";
inline constexpr char _SGoToRecordQuestion[] =
    "Перейти к записи:\r\nПри переходе к выбранной записи все изменения, произведенные в "
    "карточке будут утеряны!\r\nПродолжить?";

// May the user go from the card to a found record (application; data
// TEvent_CompoundGoToAllowed; default: both datasets have one table name).
inline constexpr std::string_view kEvCompoundGoToAllowed = "51CN2IOBH";
struct TEvent_CompoundGoToAllowed {
  TDataSet* FoundDataSet = nullptr;
  TDataSet* EditedDataSet = nullptr;
  bool CanGoTo = false;
};

class TCompoundErrorForm : public TForm {
  KALO_CLASS(TCompoundErrorForm, TForm)
 public:
  // Loads the stored form; a missing part raises EInvalidCast.
  explicit TCompoundErrorForm(TComponent* AOwner = nullptr);

  // Shows the error's message and its duplicates (opened in the browser)
  // and sizes the columns to their texts.
  void Prepare(const ECompoundError& Error);
  void SetAllowDuplicating(bool Value);

  TLabel* LabelMessage() const { return label_; }
  TTableBrowser* TableBrowser() const { return browser_; }
  TButton* ButtonGoTo() const { return goTo_; }
  TButton* ButtonDuplicate() const { return duplicate_; }
  TButton* ButtonContinue() const { return continue_; }

 private:
  void hnd_Click(TComEvent& event);
  // The default decision has the focus.
  void FocusContinue(TObject* Sender);

  TLabel* label_ = nullptr;
  TTableBrowser* browser_ = nullptr;
  TButton* goTo_ = nullptr;
  TButton* duplicate_ = nullptr;
  TButton* continue_ = nullptr;
};

// The decision of SetCompoundErrorDialog: the window, then for a go-to the
// question and, on Yes, the card's dataset cancelled and moved to the
// browser's record.
int ShowCompoundErrorForm(const ECompoundError& Error);
void InstallCompoundErrorForm(bool Install);
