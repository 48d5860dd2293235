#include "uiframework/forms/text/rtf_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "lib/rtf/rtf_reader.h"
#include "lib/rtf/rtf_writer.h"
#include "platform/classes/actions.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/rich_view.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/tbx_bars.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/forms/text/editor_frames.h"
#include "uiframework/forms/text/rich_text_target.h"
#include "uiframework/forms/text/rtf_tables.h"
#include "uiframework/forms/text/spell_checker.h"
#include "uiframework/forms/text/standard_editor.h"
#include "uiframework/forms/text/table_size_chooser.h"
#include "uiframework/forms/text/text_commands.h"

TRTFEditorBeepProc RTFEditorBeepProc = [] { QApplication::beep(); };

namespace {

constexpr uint16_t kCtrl = 0x4000;
constexpr uint16_t kF3 = 0x72;
constexpr uint16_t kF7 = 0x76;

// The frame's stored layout: its actions, the dock with the menu and the
// bars, the status bar, the editor and its menu.
constexpr char kRTFEditorFrame[] = "{C78DAACC-1C9C-4F96-B2BB-A6F4D4184485}";

const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame",          "TSActionList",      "TSAction",
                                         "TTBXDock",        "TTBXToolbar",       "TTBXItem",
                                         "TTBXSubmenuItem", "TTBXSeparatorItem", "TTBXStatusBar",
                                         "TRichView",       "TTBXPopupMenu"};
  return classes;
}

const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

QComboBox* ComboOf(TComboBox* Box) { return static_cast<QComboBox*>(Box->Widget()); }

// The columns and rows of a new table (1 to 50 and 1 to 500); false when
// the user gave up.
bool AskTableSize(int& Rows, int& Columns) {
  TWinControl* work = nullptr;
  Owned<TCustomForm> form(BuildSimpleDialogForm(work, "Вставить таблицу"));
  TEdit* edits[2] = {};
  const char* captions[] = {"Столбцов:", "Строк:"};
  const int values[] = {Columns, Rows};
  for (int i = 0; i < 2; ++i) {
    auto* label = new TLabel(form.get());
    label->SetParent(work);
    label->SetCaption(captions[i]);
    label->SetBounds(8, 12 + i * 30, 80, 20);
    edits[i] = new TEdit(form.get());
    edits[i]->SetParent(work);
    edits[i]->SetBounds(96, 8 + i * 30, 60, 24);
    edits[i]->SetText(std::to_string(values[i]));
  }
  form->SetBounds(form->Left(), form->Top(), form->Width() + 180 - work->Width(),
                  form->Height() + 70 - work->Height());
  if (form->ShowModal() != mrOk) return false;
  bool okColumns = false, okRows = false;
  const int columns = ToQString(edits[0]->Text()).trimmed().toInt(&okColumns);
  const int rows = ToQString(edits[1]->Text()).trimmed().toInt(&okRows);
  if (!okColumns || !okRows) return false;
  Columns = std::clamp(columns, 1, 50);
  Rows = std::clamp(rows, 1, 500);
  return true;
}

}  // namespace

void ReadRTFOrText(const std::string& Bytes, QTextDocument* Document) {
  Document->clear();
  if (Bytes.empty()) return;
  try {
    ReadRTF(Bytes, Document);
  } catch (ERTFReadError&) {
    Document->setPlainText(QString::fromUtf16(os::Cp1251ToUtf16(Bytes).c_str()));
  }
}

