#include "uiframework/forms/shell/message_service.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "core/refs/safe_ref.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/ticks.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/sqlite_query_dataset.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/shell/notice_store.h"

namespace {

constexpr int32_t kIndicatorSize = 16;

// The indicator's pictures: an envelope, dim (0), bright (1) and plain (2).
QImage Envelope(QColor Paper, QColor Ink) {
  QImage image(kIndicatorSize, kIndicatorSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Ink, 1));
  p.setBrush(Paper);
  p.drawRect(QRectF(1.5, 3.5, 13, 9));
  p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
  p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
  return image;
}

void FillIndicatorImages(TImageList* Images) {
  Images->Clear();
  Images->SetWidth(kIndicatorSize);
  Images->SetHeight(kIndicatorSize);
  Images->Add(Envelope(QColor(0xE0, 0xE0, 0xE0), QColor(0x90, 0x90, 0x90)));
  Images->Add(Envelope(QColor(0xFF, 0xD0, 0x40), QColor(0xC0, 0x50, 0x00)));
  Images->Add(Envelope(QColor(0xFF, 0xFF, 0xFF), QColor(0x10, 0x41, 0x94)));
}

const TObjectXMLClasses& ListClasses() {
  static const TObjectXMLClasses classes{"TForm", "TDBGrid", "TSplitter", "TMemo", "TDataSource"};
  return classes;
}

// The modal list: the notices, newest unread first; the text of the current
// one below them.
class TMessageListForm : public TForm {
  KALO_CLASS(TMessageListForm, TForm)
 public:
  TMessageListForm(TDataSet* DataSet, TCustomForm* MainForm) : TForm(MainForm) {
    LoadAllowedComponentFromResource(this, FormsModule(), kMessageListLayout, ListClasses());
    source_ = As<TDataSource>(FindComponent("DataSource"));
    grid_ = As<TDBGrid>(FindComponent("grid_Messages"));
    memo_ = As<TMemo>(FindComponent("memo_Message"));
    SetCaption("Служба сообщений");
    if (source_ == nullptr || grid_ == nullptr || memo_ == nullptr) return;
    source_->SetAutoEdit(false);
    source_->SetOnDataChange(TDataChangeEvent::Bind<&TMessageListForm::DataChanged>(this));
    grid_->SetOptions(grid_->Options() & ~GridOpt(dgEditing));
    struct {
      const char* field;
      const char* title;
    } const columns[] = {{"dt", "Время"}, {"Title", "Тема"}};
    for (const auto& c : columns) {
      TColumn* column = grid_->Columns()->Add();
      column->SetFieldName(c.field);
      column->Title()->SetCaption(c.title);
    }
    source_->SetDataSet(DataSet);
    memo_->SetReadOnly(true);
    new TKeyboardFormCloser(this);
    grid_->SetOnDblClick(TNotifyEvent::Bind<&TMessageListForm::GridDblClick>(this));
    SetOnShow(TNotifyEvent::Bind<&TMessageListForm::Shown>(this));
    SetPosition(poMainFormCenter);
    SetWidth(std::min(Width(), 800));
    SetHeight(std::min(Height(), 600));
  }
  bool Complete() const { return source_ != nullptr; }
  TDBGrid* Grid() const { return grid_; }

 private:
  void Shown(TObject*) {
    const int32_t first = GetTextWidth(grid_, "00/00/0000 00:00:00");
    grid_->Columns()->Items(0)->SetWidth(first);
    grid_->Columns()->Items(1)->SetWidth(
        std::max(grid_->ClientWidth() - first - TDBGrid::kIndicatorWidth - 4, 20));
  }
  void DataChanged(TObject*, TField*) {
    TDataSet* data = source_->DataSet();
    TField* text = data != nullptr && data->Active() ? data->FindField("MESSAGE") : nullptr;
    memo_->Lines()->SetText(text != nullptr ? text->AsString() : std::string());
  }
  // Closes the list and reports the chosen notice.
  void GridDblClick(TObject*) {
    TDataSet* data = source_->DataSet();
    if (data == nullptr || !data->Active() || data->IsEmpty()) return;
    const Variant id = data->FieldByName("ID")->AsVariant();
    SetModalResult(mrOk);
    SendMessageClick(id);
  }

  TDataSource* source_;
  TDBGrid* grid_;
  TMemo* memo_;
};

}  // namespace

TMessageService::TMessageService(TCustomForm* Form)
    : form_(Form), bar_(As<TStatusBar>(Form->FindComponent("MessageServiceStatusBar"))) {
  Contract(bar_ != nullptr, _SNoMessageServiceBar);
  // The form's own list when its layout has one.
  images_ = As<TImageList>(Form->FindComponent("MessageServiceImageList"));
  if (images_ == nullptr) images_ = new TImageList(Form);
  if (images_->Count() < 3) FillIndicatorImages(images_);
  bar_->SetImages(images_);
  bar_->SetOnPanelDblClick(TStatusPanelDblClickEvent::Bind<&TMessageService::PanelDblClick>(this));
  panel_ = bar_->AddPanel();
  bar_->SetPanelFramed(panel_, false);
  bar_->SetPanelWidth(panel_, kIndicatorSize + 4);
  bar_->SetPanelImageIndex(panel_, 0);
  store_.reset(new TNoticeStore(GetLocalDir("APPDATA")));
  lastFlash_ = lastRecount_ = os::TickCount();
  latestAlert_ = new TSafeRef;
  idle_ = new TIdleClient(Application()->IdleManager(),
                          TIdleMethod::Bind<&TMessageService::IdleStep>(this));
  new TIdleProcBlockerOnAsyncReq(idle_, GetDataBaseConnection());
  InstallEventHandler(Form, kEvGetMessageService,
                      TComEventHandler::Bind<&TMessageService::hnd_Give>(this));
  InstallEventHandler(Form, kEvBeforeFree,
                      TComEventHandler::Bind<&TMessageService::hnd_FormFree>(this));
}

