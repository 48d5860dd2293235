#include "uiframework/forms/input/meaning_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/variants/variant_compare.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/choice_validation.h"
#include "uiframework/forms/grids/grid_filter.h"
#include "uiframework/forms/input/meaning_lookup.h"
#include "uiframework/forms/input/pen_glyph.h"
#include "uiframework/input/idle_vcl.h"

namespace {

TEditLineDSListPopupCtrl* currentList = nullptr;

// Draws a line holding the typed text with the match on yellow.
class THighlightDelegate : public QStyledItemDelegate {
 public:
  THighlightDelegate(QObject* Parent, const std::string* Highlight)
      : QStyledItemDelegate(Parent), highlight_(Highlight) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    const QString text = Index.data().toString();
    const QString match = ToQString(*highlight_);
    const qsizetype at = match.isEmpty() ? -1 : text.indexOf(match, 0, Qt::CaseSensitive);
    if (at < 0) {
      QStyledItemDelegate::paint(Painter, Option, Index);
      return;
    }
    const bool selected = (Option.state & QStyle::State_Selected) != 0;
    Painter->save();
    Painter->fillRect(Option.rect, selected ? Option.palette.highlight() : Option.palette.base());
    const QColor ink =
        selected ? Option.palette.highlightedText().color() : Option.palette.text().color();
    QRect r = Option.rect.adjusted(2, 0, 0, 0);
    const QFontMetrics fm(Option.font);
    const auto part = [&](const QString& piece, const QColor& color, const QColor* back) {
      const int w = fm.horizontalAdvance(piece);
      if (back != nullptr) Painter->fillRect(QRect(r.left(), r.top(), w, r.height()), *back);
      Painter->setPen(color);
      Painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece);
      r.setLeft(r.left() + w);
    };
    const QColor yellow(Qt::yellow);
    part(text.left(at), ink, nullptr);
    part(text.mid(at, match.size()), selected ? QColor(Qt::black) : ink, &yellow);
    part(text.mid(at + match.size()), ink, nullptr);
    Painter->restore();
  }

 private:
  const std::string* highlight_;
};

int32_t ConfiguredInputDelay() {
  int64_t delay = 0;
  return TryGetDefaults(kIncrementDelayConfig, &delay) ? static_cast<int32_t>(delay)
                                                       : kDefaultIncrementDelayMs;
}

bool ConfiguredMultiWord() {
  uint8_t multi = 1;
  return !TryGetDefaults(kMultiMeaningConfig, &multi) || multi != 0;
}

}  // namespace

// --- TDBMeaningEdit ---------------------------------------------------------

TDBMeaningEdit::TDBMeaningEdit(TComponent* AOwner, const std::string& TableName,
                               const std::string& KeyName, const std::string& MeaningFieldName)
    : TEdit(AOwner),
      table_(TableName),
      key_(KeyName),
      meaning_(MeaningFieldName),
      link_(MakeOwned<TFieldDataLink>()) {
  TEdit::SetReadOnly(true);
  link_->SetControl(this);
  link_->SetOnDataChange(TNotifyEvent::Bind<&TDBMeaningEdit::DataChange>(this));
  link_->SetOnActiveChange(TNotifyEvent::Bind<&TDBMeaningEdit::DataChange>(this));
  link_->SetOnEditingChange(TNotifyEvent::Bind<&TDBMeaningEdit::EditingChange>(this));
  link_->SetOnUpdateData(TNotifyEvent::Bind<&TDBMeaningEdit::UpdateData>(this));
  InstallEventHandler(link_.get(), kEvLinkReadOnlyChange,
                      TComEventHandler::Bind<&TDBMeaningEdit::hnd_LinkReadOnlyChange>(this));
  refresher_ =
      new TIdleClient(GetIdleManager(this), TIdleMethod::Bind<&TDBMeaningEdit::DoRefresh>(this));
  new TIdleProcBlockerOnAsyncReq(refresher_, nullptr);
  inputDelay_ = ConfiguredInputDelay();
  refreshDelay_ = inputDelay_ / 2;
  Connect(WidgetAs<QLineEdit>(), &QLineEdit::textEdited, [this] { UserChanged(); });
  pen_ = std::make_unique<TPenGlyph>(WidgetAs<QLineEdit>());
  Connect(WidgetAs<QLineEdit>(), &QLineEdit::textChanged, [this] { UpdatePen(); });
}

bool TDBMeaningEdit::PenShown() const { return pen_->Shown(); }

void TDBMeaningEdit::UpdatePen() {
  pen_->Update(link_->Field() != nullptr && link_->CanModify(), Widget()->hasFocus() || focused_);
}

