/*
 * Runs the program's common dialogs on Qt's widgets: files, fonts, colours, page setup, a one-line
 * question, and find and replace. The file, font and colour dialogs build a Qt dialog on each
 * Execute, fill it from their fields, wait in exec() and store the answer only when the user
 * accepts, so a cancelled dialog changes nothing. Find and replace work the other way: one window
 * lives as long as its object, Execute merely shows it, and the user's requests arrive later as
 * events whose kind the handler reads from Options. The tables at the end publish the properties
 * and events by name.
 */
#include "platform/widgets/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPushButton>

#include "platform/widgets/forms.h"
#include "platform/widgets/printers.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

// Names for the published Options of the file dialogs, which carry the whole set as one integer.
// Of these flags, TOpenDialog::Execute looks at ofOverwritePrompt and ofAllowMultiSelect.
const TTypeInfo kOpenOptionsType{
    tkSet,
    "TOpenOptions",
    {"ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
     "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
     "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
     "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
     "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
     "ofDontAddToRecent",  "ofForceShowHidden"},
    nullptr};

const TTypeInfo kFindOptionsType{
    tkSet,
    "TFindOptions",
    {"frDown", "frFindNext", "frHideMatchCase", "frHideWholeWord", "frHideUpDown", "frMatchCase",
     "frDisableMatchCase", "frDisableUpDown", "frDisableWholeWord", "frReplace", "frReplaceAll",
     "frWholeWord", "frShowHelp"},
    nullptr};

namespace {

// The window a dialog belongs to: the active form's.
QWidget* DialogParent() {
  TCustomForm* form = Screen()->ActiveForm();
  // With no active form the dialog gets no parent and opens as a window of its own.
  return form != nullptr ? form->Widget() : nullptr;
}

// "Рисунки|*.jpg;*.png|Все|*.*" as Qt's filters "Рисунки (*.jpg *.png)", ...
QStringList NameFilters(const std::string& filter) {
  // Captions and masks alternate, so the loop takes two parts at a time. A last caption without a
  // mask is dropped: "A|*.a;*.b|B" splits into three parts and gives just "A (*.a *.b)".
  QStringList parts = ToQString(filter).split(u'|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + QStringLiteral(" (") + parts[i + 1].split(u';').join(u' ') + u')';
  return out;
}

}  // namespace

// --- file dialogs ------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), files_(MakeOwned<TStringList>()) {}

// Serves opening and saving alike; Saving() decides which. False means that no file was chosen,
// and FileName, the file list and FilterIndex are then as before.
bool TOpenDialog::Execute() {
  QFileDialog dialog(DialogParent());
  // Qt's own dialog everywhere: the same look, and reachable in tests.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!Title().empty()) dialog.setWindowTitle(ToQString(Title()));
  dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet, opening must not. Saving() is tested first,
  // so ofAllowMultiSelect has no effect on a save dialog.
  dialog.setFileMode(Saving()                          ? QFileDialog::AnyFile
                     : (options_ & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
  // Qt asks before overwriting unless told otherwise, so the question is switched off when the
  // option is absent.
  if (Saving() && !(options_ & ofOverwritePrompt))
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters = NameFilters(filter_);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1 and Qt's list from 0: index 2 selects filters[1]. An index of 0 or
    // past the end leaves Qt's own choice.
    if (filterIndex_ >= 1 && filterIndex_ <= filters.size())
      dialog.selectNameFilter(filters[filterIndex_ - 1]);
  }
  // The directory goes before the file name, because selectFile() with a full path moves the
  // dialog to that file's directory; in the other order InitialDir would override it.
  if (!initialDir_.empty()) dialog.setDirectory(ToQString(initialDir_));
  if (!defaultExt_.empty()) dialog.setDefaultSuffix(ToQString(defaultExt_));
  if (!fileName_.empty()) dialog.selectFile(ToQString(fileName_));
  if (dialog.exec() != QDialog::Accepted) return false;
  // A name that 1251 cannot hold cannot be used by the system: refused.
  std::vector<std::string> chosen;
  // All names are converted before files_ is cleared, so an exception from a conversion leaves the
  // earlier selection whole.
  for (const QString& f : dialog.selectedFiles()) chosen.push_back(FromQString(f));
  if (chosen.empty()) return false;
  files_->Clear();
  for (const std::string& f : chosen) files_->Add(f);
  // With several files chosen, FileName is the first of them and files_ holds them all.
  fileName_ = chosen.front();
  // Turned back into a count from 1. Without filters, or when the text is not in the list,
  // indexOf() gives -1 and the old index stays.
  int index = filters.indexOf(dialog.selectedNameFilter());
  if (index >= 0) filterIndex_ = index + 1;
  return true;
}

namespace {
// Five pairs of caption and mask in the form NameFilters splits; their order is what FilterIndex
// refers to, so 3 means JPEG.
const char kPictureFilter[] =
    "Все рисунки|*.bmp;*.jpg;*.jpeg;*.png;*.gif|Точечные рисунки (*.bmp)|*.bmp|"
    "JPEG (*.jpg, *.jpeg)|*.jpg;*.jpeg|PNG (*.png)|*.png|GIF (*.gif)|*.gif";
}  // namespace

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
  SetFilter(kPictureFilter);
}

TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TSaveDialog(AOwner) {
  SetFilter(kPictureFilter);
}

// --- font, colour, printer ---------------------------------------------------

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), font_(MakeOwned<TFont>()) {}

bool TFontDialog::Execute() {
  QFontDialog dialog(font_->ToQFont(), DialogParent());
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (!Title().empty()) dialog.setWindowTitle(ToQString(Title()));
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dialog's own TFont is changed in place, not replaced by another object.
  font_->AssignQFont(dialog.selectedFont());
  return true;
}

bool TColorDialog::Execute() {
  QColorDialog dialog(ToQColor(color_), DialogParent());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (!Title().empty()) dialog.setWindowTitle(ToQString(Title()));
  if (dialog.exec() != QDialog::Accepted) return false;
  color_ = FromQColor(dialog.selectedColor());
  return true;
}

bool TPrinterSetupDialog::Execute() {
  // Nothing is copied back here: the dialog works on the QPrinter that Printer() holds, and Qt
  // writes the accepted page settings into it.
  QPageSetupDialog dialog(Printer()->QtPrinter(), DialogParent());
  if (!Title().empty()) dialog.setWindowTitle(ToQString(Title()));
  return dialog.exec() == QDialog::Accepted;
}

// --- input box -------------------------------------------------------------

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  // Value is both the text first shown and the result. An empty answer confirmed with OK still
  // returns true, so callers must tell a cancel by the return value, not by the text.
  QInputDialog dialog(DialogParent());
  dialog.setWindowTitle(ToQString(Caption));
  dialog.setLabelText(ToQString(Prompt));
  dialog.setTextValue(ToQString(Value));
  dialog.setOkButtonText(ToQString("OK"));
  dialog.setCancelButtonText(ToQString("Отмена"));
  if (dialog.exec() != QDialog::Accepted) return false;
  Value = FromQString(dialog.textValue());
  return true;
}

// --- find and replace --------------------------------------------------------

TFindDialog::TFindDialog(TComponent* AOwner) : TFindDialog(AOwner, false) {}

// Builds the window for both dialogs. Row 1 of the grid and the third column of row 2 are left
// free for the field and buttons that TReplaceDialog adds.
TFindDialog::TFindDialog(TComponent* AOwner, bool Replacing)
    : TCommonDialog(AOwner), dialog_(new QDialog) {
  dialog_->setWindowTitle(ToQString(Replacing ? "Замена" : "Поиск"));
  // The layout belongs to dialog_, and widgets added to it become children of dialog_, so deleting
  // the window deletes them too.
  auto* grid = new QGridLayout(dialog_);
  grid->addWidget(new QLabel(ToQString("Образец:")), 0, 0);
  findText_ = new QLineEdit;
  grid->addWidget(findText_, 0, 1);
  matchCase_ = new QCheckBox(ToQString("С учётом регистра"));
  wholeWord_ = new QCheckBox(ToQString("Только слово целиком"));
  grid->addWidget(matchCase_, 2, 0, 1, 2);
  grid->addWidget(wholeWord_, 3, 0, 1, 2);
  auto* next = new QPushButton(ToQString("Найти далее"));
  next->setDefault(true);
  grid->addWidget(next, 0, 2);
  // The button is not tied to accept(), so the window stays open and the user can search again.
  QObject::connect(next, &QPushButton::clicked, dialog_, [this] { Find(); });
  // CloseDialog ends in done(), which emits finished, so OnClose is raised for a close by the
  // program as well as by the user.
  QObject::connect(dialog_, &QDialog::finished, dialog_, [this] { Guarded(onClose_); });
}

TFindDialog::~TFindDialog() { delete dialog_; }

std::string TFindDialog::FindText() const { return FromQString(findText_->text()); }
void TFindDialog::SetFindText(const std::string& Value) { findText_->setText(ToQString(Value)); }

// For case and whole word the check boxes hold the truth, since the user may have changed them
// after SetOptions; the other flags come from asked_. With asked_ at frDown and frMatchCase and
// the case box since cleared, the result is frDown.
TFindOptions TFindDialog::Options() const {
  return (asked_ & ~(frMatchCase | frWholeWord)) | (matchCase_->isChecked() ? frMatchCase : 0) |
         (wholeWord_->isChecked() ? frWholeWord : 0);
}

void TFindDialog::SetOptions(TFindOptions Value) {
  asked_ = Value;
  matchCase_->setChecked(Value & frMatchCase);
  wholeWord_->setChecked(Value & frWholeWord);
}

