/*
 * Runs the display-format dialog and moves one format between a TfrxFormat and its controls. The
 * form keeps its own format object: FillControls copies it into the controls, StoreControls copies
 * them back. On its own the form fills when shown and stores once the modal loop ends; lent to
 * another window, it fills in HostControls and stores in UnhostControls. The caller must therefore
 * assign EditedFormat before either path starts. Choosing a category rebuilds the list of formats,
 * and choosing a format writes its string into the edit.
 */
#include "dbui/forms/designer/format_editor.h"

#include <QListWidget>
#include <QStyledItemDelegate>

#include "dbui/forms/designer/designer_texts.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/allowed_components.h"

namespace {

// Indexed by the category list's row, which is also cast to TfrxFormatKind, so the order must
// follow that enumeration. Each key names the category's caption and, with a number added, its
// sample formats.
const char* const kCategoryKeys[] = {"fkText", "fkNumber", "fkDateTime", "fkBoolean"};
constexpr int kMaxFormatsOfCategory = 10;

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TfrFormatEditorForm", "TGroupBox", "TListBox",
                                         "TLabel",              "TEdit",     "TButton"};
  return classes;
}

// Nil when the component found is of another class; ValidateComponentRefs in the constructor
// checks the results.
template <class T>
T* Find(TComponent* Form, const char* Name) {
  return As<T>(TryFindComponentByName(Form, Name, true));
}

// Entries hold "sample;format string"; the list shows the sample alone.
class SampleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& Value, const QLocale&) const override {
    const QString text = Value.toString();
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? text : text.left(semicolon);
  }
  // Moves the row's content two pixels in from the left edge.
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->rect.adjust(2, 0, 0, 0);
  }
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    if (RowHeight > 0) size.setHeight(RowHeight);
    return size;
  }
  // A fixed row height; 0 keeps the style's.
  int RowHeight = 0;
};

// The rows' height on a large-font screen, where the style's rows are too
// tall for the list.
constexpr int kLargeFontPixelsPerInch = 120;
constexpr int kLargeFontRowHeight = 17;

}  // namespace

TfrFormatEditorForm::TfrFormatEditorForm(TComponent* AOwner) : TForm(AOwner) {
  // The components exist only after this load, so the lookups below must follow it.
  LoadAllowedComponentFromResource(this, TarqksFormsModule(), kFormatEditorForm, FormClasses());
  okB_ = Find<TButton>(this, "OkB");
  cancelB_ = Find<TButton>(this, "CancelB");
  categoryL_ = Find<TGroupBox>(this, "CategoryL");
  categoryLB_ = Find<TListBox>(this, "CategoryLB");
  formatL_ = Find<TGroupBox>(this, "FormatL");
  formatLB_ = Find<TListBox>(this, "FormatLB");
  groupBox1_ = Find<TGroupBox>(this, "GroupBox1");
  formatStrL_ = Find<TLabel>(this, "FormatStrL");
  separatorL_ = Find<TLabel>(this, "SeparatorL");
  formatE_ = Find<TEdit>(this, "FormatE");
  separatorE_ = Find<TEdit>(this, "SeparatorE");
  ValidateComponentRefs({okB_, cancelB_, categoryL_, categoryLB_, formatL_, formatLB_, groupBox1_,
                         formatStrL_, separatorL_, formatE_, separatorE_});
  SetCaption(frxGet("4500"));
  categoryL_->SetCaption(frxGet("4501"));
  formatL_->SetCaption(frxGet("4502"));
  formatStrL_->SetCaption(frxGet("4503"));
  separatorL_->SetCaption(frxGet("4504"));
  okB_->SetCaption(frxGet("1"));
  cancelB_->SetCaption(frxGet("2"));
  auto* list = formatLB_->WidgetAs<QListWidget>();
  // The list widget owns the delegate as its Qt parent; setItemDelegate itself takes no ownership.
  auto* delegate = new SampleDelegate(list);
  if (Screen()->PixelsPerInch() == kLargeFontPixelsPerInch) delegate->RowHeight = kLargeFontRowHeight;
  list->setItemDelegate(delegate);
  categoryLB_->SetOnClick(TNotifyEvent::Bind<&TfrFormatEditorForm::CategoryClick>(this));
  formatLB_->SetOnClick(TNotifyEvent::Bind<&TfrFormatEditorForm::FormatClick>(this));
  SetOnShow(TNotifyEvent::Bind<&TfrFormatEditorForm::FormShow>(this));
}

