// The display-format dialog of a text cell: a category (text, number,
// date and time, logical), a list of sample formats of the category, the
// format string and the decimal separator. It runs on its own or lends its
// three groups to the text dialog's format page.
#pragma once

#include <string>

#include "platform/widgets/forms.h"
#include "platform/widgets/reportpack/frx_component.h"

class TButton;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;

inline constexpr char kFormatEditorForm[] = "{1E4D8670-8959-482B-8AD6-C013D379F675}";

class TfrFormatEditorForm : public TForm {
  KALO_CLASS(TfrFormatEditorForm, TForm)
 public:
  // Loads the form; a missing component raises EInvalidComponentReference.
  explicit TfrFormatEditorForm(TComponent* AOwner = nullptr);

  // The format edited: the caller assigns it before showing and reads it
  // afterwards.
  TfrxFormat* EditedFormat() const { return editedFormat_.get(); }
  // Shows the dialog modally; the controls are written back into
  // EditedFormat whatever the answer. True for OK.
  bool Execute();
  // Moves the three groups onto Parent and fills them from EditedFormat.
  void HostControls(TWinControl* Parent);
  // Writes the groups into EditedFormat and takes them back.
  void UnhostControls();

  // The text of a format entry as the list draws it: the part before ";".
  static std::string EntrySample(const std::string& Entry);

 private:
  void FormShow(TObject* Sender);
  void CategoryClick(TObject* Sender);
  void FormatClick(TObject* Sender);
  void FillControls();
  void StoreControls();

  Owned<TfrxFormat> editedFormat_ = MakeOwned<TfrxFormat>();
  TButton *okB_, *cancelB_;
  TGroupBox *categoryL_, *formatL_, *groupBox1_;
  TListBox *categoryLB_, *formatLB_;
  TLabel *formatStrL_, *separatorL_;
  TEdit *formatE_, *separatorE_;
};

// Runs the dialog on a copy of Format; OK stores the choice in Format.
// True for OK.
bool frEditDisplayFormat(TfrxFormat* Format);