TFrame_rvEditor::TFrame_rvEditor(TComponent* AOwner) : TFrame(AOwner) {
  LoadEditorFrame(this, kRTFEditorFrame, FrameClasses(),
                  {"ActionSpellCheck",
                   "ActionSpellCheckEnable",
                   "rvActionInsertTable",
                   "TBXItemMenuClose",
                   "TBXSubmenuItem_InsertTable",
                   "TBXSubMenuItemTableBorders",
                   "TBXSubMenuItemTableVAlign",
                   "TBXStatusBar",
                   "TBXToolBarFont",
                   "ActionList",
                   "rvActionNew",
                   "rvActionOpen",
                   "rvActionSave",
                   "rvActionSaveAs",
                   "rvActionFontEx",
                   "rvActionFind",
                   "rvActionFindNext",
                   "rvActionReplace",
                   "RichViewEdit",
                   "TBXDock",
                   "TBXToolbarMenu",
                   "PopupMenu"});
  dock_ = As<TTBXDock>(FindComponent("TBXDock"));
  status_ = As<TStatusBar>(FindComponent("TBXStatusBar"));
  editor_ = As<TRichView>(FindComponent("RichViewEdit"));
  popup_ = As<TPopupMenu>(FindComponent("PopupMenu"));
  for (int32_t width : {100, 150, 250}) status_->SetPanelWidth(status_->AddPanel(), width);
  editor_->SetWordWrap(true);
  editor_->SetScrollBarsShown(true);
  editor_->SetAllowSelection(true);
  editor_->SetEditable(true);
  // What RTF cannot store is not taken in: a pasted picture would go on
  // saving.
  editor_->SetPicturesAccepted(false);
  editor_->SetPopupMenu(popup_);

  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* action = As<TAction>(Components(i)))
      action->SetOnExecute(TNotifyEvent::Bind<&TFrame_rvEditor::on_Action>(this));
  BindActionKeys(this, {{"rvActionNew", kCtrl | 'N'},
                        {"rvActionOpen", kCtrl | 'O'},
                        {"rvActionSave", kCtrl | 'S'},
                        {"rvActionFind", kCtrl | 'F'},
                        {"rvActionFindNext", kF3},
                        {"rvActionReplace", kCtrl | 'H'},
                        {"rvActionBold", kCtrl | 'B'},
                        {"rvActionItalic", kCtrl | 'I'},
                        {"rvActionUnderline", kCtrl | 'U'},
                        {"rvActionAlignLeft", kCtrl | 'L'},
                        {"rvActionAlignCenter", kCtrl | 'E'},
                        {"rvActionAlignRight", kCtrl | 'R'},
                        {"rvActionAlignJustify", kCtrl | 'J'},
                        {"ActionSpellCheck", kF7}});
  As<TMenuItem>(FindComponent("TBXItemMenuClose"))
      ->SetOnClick(TNotifyEvent::Bind<&TFrame_rvEditor::on_Action>(this));
  tableSizes_ =
      AttachTableSizeChooser(As<TMenuItem>(FindComponent("TBXSubmenuItem_InsertTable"))->QtMenu(),
                             [this](int Rows, int Columns) {
                               InsertTable(Edit(), Rows, Columns);
                               Edit()->setFocus();
                             });
  // The menu's buttons open their menus at once, as a menu bar does.
  QWidget* menu = As<TControl>(FindComponent("TBXToolbarMenu"))->Widget();
  for (QToolButton* button : menu->findChildren<QToolButton*>())
    button->setPopupMode(QToolButton::InstantPopup);
  BuildFontBoxes(As<TTBXToolbar>(FindComponent("TBXToolBarFont")));

  spell_ = new TSRVSpellChecker(this, {editor_, popup_, ActionNamed("ActionSpellCheck"),
                                       ActionNamed("ActionSpellCheckEnable")});
  search_ =
      std::make_unique<TEditorSearch>(this, editor_, Edit(), _SRTFTextNotFound, _SRTFTextNotFound);
  QTextEdit* edit = Edit();
  QObject::connect(edit, &QTextEdit::cursorPositionChanged, [this] { UpdateStatusBar(); });
  QObject::connect(edit->document(), &QTextDocument::modificationChanged,
                   [this] { UpdateStatusBar(); });
  QObject::connect(edit, &QTextEdit::currentCharFormatChanged,
                   [this] { on_RichViewEdit_CurTextStyleChanged(); });
  fileName_ = _SNoName;
  edit->document()->setModified(false);
  ArrangeBars();
  UpdateStatusBar();
  on_RichViewEdit_CurTextStyleChanged();
}

TFrame_rvEditor::~TFrame_rvEditor() = default;

QTextEdit* TFrame_rvEditor::Edit() const { return static_cast<QTextEdit*>(editor_->Widget()); }

TAction* TFrame_rvEditor::ActionNamed(const std::string& Name) const {
  return As<TAction>(FindComponent(Name));
}

