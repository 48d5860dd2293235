/*
 * Builds five small modal dialogs in code and moves values between a report object and the
 * widgets. Each function makes a TObjectDialog on the stack, fills its fields from the object,
 * calls Run and, when Run returns true, writes the field values back. Until then edits live in the
 * widgets or in local variables, so Cancel leaves the object as it was. InstallObjectDialogs hands
 * the functions out as pointers, through which the editors reach them.
 */
#include "dbui/forms/designer/object_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dbui/forms/designer/designer_dialogs_entry.h"
#include "platform/classes/lists.h"
#include "platform/rtl/exception.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_report.h"

namespace {

// A dialog with its title and the OK and Cancel buttons under Body.
class TObjectDialog : public QDialog {
 public:
  // The empty form layout goes into the body first, so widgets later appended to Body() stand
  // below the labelled fields, while those inserted at index 0 stand above them.
  explicit TObjectDialog(const char* Title) {
    setWindowTitle(ToQString(Title));
    setObjectName("ObjectDialog");
    layout_ = new QVBoxLayout(this);
    form_ = new QFormLayout();
    layout_->addLayout(form_);
  }
  QFormLayout* Form() const { return form_; }
  QVBoxLayout* Body() const { return layout_; }
  // Appends the button row and then blocks in exec(), so everything else has to be in the layout
  // before this call. It adds a new row on every call and is therefore meant to run once per
  // dialog. Closing the window counts as Cancel.
  bool Run() {
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ok->setObjectName("OK");
    ok->setText(ToQString("ОК"));
    cancel->setObjectName("Cancel");
    cancel->setText(ToQString("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_->addWidget(buttons);
    return exec() == QDialog::Accepted;
  }
  // Returns the widget it was given, so a caller can create, name, label and keep a field in one
  // expression. The dialog owns the widget through Qt's parent link, and the pointer is valid as
  // long as the dialog is.
  template <class W>
  W* Field(const char* Name, const char* Label, W* Widget) {
    Widget->setObjectName(Name);
    form_->addRow(ToQString(Label), Widget);
    return Widget;
  }

 private:
  QVBoxLayout* layout_;
  QFormLayout* form_;
};

}  // namespace

bool frxEditStringsDialog(TStrings* Lines) {
  TObjectDialog dialog("Список строк");
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName("Lines");
  std::string shown;
  // The line break goes before every item but the first: "a", "b" gives "a\nb", with no empty line
  // at the end of the editor.
  for (int i = 0; i < Lines->Count(); ++i) shown += (i > 0 ? "\n" : "") + Lines->Get(i);
  text->setPlainText(ToQString(shown));
  dialog.Body()->addWidget(text);
  dialog.resize(360, 260);
  if (!dialog.Run()) return false;
  std::string value = FromQString(text->toPlainText());
  Lines->SetText(value);
  return true;
}

bool frxEditPictureDialog(TPicture* Picture) {
  TObjectDialog dialog("Рисунок");
  // The working copy: Load and Clear change this image, and Picture receives it after OK.
  QImage image = Picture->Image();
  auto* preview = new QLabel(&dialog);
  preview->setObjectName("Preview");
  preview->setMinimumSize(240, 180);
  preview->setAlignment(Qt::AlignCenter);
  // Captures by reference, so it draws whatever image holds at the time of the call; every change
  // of image has to be followed by show(). The scaling affects the preview, while image keeps its
  // full size.
  const auto show = [&] {
    preview->setText(image.isNull() ? ToQString("(нет рисунка)") : QString());
    preview->setPixmap(image.isNull() ? QPixmap()
                                      : QPixmap::fromImage(image).scaled(
                                            240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  };
  show();
  dialog.Body()->insertWidget(0, preview);
  auto* row = new QHBoxLayout();
  auto* load = new QPushButton(ToQString("Загрузить..."), &dialog);
  load->setObjectName("Load");
  auto* clear = new QPushButton(ToQString("Очистить"), &dialog);
  clear->setObjectName("Clear");
  row->addWidget(load);
  row->addWidget(clear);
  dialog.Body()->insertLayout(1, row);
  QObject::connect(load, &QPushButton::clicked, [&] {
    const QString file = QFileDialog::getOpenFileName(
        &dialog, ToQString("Загрузить рисунок"), QString(),
        ToQString("Рисунки (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (file.isEmpty()) return;
    // The file is read into a temporary picture, so a file that fails to load reports its error
    // and leaves both image and the preview unchanged.
    Owned<TPicture> loaded = MakeOwned<TPicture>();
    try {
      loaded->LoadFromFile(FromQString(file));
    } catch (const Exception& e) {
      Application()->ShowException(e);
      return;
    }
    image = loaded->Image();
    show();
  });
  QObject::connect(clear, &QPushButton::clicked, [&] {
    image = QImage();
    show();
  });
  if (!dialog.Run()) return false;
  Picture->SetImage(image);
  return true;
}

bool frxEditFrameDialog(TfrxFrame* Frame) {
  TObjectDialog dialog("Рамка");
  // One row per side ties a check box to its flag; the same index is used for boxes when the flags
  // are read and when they are put together again.
  const struct {
    const char* Name;
    const char* Label;
    TfrxFrameTypes Side;
  } sides[] = {{"Left", "Слева", ftLeft},
               {"Right", "Справа", ftRight},
               {"Top", "Сверху", ftTop},
               {"Bottom", "Снизу", ftBottom}};
  QCheckBox* boxes[4];
  for (int i = 0; i < 4; ++i) {
    boxes[i] = dialog.Field(sides[i].Name, sides[i].Label, new QCheckBox(&dialog));
    boxes[i]->setChecked((Frame->Typ() & sides[i].Side) != 0);
  }
  auto* style = dialog.Field("Style", "Линия", new QComboBox(&dialog));
  for (const std::string& name : TypeInfoOf<TfrxFrameStyle>()->EnumNames)
    style->addItem(ToQString(name));
  // The style names are added in the order of EnumNames, so the combo index serves as the enum
  // value here and in the cast after OK.
  style->setCurrentIndex(Frame->Style());
  auto* width = dialog.Field("Width", "Толщина", new QDoubleSpinBox(&dialog));
  // The spin box clamps to this range, so a frame width of 0 is shown as 0.1 and stored as 0.1 on
  // OK.
  width->setRange(0.1, 20);
  width->setSingleStep(0.5);
  width->setValue(Frame->Width());
  // The button cannot hold a colour, so the choice is kept here; cancelling the colour dialog
  // gives an invalid QColor and keeps the previous one.
  TColor color = Frame->Color();
  auto* colorButton = dialog.Field("Color", "Цвет", new QPushButton(ToQString("Выбрать..."), &dialog));
  QObject::connect(colorButton, &QPushButton::clicked, [&] {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), &dialog);
    if (chosen.isValid()) color = FromQColor(chosen);
  });
  auto* shadow = dialog.Field("DropShadow", "Тень", new QCheckBox(&dialog));
  shadow->setChecked(Frame->DropShadow());
  if (!dialog.Run()) return false;
  // Built up from zero, so a side that was unticked loses its flag: with Left and Top ticked the
  // result is ftLeft | ftTop.
  TfrxFrameTypes typ = 0;
  for (int i = 0; i < 4; ++i)
    if (boxes[i]->isChecked()) typ |= sides[i].Side;
  Frame->SetTyp(typ);
  Frame->SetStyle(static_cast<TfrxFrameStyle>(style->currentIndex()));
  Frame->SetWidth(width->value());
  Frame->SetColor(color);
  Frame->SetDropShadow(shadow->isChecked());
  return true;
}

bool frxEditDataBandDialog(TfrxDataBand* Band) {
  TObjectDialog dialog("Данные полосы");
  auto* dataSet = dialog.Field("DataSet", "Набор данных", new QComboBox(&dialog));
  dataSet->addItem(ToQString("(нет)"));
  // Runs parallel to the combo items, with nullptr standing for the first one, "none". Empty
  // report items are skipped in both: for items A, null, B the list is {nullptr, A, B}, and B has
  // combo index 2. A band without a report offers just the first item.
  std::vector<TfrxDataSet*> sets{nullptr};
  if (TfrxReport* report = Band->Report()) {
    for (int i = 0; i < report->DataSets()->Count(); ++i) {
      TfrxDataSet* set = report->DataSets()->Items(i).DataSet;
      if (set == nullptr) continue;
      sets.push_back(set);
      dataSet->addItem(ToQString(set->UserName()));
      if (set == Band->DataSet()) dataSet->setCurrentIndex(dataSet->count() - 1);
    }
  }
  auto* rows = dialog.Field("RowCount", "Число строк без данных", new QSpinBox(&dialog));
  rows->setRange(0, 100000);
  rows->setValue(Band->RowCount());
  if (!dialog.Run()) return false;
  // A combo without a current item reports -1; max turns that into 0, which means no dataset.
  Band->SetDataSet(sets[std::max(dataSet->currentIndex(), 0)]);
  Band->SetRowCount(rows->value());
  return true;
}

bool frxEditGroupDialog(TfrxGroupHeader* Band) {
  TObjectDialog dialog("Группа");
  auto* condition = dialog.Field("Condition", "Условие", new QLineEdit(&dialog));
  condition->setText(ToQString(Band->Condition()));
  condition->setMinimumWidth(260);
  auto* keep = dialog.Field("KeepTogether", "Держать группу вместе", new QCheckBox(&dialog));
  keep->setChecked(Band->KeepTogether());
  if (!dialog.Run()) return false;
  // The condition is stored as typed; its syntax is not checked here.
  Band->SetCondition(FromQString(condition->text()));
  Band->SetKeepTogether(keep->isChecked());
  return true;
}

// Each function's signature must match the pointer it is assigned to. Calling this again just
// stores the same pointers.
void InstallObjectDialogs(tfrDesignerDialogs& Dialogs) {
  Dialogs.EditStrings = &frxEditStringsDialog;
  Dialogs.EditPicture = &frxEditPictureDialog;
  Dialogs.EditFrame = &frxEditFrameDialog;
  Dialogs.EditDataBand = &frxEditDataBandDialog;
  Dialogs.EditGroup = &frxEditGroupDialog;
}