void TDBMeaningEdit::hnd_LinkReadOnlyChange(TComEvent& event) {
  PassEvent(event);
  UpdatePen();
}

TDBMeaningEdit::~TDBMeaningEdit() {
  FreeObject(list_);
  FreeObject(refresher_);
}

std::string TDBMeaningEdit::GetSearchMask() const { return list_->search_->SearchMask; }
void TDBMeaningEdit::SetSearchMask(const std::string& Value) { list_->search_->SearchMask = Value; }
std::string TDBMeaningEdit::GetListFieldName() const { return list_->search_->ListFieldName; }
void TDBMeaningEdit::SetListFieldName(const std::string& Value) {
  list_->search_->ListFieldName = Value;
}

std::string TDBMeaningEdit::LookupError() {
  const Variant error = get_Attr(kAttrMeaningLookupError);
  return error.IsClear() ? std::string() : error.ToString();
}

void TDBMeaningEdit::DataChange(TObject*) {
  if (editGuard_) return;
  needRefresh_ = true;
  refresher_->Enabled = true;
}

void TDBMeaningEdit::EditingChange(TObject*) {
  TEdit::SetReadOnly(!link_->Editing());
  UpdatePen();
}

void TDBMeaningEdit::DoRefresh() {
  if (!DataSetRefreshDue(refresher_, link_->DataSet())) return;
  refresher_->Enabled = false;
  RefreshMeaning();
}

void TDBMeaningEdit::RefreshMeaning() {
  if (!needRefresh_) return;
  needRefresh_ = false;
  TField* field = link_->Field();
  const Variant value = field != nullptr ? field->AsVariant() : Variant::MakeNull();
  if (dbIsVariantsEqual(value, keyValue_) && !value.IsClear()) return;
  keyValue_ = value.IsClear() ? Variant::MakeNull() : value;
  std::string text;
  if (!value.IsClear()) {
    TCustomConnection* connection = list_->search_->Connection();
    Owned<TDataSet> found(
        SelectByReqStr(connection, table_, GetSelectStr(key_, slEqual, field), {meaning_}));
    if (!found->IsEmpty()) text = found->FieldByName(meaning_)->AsString();
  }
  if (Text() != text) {
    SetOwnText(text);
    if (Focused()) WidgetAs<QLineEdit>()->selectAll();
  }
  lastText_ = text;
}

void TDBMeaningEdit::SetOwnText(const std::string& Text) {
  set_Attr(kAttrMeaningProgrammatic, Variant(true));
  SetText(Text);
  DeleteAttr(kAttrMeaningProgrammatic);
}

bool TDBMeaningEdit::BeginTyping() {
  if (link_->Field() == nullptr) return false;
  Contract(!editGuard_, "TDBMeaningEdit: повторный вход в редактирование");
  editGuard_ = true;
  bool editing = false;
  try {
    editing = link_->Edit();
  } catch (...) {
    editGuard_ = false;
    throw;
  }
  editGuard_ = false;
  return editing;
}

void TDBMeaningEdit::UserChanged() {
  if (!get_Attr(kAttrMeaningProgrammatic).IsClear()) return;
  link_->Modified();
  lastText_.clear();
  keyValue_ = Variant::MakeNull();
  list_->TextChanged(true);
}

void TDBMeaningEdit::Store(const std::string& Text, const Variant& Key) {
  SetOwnText(Text);
  lastText_ = Text;
  keyValue_ = Key;
  TField* field = link_->Field();
  if (field == nullptr) return;
  editGuard_ = true;
  try {
    if (link_->Edit()) field->SetAsVariant(Key);
  } catch (...) {
    editGuard_ = false;
    throw;
  }
  editGuard_ = false;
  if (dbIsVariantsEqual(field->AsVariant(), Key) ||
      (Key.IsClear() && field->AsVariant().IsClear())) {
    refresher_->Enabled = false;
    needRefresh_ = false;
  }
}