bool TFindDialog::Execute() {
  if (!Title().empty()) dialog_->setWindowTitle(ToQString(Title()));
  // Done on each Execute, as the active form may have changed. Qt::Dialog keeps it a separate
  // window rather than a part of the form, and setParent() hides it, so show() has to follow.
  dialog_->setParent(DialogParent(), Qt::Dialog);
  dialog_->show();
  dialog_->raise();
  // Returned at once, before the user has asked for anything; the searches come through OnFind.
  return true;
}

void TFindDialog::CloseDialog() { dialog_->done(QDialog::Rejected); }
bool TFindDialog::Visible() const { return dialog_->isVisible(); }

void TFindDialog::Find() {
  // The flags are set before the handler runs, because the handler learns from Options() what was
  // asked. Marks of an earlier replace are cleared, or this request would look like one.
  asked_ = (asked_ & ~(frReplace | frReplaceAll)) | frFindNext;
  Guarded(onFind_);
}

// Calls a handler from within a Qt signal. Exceptions must not travel through Qt's event delivery,
// so they end at the application's handler; an unassigned event is passed over.
void TFindDialog::Guarded(const TNotifyEvent& Handler) {
  try {
    if (Handler) Handler(this);
  } catch (...) {
    Application()->HandleException(this);
  }
}

TReplaceDialog::TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner, true) {
  // The cast relies on the TFindDialog constructor, which has already run and given the window a
  // QGridLayout; the cells used below must stay free there.
  auto* grid = static_cast<QGridLayout*>(Dialog()->layout());
  grid->addWidget(new QLabel(ToQString("Заменить на:")), 1, 0);
  replaceText_ = new QLineEdit;
  grid->addWidget(replaceText_, 1, 1);
  auto* one = new QPushButton(ToQString("Заменить"));
  auto* all = new QPushButton(ToQString("Заменить все"));
  grid->addWidget(one, 1, 2);
  grid->addWidget(all, 2, 2);
  QObject::connect(one, &QPushButton::clicked, Dialog(), [this] { Replace(false); });
  QObject::connect(all, &QPushButton::clicked, Dialog(), [this] { Replace(true); });
}

std::string TReplaceDialog::ReplaceText() const { return FromQString(replaceText_->text()); }
void TReplaceDialog::SetReplaceText(const std::string& Value) {
  replaceText_->setText(ToQString(Value));
}

void TReplaceDialog::Replace(bool All) {
  // One button's flag replaces any earlier request, so OnReplace sees either frReplace or
  // frReplaceAll, never both.
  asked_ = (asked_ & ~(frFindNext | frReplace | frReplaceAll)) | (All ? frReplaceAll : frReplace);
  Guarded(onReplace_);
}

KALO_PUBLISHED(TCommonDialog) {
  p.Property("Title", &TCommonDialog::Title, &TCommonDialog::SetTitle);
}

KALO_PUBLISHED(TOpenDialog) {
  p.Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  p.Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  p.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.OrdProperty(
      "Options", &kOpenOptionsType,
      [](const TObject* o) { return int64_t(static_cast<const TOpenDialog*>(o)->Options()); },
      [](TObject* o, int64_t v) {
        static_cast<TOpenDialog*>(o)->SetOptions(static_cast<TOpenOptions>(v));
      });
}

KALO_PUBLISHED(TFontDialog) { p.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont); }

KALO_PUBLISHED(TColorDialog) {
  NamedIntProperty(p, "Color", &kColorType, &TColorDialog::Color, &TColorDialog::SetColor);
}

KALO_PUBLISHED(TFindDialog) {
  p.Property("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText);
  // Goes through Options() and SetOptions(), so reading sees the current check boxes and writing
  // ticks or clears them.
  p.OrdProperty(
      "Options", &kFindOptionsType,
      [](const TObject* o) { return int64_t(static_cast<const TFindDialog*>(o)->Options()); },
      [](TObject* o, int64_t v) {
        static_cast<TFindDialog*>(o)->SetOptions(static_cast<TFindOptions>(v));
      });
  p.Event<TNotifyEvent>("OnFind", "TNotifyEvent", &TFindDialog::OnFind, &TFindDialog::SetOnFind);
  p.Event<TNotifyEvent>("OnClose", "TNotifyEvent", &TFindDialog::OnClose, &TFindDialog::SetOnClose);
}

KALO_PUBLISHED(TReplaceDialog) {
  p.Property("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText);
  p.Event<TNotifyEvent>("OnReplace", "TNotifyEvent", &TReplaceDialog::OnReplace,
                        &TReplaceDialog::SetOnReplace);
}

KALO_WIDGET_CLASS(TOpenDialog);
KALO_WIDGET_CLASS(TSaveDialog);
KALO_WIDGET_CLASS(TOpenPictureDialog);
KALO_WIDGET_CLASS(TSavePictureDialog);
KALO_WIDGET_CLASS(TFontDialog);
KALO_WIDGET_CLASS(TColorDialog);
KALO_WIDGET_CLASS(TPrinterSetupDialog);
KALO_WIDGET_CLASS(TFindDialog);
KALO_WIDGET_CLASS(TReplaceDialog);
