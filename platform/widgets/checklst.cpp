/*
 * Adds check boxes, colour swatches and pictures to the items of Qt list and combo boxes. The Qt
 * items hold the state (the check mark, or the colour as item data), so the classes keep no copy
 * of it. Check marks set by code run under setting_, which keeps OnClickCheck silent. TComboBoxEx
 * follows both its Qt model and its image list and sets its icons again when either reports a
 * change.
 */
#include "platform/widgets/checklst.h"

#include <QComboBox>
#include <QListWidget>
#include <QPixmap>

#include "platform/rtl/format.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {
  auto* list = WidgetAs<QListWidget>();
  // Every item gets its check box as it comes.
  Connect(list->model(), &QAbstractItemModel::rowsInserted,
          [this, list](const QModelIndex&, int first, int last) {
            // Both setFlags and setCheckState make Qt send itemChanged; without the flag, adding
            // an item would raise OnClickCheck.
            setting_ = true;
            for (int i = first; i <= last; ++i) {
              QListWidgetItem* item = list->item(i);
              item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
              item->setCheckState(Qt::Unchecked);
            }
            setting_ = false;
          });
  Connect(list, &QListWidget::itemChanged, [this] {
    if (!setting_ && onClickCheck_) onClickCheck_(this);
  });
}

bool TCheckListBox::Checked(int Index) const {
  // Qt answers a null item for a negative index as well as for one past the end, so one test
  // covers both.
  QListWidgetItem* item = WidgetAs<QListWidget>()->item(Index);
  if (item == nullptr) throw EListError(Format("%s (%d)", _SListIndexError, Index));
  return item->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int Index, bool Value) {
  QListWidgetItem* item = WidgetAs<QListWidget>()->item(Index);
  if (item == nullptr) throw EListError(Format("%s (%d)", _SListIndexError, Index));
  // The handler of itemChanged runs inside setCheckState, so the flag has to be up around that
  // call only.
  setting_ = true;
  item->setCheckState(Value ? Qt::Checked : Qt::Unchecked);
  setting_ = false;
}

namespace {
struct NamedColor {
  const char* name;
  TColor color;
};
// Red is in the low byte and blue in the high one: 0x0000FF is red, 0xFF0000 blue. The order here
// is the order in the list.
const NamedColor kStandardColors[] = {
    {"Чёрный", 0x000000},       {"Тёмно-красный", 0x000080}, {"Зелёный", 0x008000},
    {"Оливковый", 0x008080},    {"Тёмно-синий", 0x800000},   {"Пурпурный", 0x800080},
    {"Сине-зелёный", 0x808000}, {"Серый", 0x808080},         {"Серебристый", 0xC0C0C0},
    {"Красный", 0x0000FF},      {"Салатовый", 0x00FF00},     {"Жёлтый", 0x00FFFF},
    {"Синий", 0xFF0000},        {"Фуксия", 0xFF00FF},        {"Голубой", 0xFFFF00},
    {"Белый", 0xFFFFFF}};

QIcon Swatch(TColor color) {
  QPixmap pixmap(14, 14);
  pixmap.fill(ToQColor(color));
  return QIcon(pixmap);
}
}  // namespace

TColorBox::TColorBox(TComponent* AOwner) : TComboBox(AOwner) {
  auto* combo = WidgetAs<QComboBox>();
  combo->setEditable(false);
  // The colour goes in as item data, which Selected reads and SetSelected searches; the name is
  // only for show.
  for (const NamedColor& c : kStandardColors)
    combo->addItem(Swatch(c.color), ToQString(c.name), QVariant(c.color));
}

TColor TColorBox::Selected() const {
  QVariant data = WidgetAs<QComboBox>()->currentData();
  return data.isValid() ? static_cast<TColor>(data.toInt()) : clBlack;
}

void TColorBox::SetSelected(TColor Value) {
  auto* combo = WidgetAs<QComboBox>();
  int index = combo->findData(QVariant(Value));
  if (index < 0) {
    // The label is the value in hex, filled with zeros to six digits: 0x0080FF shows as #0080ff.
    // The new item goes to the end, hence count() - 1 below.
    combo->addItem(Swatch(Value), QStringLiteral("#%1").arg(Value, 6, 16, QLatin1Char('0')),
                   QVariant(Value));
    index = combo->count() - 1;
  }
  combo->setCurrentIndex(index);
}

TComboBoxEx::TComboBoxEx(TComponent* AOwner) : TComboBox(AOwner) {
  auto* combo = WidgetAs<QComboBox>();
  // An item inserted in the middle shifts the indexes of those after it, so all icons are set
  // again, not just the new one's.
  Connect(combo->model(), &QAbstractItemModel::rowsInserted, [this] { ImagesChanged(this); });
}

// Lets go of the list while the combo box still exists, as ImagesChanged still works on it.
TComboBoxEx::~TComboBoxEx() { SetImages(nullptr); }

void TComboBoxEx::SetImages(TImageList* Value) {
  if (Value == images_) return;
  SetImageList(images_, Value, this, TNotifyEvent::Bind<&TComboBoxEx::ImagesChanged>(this));
  ImagesChanged(this);
}

void TComboBoxEx::ImagesChanged(TObject*) {
  auto* combo = WidgetAs<QComboBox>();
  for (int i = 0; i < combo->count(); ++i)
    combo->setItemIcon(i, images_ != nullptr ? images_->Icon(i) : QIcon());
}

void TComboBoxEx::Notification(TComponent* AComponent, TOperation Operation) {
  TComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    // Cleared first, so that ImagesChanged sets empty icons instead of asking a list that is being
    // freed.
    images_ = nullptr;
    ImagesChanged(this);
  }
}

KALO_PUBLISHED(TCheckListBox) {
  p.Event<TNotifyEvent>("OnClickCheck", "TNotifyEvent", &TCheckListBox::OnClickCheck,
                        &TCheckListBox::SetOnClickCheck);
}

KALO_PUBLISHED(TColorBox) {
  NamedIntProperty(p, "Selected", &kColorType, &TColorBox::Selected, &TColorBox::SetSelected)
      .Default(clBlack);
}

KALO_PUBLISHED(TComboBoxEx) { p.Property("Images", &TComboBoxEx::Images, &TComboBoxEx::SetImages); }

KALO_WIDGET_CLASS(TCheckListBox);
KALO_WIDGET_CLASS(TColorBox);
KALO_WIDGET_CLASS(TComboBoxEx);