void TDBMeaningEdit::UpdateData(TObject*) {
  TField* field = link_->Field();
  if (field == nullptr) return;
  const std::string text = Text();
  if (text == lastText_ && dbIsVariantsEqual(field->AsVariant(), keyValue_)) return;
  DeleteAttr(kAttrMeaningLookupError);
  if (text == lastText_ && !keyValue_.IsClear()) {
    field->SetAsVariant(keyValue_);
    return;
  }
  if (text.empty()) {
    Store("", Variant::MakeNull());
    return;
  }
  TEvent_MeaningEdit_GetMeanStrKeyVPair data;
  data.MeanStr = text;
  data.Key = Variant::MakeNull();
  SendEventEx(this, kEvMeaningEditGetMeanStrKeyVPair, &data,
              ProcToEventHandler([](void*, TComEvent& event) {
                static_cast<TEvent_MeaningEdit_GetMeanStrKeyVPair*>(event.Data)->Error =
                    _SMeaningRecordNotFound;
              }));
  if (data.Error.empty()) {
    Store(data.FoundMean, data.Key);
  } else if (data.Key.IsClear()) {
    Store(text, Variant::MakeNull());
    set_Attr(kAttrMeaningLookupError, Variant(data.Error));
  } else {
    Store(data.FoundMean, data.Key);
  }
}

bool TDBMeaningEdit::ListKey(QKeyEvent* Key) {
  QListWidget* list = list_->ListControl();
  const int count = list->count();
  int row = list->currentRow();
  switch (Key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      list_->CloseList(true);
      return true;
    case Qt::Key_Up:
      row -= 1;
      break;
    case Qt::Key_Down:
      row += 1;
      break;
    case Qt::Key_PageUp:
      row -= 10;
      break;
    case Qt::Key_PageDown:
      row += 10;
      break;
    case Qt::Key_Home:
    case Qt::Key_End:
      if (Key->modifiers() != Qt::ControlModifier) return false;
      row = Key->key() == Qt::Key_Home ? 0 : count - 1;
      break;
    default:
      return false;
  }
  if (count > 0) list->setCurrentRow(std::clamp(row, 0, count - 1));
  return true;
}

bool TDBMeaningEdit::WidgetEvent(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(Event);
      if (listShown_ && ListKey(key)) return true;
      if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
        SendEvent(this, kEvMeaningEditOpenList, nullptr);
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        if (listShown_) list_->CloseList(false);
        link_->Reset();
        keyValue_ = Variant();  // read the stored key's meaning again
        needRefresh_ = true;
        RefreshMeaning();
        WidgetAs<QLineEdit>()->selectAll();
        return true;
      }
      const bool typing = key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                          key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
                          (!key->text().isEmpty() && key->text()[0].isPrint() &&
                           (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0);
      if (typing && !link_->Editing() && !BeginTyping()) return true;
      if (typing) {
        pen_->SetTyping(true);
        UpdatePen();
      }
      break;
    }
    case QEvent::FocusOut:
      // The list taking the keyboard is no leaving of the edit.
      if (static_cast<QFocusEvent*>(Event)->reason() == Qt::PopupFocusReason) return true;
      if (link_->IsModified()) {
        try {
          link_->UpdateRecord();
        } catch (...) {
          WidgetAs<QLineEdit>()->selectAll();
          Widget()->setFocus();
          throw;
        }
      }
      {
        const bool result = TEdit::WidgetEvent(Event);
        focused_ = false;
        pen_->SetTyping(false);
        UpdatePen();
        SendEvent(this, kEvMeaningEditExited, nullptr);
        return result;
      }
    case QEvent::FocusIn:
      if (static_cast<QFocusEvent*>(Event)->reason() == Qt::PopupFocusReason) return true;
      focused_ = true;
      pen_->SetTyping(false);
      UpdatePen();
      break;
    case QEvent::Resize:
      UpdatePen();
      break;
    default:
      break;
  }
  return TEdit::WidgetEvent(Event);
}

void TDBMeaningEdit::WndProc(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK)
    Message.Result = reinterpret_cast<intptr_t>(static_cast<TDataLink*>(link_.get()));
  else
    TEdit::WndProc(Message);
}

// --- TEditLineDSListPopupCtrl -----------------------------------------------

struct TEditLineDSListPopupCtrl::TPopupParts : QObject {
  TEditLineDSListPopupCtrl* owner = nullptr;
  std::unique_ptr<QWidget> popup;
  QListWidget* list = nullptr;

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    TDBMeaningEdit* edit = owner->edit_;
    switch (Event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // The edit keeps all keys while the list is open.
        QCoreApplication::sendEvent(edit->Widget(), Event);
        return true;
      case QEvent::Wheel:
        if (Watched == list->viewport() || Watched == list) {
          const int steps = static_cast<QWheelEvent*>(Event)->angleDelta().y() / 120;
          if (list->count() > 0)
            list->setCurrentRow(std::clamp(list->currentRow() - steps, 0, list->count() - 1));
          return true;
        }
        return false;
      case QEvent::Hide:
        if (Watched == popup.get()) owner->PopupHidden();
        return false;
      default:
        return false;
    }
  }
};