void TFrame_rvEditor::BuildFontBoxes(TTBXToolbar* Bar) {
  auto* qbar = static_cast<QToolBar*>(Bar->Widget());
  QAction* before = qbar->actions().value(0);  // the boxes come before the bar's items
  fontName_ = new TComboBox(this);
  fontName_->SetName("RVFontComboBox");
  fontSize_ = new TComboBox(this);
  fontSize_->SetName("RVFontSizeComboBox");
  for (TComboBox* box : {fontName_, fontSize_}) {
    box->SetParent(Bar);
    QComboBox* combo = ComboOf(box);
    combo->setEditable(true);
    // A typed name stays what was typed: Enter neither adds it to the list
    // nor completes it into another font.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    box->SetOnKeyDown(TKeyEvent::Bind<&TFrame_rvEditor::on_FontCombo_KeyDown>(this));
    qbar->insertWidget(before, combo);
  }
  ComboOf(fontName_)->setFixedWidth(120);
  ComboOf(fontSize_)->setFixedWidth(42);
  for (const QString& family : QFontDatabase::families()) ComboOf(fontName_)->addItem(family);
  for (int size : kFontSizes) ComboOf(fontSize_)->addItem(QString::number(size));
  QObject::connect(ComboOf(fontName_), &QComboBox::activated, [this] {
    if (!updating_) ApplyFontName();
  });
  QObject::connect(ComboOf(fontSize_), &QComboBox::activated, [this] {
    if (!updating_) ApplyFontSize();
  });
}

void TFrame_rvEditor::ArrangeBars() { ArrangeBarsInRows(dock_, Width()); }

void TFrame_rvEditor::WndProc(TMessage& Message) {
  TFrame::WndProc(Message);
  if (Message.Msg == kMsgResize) ArrangeBars();
}

void TFrame_rvEditor::SetCurrentFileName(const std::string& Name) {
  fileName_ = Name;
  if (OnFileNameChanged) OnFileNameChanged();
}

void TFrame_rvEditor::UpdateStatusBar() {
  const QTextCursor cursor = Edit()->textCursor();
  status_->SetPanelText(0, Edit()->document()->isModified() ? _SRTFModified : "");
  status_->SetPanelText(
      1, Format(_SRTFCaretAt, cursor.blockNumber() + 1, cursor.positionInBlock() + 1));
}

bool TFrame_rvEditor::OpenFile() {
  TOpenDialog dialog(this);
  dialog.SetTitle("Открыть файл");
  dialog.SetFilter("Документы RTF|*.rtf|Все файлы|*");
  return dialog.Execute() && LoadFile(dialog.FileName());
}

bool TFrame_rvEditor::LoadFile(const std::string& FileName) {
  std::string bytes;
  try {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    bytes.resize(size_t(stream.Size()));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), int32_t(bytes.size()));
  } catch (Exception&) {
    ShowFileError(_SCantOpenFile, FileName);
    return false;
  }
  ReadRTFOrText(bytes, Edit()->document());
  Edit()->document()->setModified(false);
  SetCurrentFileName(FileName);
  UpdateStatusBar();
  return true;
}

bool TFrame_rvEditor::SaveFile(const std::string& FileName) {
  const std::string bytes = WriteRTF(Edit()->document());
  try {
    TFileStream stream(FileName, fmCreate);
    stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  } catch (Exception&) {
    ShowFileError(_SCantSaveFile, FileName);
    return false;
  }
  Edit()->document()->setModified(false);
  SetCurrentFileName(FileName);
  UpdateStatusBar();
  return true;
}

bool TFrame_rvEditor::Save() {
  if (fileName_ == _SNoName) return SaveAs();
  return SaveFile(fileName_);
}

bool TFrame_rvEditor::SaveAs() {
  TSaveDialog dialog(this);
  dialog.SetFilter("Документы RTF|*.rtf|Все файлы|*");
  dialog.SetDefaultExt("rtf");
  if (fileName_ != _SNoName) dialog.SetFileName(fileName_);
  return dialog.Execute() && SaveFile(dialog.FileName());
}

bool TFrame_rvEditor::AskCloseFile() {
  return MayCloseChanged(Edit()->document()->isModified(), [this] { return Save(); });
}

void TFrame_rvEditor::ApplyFontName() {
  QComboBox* combo = ComboOf(fontName_);
  const QString name = combo->currentText().trimmed();
  const int index = combo->findText(name, Qt::MatchFixedString);
  if (index < 0) {
    RTFEditorBeepProc();
    return;
  }
  updating_ = true;
  combo->setCurrentIndex(index);
  updating_ = false;
  QTextCharFormat change;
  change.setFontFamilies({combo->itemText(index)});
  Edit()->mergeCurrentCharFormat(change);
  Edit()->setFocus();
}