// For "12,50;%2.2n" this gives "12,50"; an entry without a semicolon comes back whole, since find
// then returns npos.
std::string TfrFormatEditorForm::EntrySample(const std::string& Entry) {
  return Entry.substr(0, Entry.find(';'));
}

bool TfrFormatEditorForm::Execute() {
  const bool ok = ShowModal() == mrOk;
  StoreControls();
  return ok;
}

void TfrFormatEditorForm::FormShow(TObject*) { FillControls(); }

void TfrFormatEditorForm::HostControls(TWinControl* Parent) {
  for (TControl* control : {static_cast<TControl*>(categoryL_), static_cast<TControl*>(formatL_),
                            static_cast<TControl*>(groupBox1_)})
    control->SetParent(Parent);
  FillControls();
}

// Stores before the groups move back, so the host reads the user's choice from EditedFormat after
// this call.
void TfrFormatEditorForm::UnhostControls() {
  StoreControls();
  for (TControl* control : {static_cast<TControl*>(categoryL_), static_cast<TControl*>(formatL_),
                            static_cast<TControl*>(groupBox1_)})
    control->SetParent(this);
}

void TfrFormatEditorForm::FillControls() {
  categoryLB_->Items()->Clear();
  for (const char* key : kCategoryKeys) categoryLB_->Items()->Add(frxGet(key));
  categoryLB_->SetItemIndex(editedFormat_->Kind());
  // Lists the category's formats, which the search below needs; the sender is not used.
  CategoryClick(nullptr);
  for (int i = 0; i < formatLB_->Items()->Count(); ++i) {
    const std::string entry = formatLB_->Items()->Get(i);
    const size_t semicolon = entry.find(';');
    // Selects the first entry whose part after the semicolon equals the format string exactly. A
    // custom string matches none and appears only in the edit.
    if (semicolon != std::string::npos && entry.substr(semicolon + 1) == editedFormat_->FormatStr()) {
      formatLB_->SetItemIndex(i);
      break;
    }
  }
  formatE_->SetText(editedFormat_->FormatStr());
  separatorE_->SetText(editedFormat_->DecimalSeparator());
}

void TfrFormatEditorForm::CategoryClick(TObject*) {
  const int category = categoryLB_->ItemIndex();
  formatLB_->Items()->Clear();
  const bool number = category == fkNumeric;
  separatorE_->SetEnabled(number);
  separatorL_->SetEnabled(number);
  // Text has no sample formats, so its list stays empty; the upper bound keeps the index inside
  // kCategoryKeys.
  if (category <= fkText || category > fkBoolean) return;
  for (int i = 1; i <= kMaxFormatsOfCategory; ++i) {
    // The second category asks for "fkNumber1" to "fkNumber10". A number without a text is skipped
    // and the loop goes on, so gaps are allowed.
    const std::string text = frxGet(std::string(kCategoryKeys[category]) + std::to_string(i));
    // A key without a text comes back as the key.
    if (text.find("fk") == std::string::npos) formatLB_->Items()->Add(text);
  }
}

void TfrFormatEditorForm::FormatClick(TObject*) {
  const int i = formatLB_->ItemIndex();
  if (i < 0) return;
  const std::string entry = formatLB_->Items()->Get(i);
  const size_t semicolon = entry.find(';');
  // An entry without a semicolon carries no format string and clears the edit.
  formatE_->SetText(semicolon == std::string::npos ? std::string() : entry.substr(semicolon + 1));
}

void TfrFormatEditorForm::StoreControls() {
  const int category = categoryLB_->ItemIndex();
  // With no category selected the kind stays as it was, while the string and separator are still
  // stored.
  if (category >= fkText && category <= fkBoolean)
    editedFormat_->SetKind(static_cast<TfrxFormatKind>(category));
  editedFormat_->SetFormatStr(formatE_->Text());
  const std::string separator = separatorE_->Text();
  // Keeps the first character only: ",." is stored as ",", and an empty edit as an empty
  // separator.
  editedFormat_->SetDecimalSeparator(separator.substr(0, separator.empty() ? 0 : 1));
}

KALO_PUBLISHED(TfrFormatEditorForm) {}
KALO_WIDGET_CLASS(TfrFormatEditorForm);

// Execute stores the controls after Cancel too, so the edits go to the form's own format and reach
// Format only on OK.
bool frEditDisplayFormat(TfrxFormat* Format) {
  Owned<TfrFormatEditorForm> form = MakeOwned<TfrFormatEditorForm>(nullptr);
  form->EditedFormat()->Assign(Format);
  if (!form->Execute()) return false;
  Format->Assign(form->EditedFormat());
  return true;
}