TEditLineDSListPopupCtrl::TEditLineDSListPopupCtrl(TDBMeaningEdit* Edit,
                                                   TCustomConnection* Connection)
    : edit_(Edit),
      search_(std::make_unique<TMeaningSearch>(Connection, Edit->TableName(), Edit->KeyName(),
                                               Edit->MeaningFieldName())),
      parts_(std::make_unique<TPopupParts>()) {
  parts_->owner = this;
  parts_->popup = std::make_unique<QWidget>(nullptr, Qt::Popup);
  parts_->popup->resize(300, 385);
  auto* layout = new QVBoxLayout(parts_->popup.get());
  layout->setContentsMargins(0, 0, 0, 0);
  parts_->list = new QListWidget(parts_->popup.get());
  parts_->list->setFocusPolicy(Qt::NoFocus);
  parts_->list->setUniformItemSizes(true);
  parts_->list->setItemDelegate(new THighlightDelegate(parts_->list, &highlight_));
  layout->addWidget(parts_->list);
  parts_->popup->installEventFilter(parts_.get());
  parts_->list->installEventFilter(parts_.get());
  parts_->list->viewport()->installEventFilter(parts_.get());
  // One click on an entry chooses it, as Down and Return do.
  QObject::connect(parts_->list, &QListWidget::itemClicked, parts_.get(),
                   [this](QListWidgetItem* item) {
                     parts_->list->setCurrentItem(item);
                     CloseList(true);
                   });
  activationTimer_ = new TIdleClient(
      GetIdleManager(Edit), TIdleMethod::Bind<&TEditLineDSListPopupCtrl::DoActivate>(this));
  activationTimer_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(activationTimer_, nullptr);
  refreshTimer_ = new TIdleClient(
      GetIdleManager(Edit), TIdleMethod::Bind<&TEditLineDSListPopupCtrl::DoRefreshList>(this));
  refreshTimer_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(refreshTimer_, nullptr);
  InstallEventHandler(Edit, kEvMeaningEditOpenList,
                      TComEventHandler::Bind<&TEditLineDSListPopupCtrl::hnd_OpenList>(this));
  InstallEventHandler(
      Edit, kEvMeaningEditGetMeanStrKeyVPair,
      TComEventHandler::Bind<&TEditLineDSListPopupCtrl::hnd_GetMeanStrKeyVPair>(this));
  InstallEventHandler(Edit, kEvMeaningEditExited,
                      TComEventHandler::Bind<&TEditLineDSListPopupCtrl::hnd_Exited>(this));
}

TEditLineDSListPopupCtrl::~TEditLineDSListPopupCtrl() {
  if (currentList == this) currentList = nullptr;
  RemoveEventHandler(edit_, kEvMeaningEditOpenList,
                     TComEventHandler::Bind<&TEditLineDSListPopupCtrl::hnd_OpenList>(this));
  RemoveEventHandler(
      edit_, kEvMeaningEditGetMeanStrKeyVPair,
      TComEventHandler::Bind<&TEditLineDSListPopupCtrl::hnd_GetMeanStrKeyVPair>(this));
  RemoveEventHandler(edit_, kEvMeaningEditExited,
                     TComEventHandler::Bind<&TEditLineDSListPopupCtrl::hnd_Exited>(this));
  parts_->popup->removeEventFilter(parts_.get());
  FreeObject(activationTimer_);
  FreeObject(refreshTimer_);
}

QListWidget* TEditLineDSListPopupCtrl::ListControl() const { return parts_->list; }
QWidget* TEditLineDSListPopupCtrl::Popup() const { return parts_->popup.get(); }
bool TEditLineDSListPopupCtrl::Visible() const { return parts_->popup->isVisible(); }
TEditLineDSListPopupCtrl* TEditLineDSListPopupCtrl::Current() { return currentList; }

int32_t TEditLineDSListPopupCtrl::GetListHeight() const {
  const int item = QFontMetrics(parts_->list->font()).height() + 2;
  return item * ((parts_->list->count() <= 10 ? 10 : 20) + 3);
}

void TEditLineDSListPopupCtrl::FillList() {
  const std::string text = edit_->Text();
  const TMeaningLines lines = search_->Fill(text);
  highlight_ = text;
  QListWidget* list = parts_->list;
  list->setUpdatesEnabled(false);
  list->clear();
  for (const std::string& line : lines.Lines) list->addItem(ToQString(line));
  items_ = lines.Items;
  if (list->count() > 0) list->setCurrentRow(0);
  list->setUpdatesEnabled(true);
}