void TFrame_rvEditor::ApplyFontSize() {
  bool ok = false;
  const double points = ComboOf(fontSize_)->currentText().trimmed().toDouble(&ok);
  if (!ok || points < 1 || points > 1638) {
    RTFEditorBeepProc();
    return;
  }
  QTextCharFormat change;
  change.setFontPointSize(points);
  Edit()->mergeCurrentCharFormat(change);
  Edit()->setFocus();
}

void TFrame_rvEditor::on_FontCombo_KeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  Key = 0;
  if (Sender == fontName_)
    ApplyFontName();
  else
    ApplyFontSize();
}

void TFrame_rvEditor::on_RichViewEdit_CurTextStyleChanged() {
  const QFont font = Edit()->currentCharFormat().font();
  updating_ = true;
  ComboOf(fontName_)->setEditText(font.family());
  const int index = ComboOf(fontName_)->findText(font.family(), Qt::MatchFixedString);
  if (index >= 0) ComboOf(fontName_)->setCurrentIndex(index);
  ComboOf(fontSize_)->setEditText(QString::number(font.pointSizeF()));
  updating_ = false;
}

void TFrame_rvEditor::ChangeLooks(TObject* Sender, QTextEdit* edit) {
  const QTextCharFormat now = edit->currentCharFormat();
  const std::string& name = As<TComponent>(Sender)->Name();
  QTextCharFormat change;
  if (name == "rvActionBold") {
    change.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
  } else if (name == "rvActionItalic") {
    change.setFontItalic(!now.fontItalic());
  } else if (name == "rvActionUnderline") {
    change.setFontUnderline(!now.fontUnderline());
  } else if (name == "rvActionFontEx") {
    TFontDialog dialog(this);
    dialog.Font()->SetName(FromQString(now.font().family()));
    dialog.Font()->SetSize(int32_t(now.font().pointSizeF() + 0.5));
    if (!dialog.Execute()) return;
    change.setFontFamilies({ToQString(dialog.Font()->Name())});
    change.setFontPointSize(dialog.Font()->Size());
    change.setFontWeight((dialog.Font()->Style() & fsBold) ? QFont::Bold : QFont::Normal);
    change.setFontItalic(dialog.Font()->Style() & fsItalic);
    change.setFontUnderline(dialog.Font()->Style() & fsUnderline);
  } else if (name == "rvActionColor") {
    TColorDialog dialog(this);
    dialog.SetColor(FromQColor(now.foreground().color()));
    if (!dialog.Execute()) return;
    change.setForeground(ToQColor(dialog.Color()));
  }
  edit->mergeCurrentCharFormat(change);
}

void TFrame_rvEditor::ToggleList(QTextEdit* edit, QTextListFormat::Style Style) {
  QTextCursor cursor = edit->textCursor();
  QTextList* list = cursor.currentList();
  cursor.beginEditBlock();
  if (list != nullptr && list->format().style() == Style) {
    // Off again: the selected paragraphs leave their list.
    QTextDocument* doc = edit->document();
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
      if (QTextList* in = b.textList()) in->remove(b);
      QTextCursor at(b);
      QTextBlockFormat format = b.blockFormat();
      format.setIndent(0);
      at.setBlockFormat(format);
      if (b == last) break;
    }
  } else {
    QTextListFormat format;
    format.setStyle(Style);
    if (list != nullptr)
      list->setFormat(format);
    else
      cursor.createList(format);
  }
  cursor.endEditBlock();
}

void TFrame_rvEditor::NewDocument() {
  Edit()->clear();
  Edit()->document()->setModified(false);
  SetCurrentFileName(_SNoName);
  UpdateStatusBar();
}

