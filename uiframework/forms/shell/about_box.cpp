#include "uiframework/forms/shell/about_box.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "core/sys/identity.h"
#include "core/sys/resources.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/shell/program_params.h"

namespace {

constexpr char kAboutFormLayout[] = "{BDB68A4F-AF51-46D8-B634-59F4C8A8E0AF}";
constexpr char kAboutFrameLayout[] = "{D146A00A-70A5-43B4-859C-4C521C7CE003}";
constexpr int32_t kMinFrameWidth = 410;
constexpr int32_t kIconRoom = 12 + 32 + 12;  // margin, icon, gap to the labels

const TObjectXMLClasses& AboutClasses() {
  static const TObjectXMLClasses classes{"TAboutForm", "TFrame", "TPanel", "TButton",
                                         "TImage",     "TLabel", "TMemo"};
  return classes;
}

template <class T>
T* Part(TComponent* Root, const char* Name) {
  return As<T>(FindComponentByName(Root, Name, true));
}

void FillFrame(TFrame* Frame) {
  const TFileVersionInfo info = ProjectVersionInfo();
  auto* name = Part<TLabel>(Frame, "ProjectName");
  name->SetCaption(info.FileDescription);
  Part<TLabel>(Frame, "VersionInfo")
      ->SetCaption(Format("Версия %s%s от %s", info.FileVersion.c_str(), info.VersionSuffix.c_str(),
                          info.BuildDate.c_str()));
  Part<TLabel>(Frame, "Copyright")->SetCaption(info.LegalCopyright);
  auto* contacts = Part<TMemo>(Frame, "Contacts");
  contacts->Lines()->SetText(GetParamString(kAboutContactsParam, ""));
  contacts->SetReadOnly(true);
  auto* memo = static_cast<QPlainTextEdit*>(contacts->Widget());
  memo->setFrameShape(QFrame::NoFrame);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Room for the project name on one line, the icon's room on both sides.
  const int32_t width =
      std::max(kMinFrameWidth, 2 * kIconRoom + GetTextWidth(Frame, info.FileDescription));
  Frame->SetWidth(width);
  for (const char* label : {"ProjectName", "VersionInfo", "Copyright"}) {
    auto* l = Part<TLabel>(Frame, label);
    l->SetBounds(kIconRoom, l->Top(), width - 2 * kIconRoom, l->Height());
    static_cast<QLabel*>(l->Widget())->setAlignment(Qt::AlignCenter);
  }
}

void DefaultExecuteAbout(void*, TComEvent&) { TAboutForm::CreateAndExecute(); }

void DefaultShowAboutOnStart(void*, TComEvent& Event) {
  if (IsResourceFound(kNoAboutOnStartResource, "RCDATA")) *static_cast<bool*>(Event.Data) = false;
}

void FreeShower(void* Shower, TComEvent&) { static_cast<TAboutApplicationShower*>(Shower)->Free(); }

void BeforeRun(void*, TComEvent& Event) {
  PassEvent(Event);
  if (NeedShowAboutOnStart()) new TAboutApplicationShower;
}

}  // namespace

TAboutForm::TAboutForm(TComponent* AOwner) : TForm(AOwner) {
  LoadAllowedComponentFromResource(this, FormsModule(), kAboutFormLayout, AboutClasses());
  auto* aboutPanel = Part<TPanel>(this, "AboutPanel");
  auto* buttons = Part<TPanel>(this, "ButtonPanel");
  ok_ = Part<TButton>(this, "Ok");
  frame_ = new TFrame(this);
  LoadAllowedComponentFromResource(frame_, FormsModule(), kAboutFrameLayout, AboutClasses());
  frame_->SetParent(aboutPanel);
  FillFrame(frame_);
  aboutPanel->SetAlign(alNone);
  aboutPanel->SetBounds(0, 0, frame_->Width(), frame_->Height());
  buttons->SetAlign(alNone);
  buttons->SetBounds(0, frame_->Height(), frame_->Width(), buttons->Height());
  ok_->SetLeft((frame_->Width() - ok_->Width()) / 2);
  SetClientWidth(frame_->Width());
  SetClientHeight(frame_->Height() + buttons->Height());
  SetOnShow(TNotifyEvent::Bind<&TAboutForm::FocusOk>(this));
}

void TAboutForm::FocusOk(TObject*) {
  if (ok_->CanFocus()) ok_->SetFocus();
}

void TAboutForm::CreateAndExecute(TClass FormClass) {
  Owned<TObject> made(FormClass->CreateInstance());
  auto* form = As<TCustomForm>(made.get());
  if (form == nullptr) throw EInvalidCast();
  form->ShowModal();
}

KALO_PUBLISHED(TAboutForm) {}
KALO_WIDGET_CLASS(TAboutForm);

void ExecuteAboutDialog() {
  SendEventEx(GetAppEventList(), kEvExecuteAbout, nullptr,
              ProcToEventHandler(&DefaultExecuteAbout));
}

bool NeedShowAboutOnStart() {
  bool show = true;
  SendEventEx(GetAppEventList(), kEvShowAboutOnStart, &show,
              ProcToEventHandler(&DefaultShowAboutOnStart));
  return show;
}

void InstallShowAboutOnStart(bool Install) {
  SetupAppEventHandler(kEvAppRunning, ProcToEventHandler(&BeforeRun), Install);
}

TAboutApplicationShower::TAboutApplicationShower() {
  idle_ = new TIdleClient(Application()->IdleManager(),
                          TIdleMethod::Bind<&TAboutApplicationShower::Step>(this));
  new TIdleProcBlockerOnAsyncReq(idle_, GetDataBaseConnection());
  // The application's end takes the shower with it.
  InstallEventHandler(Application(), kEvBeforeFree, ProcToEventHandler(this, &FreeShower));
}

TAboutApplicationShower::~TAboutApplicationShower() {
  RemoveEventHandler(Application(), kEvBeforeFree, ProcToEventHandler(this, &FreeShower));
  idle_->Free();
}

void TAboutApplicationShower::Step() {
  bool may = false;
  SendEvent(GetAppEventList(), kEvMayShowAbout, &may);
  if (!may) return;
  Free();  // once only
  ExecuteAboutDialog();
}