void TEditLineDSListPopupCtrl::ShowList() {
  QWidget* popup = parts_->popup.get();
  const int width = edit_->GetListWidth() > 0 ? edit_->GetListWidth() : edit_->Widget()->width();
  popup->resize(width, GetListHeight());
  popup->move(edit_->Widget()->mapToGlobal(QPoint(0, edit_->Widget()->height())));
  if (currentList != nullptr && currentList != this) currentList->CloseList(false);
  edit_->listShown_ = true;
  currentList = this;
  popup->show();
}

void TEditLineDSListPopupCtrl::CloseList(bool Accept) {
  if (Accept) {
    const int row = parts_->list->currentRow() < 0 ? 0 : parts_->list->currentRow();
    // Nothing to take on an empty list or on the more-records line.
    if (items_.empty() || row >= static_cast<int>(items_.size())) return;
    const TDSListItemInfo item = items_[row];
    // The record's validators may refuse the candidate: a hint, the list stays.
    if (edit_->Field() != nullptr) ValidateDBObjectChoiceValue(item.Key, edit_->Field(), edit_);
    parts_->popup->hide();
    activationTimer_->Enabled = false;
    edit_->Store(item.Meaning, item.Key);
    return;
  }
  parts_->popup->hide();
}

void TEditLineDSListPopupCtrl::PopupHidden() {
  edit_->listShown_ = false;
  if (currentList == this) currentList = nullptr;
}

void TEditLineDSListPopupCtrl::StopTimers() {
  activationTimer_->Enabled = false;
  refreshTimer_->Enabled = false;
}

void TEditLineDSListPopupCtrl::TextChanged(bool UserChange) {
  if (edit_->listShown_)
    refreshTimer_->Enabled = true;
  else if (UserChange && !edit_->Text().empty())
    activationTimer_->Enabled = true;
  else
    activationTimer_->Enabled = false;
}

void TEditLineDSListPopupCtrl::DoActivate() {
  if (!IsComeBackgroundTime(edit_->GetInputDelay())) {
    activationTimer_->Wait(ComeBackgroundTimeDue(edit_->GetInputDelay()));
    return;
  }
  activationTimer_->Enabled = false;
  if (edit_->listShown_) return;
  FillList();
  ShowFilledList();
}

void TEditLineDSListPopupCtrl::ShowFilledList() {
  // An empty list would only take the clicks and keys meant for the card.
  if (parts_->list->count() == 0) return;
  ShowList();
}

void TEditLineDSListPopupCtrl::DoRefreshList() {
  if (!IsComeBackgroundTime(edit_->GetRefreshDelay())) {
    refreshTimer_->Wait(ComeBackgroundTimeDue(edit_->GetRefreshDelay()));
    return;
  }
  refreshTimer_->Enabled = false;
  FillList();
  if (parts_->list->count() == 0) {
    CloseList(false);
    return;
  }
  if (GetListHeight() > parts_->popup->height())
    parts_->popup->resize(parts_->popup->width(), GetListHeight());
}

void TEditLineDSListPopupCtrl::hnd_OpenList(TComEvent&) {
  if (edit_->listShown_) return;
  FillList();
  ShowFilledList();
}

void TEditLineDSListPopupCtrl::hnd_GetMeanStrKeyVPair(TComEvent& event) {
  auto* data = static_cast<TEvent_MeaningEdit_GetMeanStrKeyVPair*>(event.Data);
  TField* field = edit_->Field();
  const TMeaningResolution found =
      search_->Resolve(data->MeanStr, field != nullptr ? field->DisplayName() : std::string());
  data->Key = found.Key;
  data->FoundMean = found.FoundMean;
  data->Error = found.Error;
  event.Handled = true;
}

void TEditLineDSListPopupCtrl::hnd_Exited(TComEvent& event) {
  StopTimers();
  if (edit_->listShown_) CloseList(false);
  PassEvent(event);
}

TDBMeaningEdit* CreatePopupCtrlEdit(TComponent* Owner, TCustomConnection* Connection,
                                    const std::string& TableName, const std::string& KeyName,
                                    const std::string& MeaningFieldName,
                                    TRequestList* RequestList) {
  auto* edit = new TDBMeaningEdit(Owner, TableName, KeyName, MeaningFieldName);
  try {
    edit->list_ = new TEditLineDSListPopupCtrl(edit, Connection);
  } catch (...) {
    FreeObject(edit);
    throw;
  }
  edit->list_->Search().ExactFirst = true;
  edit->list_->Search().MultiWord = ConfiguredMultiWord();
  edit->list_->Search().RequestList = RequestList;
  return edit;
}