void TFrame_rvEditor::on_Action(TObject* Sender) {
  const std::string& name = As<TComponent>(Sender)->Name();
  QTextEdit* edit =
      static_cast<QTextEdit*>(RichTextActionEditor(As<TBasicAction>(Sender), editor_)->Widget());
  if (name == "TBXItemMenuClose") {
    if (OnClose)
      OnClose();
    else if (AskCloseFile())
      NewDocument();
  } else if (name == "rvActionNew") {
    if (AskCloseFile()) NewDocument();
  } else if (name == "rvActionOpen") {
    if (AskCloseFile()) OpenFile();
  } else if (name == "rvActionSave") {
    Save();
  } else if (name == "rvActionSaveAs") {
    SaveAs();
  } else if (name == "rvActionUndo") {
    edit->undo();
  } else if (name == "rvActionRedo") {
    edit->redo();
  } else if (name == "rvActionCut") {
    edit->cut();
  } else if (name == "rvActionCopy") {
    edit->copy();
  } else if (name == "rvActionPaste") {
    edit->paste();
  } else if (name == "rvActionSelectAll") {
    edit->selectAll();
  } else if (name == "rvActionFind") {
    search_->ShowFind();
  } else if (name == "rvActionFindNext") {
    if (search_->Started())
      search_->FindNext();
    else
      search_->ShowFind();
  } else if (name == "rvActionReplace") {
    search_->ShowReplace();
  } else if (name == "rvActionAlignLeft" || name == "rvActionAlignCenter" ||
             name == "rvActionAlignRight" || name == "rvActionAlignJustify") {
    edit->setAlignment(name == "rvActionAlignCenter"    ? Qt::AlignHCenter
                       : name == "rvActionAlignRight"   ? Qt::AlignRight
                       : name == "rvActionAlignJustify" ? Qt::AlignJustify
                                                        : Qt::AlignLeft);
  } else if (name == "rvActionBullets" || name == "rvActionNumbering") {
    ToggleList(
        edit, name == "rvActionBullets" ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
  } else if (name == "rvActionInsertTable") {
    int rows = 2, columns = 2;
    if (AskTableSize(rows, columns)) InsertTable(edit, rows, columns);
  } else if (name == "rvActionTableInsertRowsBelow") {
    InsertTableRow(edit);
  } else if (name == "rvActionTableInsertColRight") {
    InsertTableColumn(edit);
  } else if (name == "rvActionTableDeleteRows") {
    DeleteTableRows(edit);
  } else if (name == "rvActionTableDeleteCols") {
    DeleteTableColumns(edit);
  } else if (name == "rvActionTableBordersAll" || name == "rvActionTableBordersNone") {
    SetTableBorders(edit, name == "rvActionTableBordersAll");
  } else if (name == "rvActionTableCellVAlignTop") {
    SetCellsVerticalAlignment(edit, QTextCharFormat::AlignTop);
  } else if (name == "rvActionTableCellVAlignMiddle") {
    SetCellsVerticalAlignment(edit, QTextCharFormat::AlignMiddle);
  } else if (name == "rvActionTableCellVAlignBottom") {
    SetCellsVerticalAlignment(edit, QTextCharFormat::AlignBottom);
  } else if (name == "ActionSpellCheck") {
    spell_->CheckAll();
  } else if (name == "ActionSpellCheckEnable") {
    auto* enable = As<TAction>(Sender);
    enable->SetChecked(!enable->Checked());
    spell_->EnableChanged();
  } else {
    ChangeLooks(Sender, edit);
  }
}

// ---- the window ------------------------------------------------------------------

TForm_rvEditor::TForm_rvEditor(TComponent* AOwner) : TForm(AOwner) {
  SetBounds(0, 0, 700, 500);
  SetCaption(_SNoName);
  SetShowHint(true);
  editor_ = new TFrame_rvEditor(this);
  editor_->SetParent(this);
  editor_->SetAlign(alClient);
  editor_->OnFileNameChanged = [this] { SetCaption(editor_->CurrentFileName()); };
  // The document is asked for first: the close item is no reason to lose
  // its changes.
  editor_->OnClose = [this] {
    if (!editor_->AskCloseFile()) return;
    closedByEditor_ = true;
    Close();
    closedByEditor_ = false;
  };
  SetOnCloseQuery(TCloseQueryEvent::Bind<&TForm_rvEditor::on_FormCloseQuery>(this));
}

void TForm_rvEditor::on_FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = closedByEditor_ || editor_->AskCloseFile();
}

TForm_rvEditor* CreateStandardRTFEditorForm(TComponent* Owner, bool OpenFile) {
  auto* form = new TForm_rvEditor(Owner);
  if (OpenFile) form->OpenFile();
  ShowOnCurrentDesktop(form);
  return form;
}