TMessageService::~TMessageService() {
  RemoveEventHandler(form_, kEvGetMessageService,
                     TComEventHandler::Bind<&TMessageService::hnd_Give>(this));
  RemoveEventHandler(form_, kEvBeforeFree,
                     TComEventHandler::Bind<&TMessageService::hnd_FormFree>(this));
  idle_->Free();
  latestAlert_->Free();
}

void TMessageService::hnd_Give(TComEvent& Event) {
  *static_cast<TMessageService**>(Event.Data) = this;
  Event.Handled = true;
}

void TMessageService::hnd_FormFree(TComEvent&) { Free(); }

void TMessageService::ShowPopupMessage(const std::string& Title, const std::string& Text,
                                       const std::string& PopupText, TPopupMessageType MessageType,
                                       int32_t DisplayTime, Variant& Id) {
  Id = Variant(static_cast<long long>(store_->Add(Title, Text)));
  exist_ = unread_ = true;
  RereadList();
  auto* alert = new TMessageAlert(
      Application()->MainForm() != nullptr ? static_cast<TComponent*>(Application()->MainForm())
                                           : form_,
      Title, PopupText.empty() ? Text : PopupText, MessageType, DisplayTime, Id);
  latestAlert_->set_Instance(alert);
}

void TMessageService::DeleteMessage(const Variant& Id) {
  store_->Delete(Id.ToInt64());
  Recount();
  RereadList();
}

void TMessageService::Recount() {
  exist_ = store_->Count() > 0;
  unread_ = store_->UnreadCount() > 0;
}

void TMessageService::RereadList() {
  if (list_ == nullptr) return;
  list_->Close();
  list_->Open();
}

int32_t TMessageService::IndicatorState() const { return bar_->PanelImageIndex(panel_); }

TMessageAlert* TMessageService::LatestAlert() const {
  return latestAlert_->InstanceAs<TMessageAlert>();
}

void TMessageService::IdleStep() {
  const uint64_t now = os::TickCount();
  if (now - lastRecount_ >= kNoticeRecountMs) {
    Recount();
    lastRecount_ = now;
  }
  if (now - lastFlash_ >= kIndicatorFlashMs) {
    const int32_t state = IndicatorState();
    if (state < 0 || state > 2) throw ELog(EError(_SUnknownMessageServiceState), 1);
    int32_t next = 2;
    if (!exist_)
      next = 0;
    else if (unread_)
      next = state == 1 ? 0 : 1;
    bar_->SetPanelImageIndex(panel_, next);
    lastFlash_ = now;
  }
  idle_->Wait(std::min(lastFlash_ + kIndicatorFlashMs, lastRecount_ + kNoticeRecountMs));
}

void TMessageService::PanelDblClick(TObject*, int Panel) {
  if (Panel == panel_) ShowMessageList();
}

void TMessageService::ShowMessageList() {
  store_->MarkAllRead();
  unread_ = store_->UnreadCount() > 0;
  Owned<TSQLiteQueryDataSet> data(new TSQLiteQueryDataSet);
  data->SetConnection(store_->Connection());
  data->SetSQL(NoticeSQL(kNoticeListSQL));
  data->Open();
  Owned<TMessageListForm> form(new TMessageListForm(data.get(), form_));
  if (form->Complete()) {
    list_ = data.get();
    try {
      form->ShowModal();
    } catch (...) {
      list_ = nullptr;
      throw;
    }
    list_ = nullptr;
  }
  form.reset();
  data.reset();
  exist_ = store_->Count() > 0;
}

void CreateMessageService(TCustomForm* Form) { new TMessageService(Form); }

TMessageService* GetMessageService() {
  TMessageService* service = nullptr;
  if (Application()->MainForm() != nullptr)
    SendEvent(Application()->MainForm(), kEvGetMessageService, &service);
  Contract(service != nullptr, _SNoMessageService);
  return service;
}

void ShowPopupMessage(const std::string& Title, const std::string& Text,
                      const std::string& PopupText, TPopupMessageType MessageType,
                      int32_t DisplayTime, Variant& Id) {
  GetMessageService()->ShowPopupMessage(Title, Text, PopupText, MessageType, DisplayTime, Id);
}

void DeleteMessageFromService(const Variant& Id) { GetMessageService()->DeleteMessage(Id); }

namespace {

void hnd_LogMessage(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_LogMessage*>(event.Data);
  Variant id;  // the notice is not referred to again
  ShowPopupMessage(data->Title, data->Text, "", pmt_Information, kLogMessageDisplayTime, id);
}

}  // namespace

void InstallLogMessageDefault(bool Install) {
  SetupAppEventHandler(kEvLogMessage, ProcToEventHandler(&hnd_LogMessage), Install);
}
