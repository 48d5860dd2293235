/*
 * Converts an open dataset window into storable properties and child components, and later turns
 * them back into a window. Capture fills the fields from a live form; on loading, the stream fills
 * them and Loaded finds the layout child again. The create-window event then runs SetupForm on the
 * held form and gives the form away. The handlers and SetupForm share form_, which becomes nil on
 * hand-over or when the form is destroyed, and a factory without a form ignores the event.
 */
#include "uiframework/forms/browser/abstract_db_form_factory.h"

#include <cmath>

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_edit.h"
#include "descriptions/components/common_registration.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/idle_open.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/safe_recover.h"
#include "uiframework/shell/desktop_file.h"

// Capture fills these values; SetupForm applies the form name, caption and bounds but does not use
// TableName.
KALO_PUBLISHED(TAbstractDBFormFactory) {
  using F = TAbstractDBFormFactory;
  p.Property("TableName", &F::TableName, &F::SetTableName);
  p.Property("FormName", &F::FormName, &F::SetFormName);
  p.Property("Caption", &F::Caption, &F::SetCaption);
  p.Property("Left", &F::Left, &F::SetLeft);
  p.Property("Top", &F::Top, &F::SetTop);
  p.Property("Width", &F::Width, &F::SetWidth);
  p.Property("Height", &F::Height, &F::SetHeight);
}

namespace {

// These names are part of the stored format: the same constants serve writing and lookup on
// reading, so changing one breaks references in desktops already saved.
constexpr char kDataSetLayoutName[] = "DataSetLayout";
constexpr char kDataSourceName[] = "DataSource";
constexpr char kDataSetName[] = "DataSet";

}  // namespace

void RegisterDBFormFactory(TClass Class) {
  RegisterCommonClasses();
  RegisterRequestFactoryClasses();
  // The layout and the request factories are streamed as children of the window factory, so their
  // classes have to be known and allowed besides Class itself.
  RegisterClass(TDataSetLayout::StaticClass());
  AllowInDesktopFiles(kRequestTextClasses);
  AllowInDesktopFiles(DataSetLayoutClasses());
  RegisterDesktopWindowFactory(Class);
}

std::string DesignUniqueName(TComponent* Owner, const std::string& ClassName) {
  std::string base = ClassName;
  if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
  // Gaps are reused: with TableBrowserFormFactory1 and TableBrowserFormFactory3 taken, the result
  // ends in 2. Without an owner there is nothing to collide with and the number is 1.
  for (int n = 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (Owner == nullptr || Owner->FindComponent(name) == nullptr) return name;
  }
}

TAbstractDBFormFactory::TAbstractDBFormFactory(TComponent* AOwner) : factory::tSComponent(AOwner) {
  InstallEventHandler(this, kEvCreateDesktopWindow,
                      TComEventHandler::Bind<&TAbstractDBFormFactory::hnd_CreateWindow>(this));
  InstallEventHandler(this, kEvFindNestedComponent,
                      TComEventHandler::Bind<&TAbstractDBFormFactory::hnd_FindNested>(this));
}

void TAbstractDBFormFactory::Capture(TCustomForm* Form) {
  SetName(DesignUniqueName(Owner(), ClassName()));
  SetForm(Form);
  TDataSet* dataSet = GetDataSet();
  tableName_ = GetTableName(dataSet);

  const std::vector<std::string> stored = GetRequestsNames();
  TStringList* requests = GetIRequests(dataSet)->GetRequests();
  // The walk follows the dataset's own list, so the factories are created in that order and a
  // listed name the dataset lacks is passed over. Names match regardless of case.
  for (int i = 0; i < requests->Count(); ++i) {
    const std::string& name = requests->Get(i);
    bool listed = false;
    for (const std::string& s : stored) listed = listed || AnsiSameText(s, name);
    if (listed && !IsEmptyReq(requests->GetObject(i)))
      factory::CreateFactoryByObject(requests->GetObject(i), this, name);
  }

  formName_ = GetUniqueComponentName();
  Form->SetName(formName_);
  caption_ = Form->Caption();
  width_ = Form->Width();
  height_ = Form->Height();
  left_ = Form->Left();
  top_ = Form->Top();

  InstallEventHandler(GetDataSource(), kEvGetPersistentName,
                      TComEventHandler::Bind<&TAbstractDBFormFactory::hnd_DataSourceName>(this));
  InstallEventHandler(dataSet, kEvGetPersistentName,
                      TComEventHandler::Bind<&TAbstractDBFormFactory::hnd_DataSetName>(this));

  // With no joins or sorts the pointer stays nil, which SetupForm takes as nothing to apply.
  if (!TDataSetLayout::IsEmpty(dataSet)) {
    dataSetLayout_ = new TDataSetLayout(this, dataSet);
    dataSetLayout_->SetName(kDataSetLayoutName);
  }
}

void TAbstractDBFormFactory::TakeDataSetLayout(TDataSetLayout* Layout) {
  // Passing the layout already held must not reach the free below, which would destroy the object
  // being kept.
  if (Layout == dataSetLayout_) return;
  // Freed before the new one is adopted, so that two children do not carry the layout name at
  // once. A nil Layout just drops the stored joins and sorts.
  if (dataSetLayout_ != nullptr) FreeAndNil(dataSetLayout_);
  dataSetLayout_ = Layout;
  if (Layout != nullptr) Adopt(Layout, kDataSetLayoutName);
}

void TAbstractDBFormFactory::Adopt(TComponent* Child, const std::string& Name) {
  // A component has one owner, so it leaves the old one before it is inserted here. A child the
  // factory already owns is merely renamed.
  if (Child->Owner() != this) {
    if (Child->Owner() != nullptr) Child->Owner()->RemoveComponent(Child);
    InsertComponent(Child);
  }
  Child->SetName(Name);
}

void TAbstractDBFormFactory::SetForm(TCustomForm* Form) {
  // Free notification is requested just for a form owned elsewhere, so the request is withdrawn
  // under the same condition before form_ changes.
  if (form_ != nullptr && form_->Owner() != this) form_->RemoveFreeNotification(this);
  form_ = Form;
  if (form_ != nullptr && form_->Owner() != this) form_->FreeNotification(this);
}

void TAbstractDBFormFactory::Notification(TComponent* AComponent, TOperation Operation) {
  factory::tSComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Without this, a captured form closed by its owner would leave a dangling pointer that
  // hnd_CreateWindow would take for a form still to be shown.
  if (AComponent == form_) form_ = nullptr;
  if (AComponent == dataSetLayout_) dataSetLayout_ = nullptr;
}

void TAbstractDBFormFactory::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // The form the factory made for reading is its component, not its data.
  factory::tSComponent::GetChildren(
      [&](TComponent* Child) {
        if (Child != form_) Proc(Child);
      },
      Root);
}

void TAbstractDBFormFactory::Loaded() {
  factory::tSComponent::Loaded();
  // The stream creates the layout as an ordinary owned child, so the typed pointer has to be
  // recovered by its name.
  dataSetLayout_ = As<TDataSetLayout>(FindComponent(kDataSetLayoutName));
}

void TAbstractDBFormFactory::SetupForm(TCustomConnection* Connection, double XScale,
                                       double YScale) {
  form_->SetName(formName_);
  TDataSet* dataSet = GetDataSet();
  // Requests and layout are put in place before the open is scheduled, so that the dataset opens
  // with them.
  SafeRecoverRequests(Connection, this, GetIRequests(dataSet)->GetRequests(), true);
  if (dataSetLayout_ != nullptr) dataSetLayout_->Apply(dataSet);
  IdleOpenTable(form_, dataSet, {}, false, 0);
  MakeFormDockable(form_);
  form_->SetCaption(caption_);
  // The stored place holds: showing must not centre the window again.
  form_->SetPosition(poDesigned);
  // Position and size are scaled and rounded separately, halves away from zero: at XScale 1.5 a
  // left of 100 becomes 150 and a width of 333 becomes 500 (from 499.5).
  form_->SetBounds(int32_t(std::lround(left_ * XScale)), int32_t(std::lround(top_ * YScale)),
                   int32_t(std::lround(XScale * width_)), int32_t(std::lround(YScale * height_)));
}

void TAbstractDBFormFactory::hnd_CreateWindow(TComEvent& Event) {
  // Not marked handled: every factory of a desktop makes its window.
  if (form_ == nullptr) return;
  auto* make = static_cast<TEvent_CreateDesktopWindow*>(Event.Data);
  // The local copy outlives form_, which is cleared before the form is freed in the failure path.
  TCustomForm* form = form_;
  try {
    SetupForm(make->Connection, make->ScaleX, make->ScaleY);
    // Ownership moves to the requester, so that freeing the factory afterwards does not destroy
    // the window.
    if (form->Owner() != nullptr) form->Owner()->RemoveComponent(form);
    if (make->Owner != nullptr) make->Owner->InsertComponent(form);
    // When docking is declined, the form is shown as a plain window, inside Parent if there is
    // one.
    if (!DockFormInto(form, make->Parent)) {
      if (make->Parent != nullptr) form->SetParent(make->Parent);
      form->Show();
    }
  } catch (...) {
    // A form whose setup failed halfway is destroyed, and the factory forgets it first, so a
    // repeated event finds nothing to show.
    SetForm(nullptr);
    form->Free();
    throw;
  }
  // A factory hands its form over at most once.
  SetForm(nullptr);
}

void TAbstractDBFormFactory::hnd_FindNested(TComEvent& Event) {
  auto* data = static_cast<TEvent_Component_FindNestedComponent*>(Event.Data);
  if (data->Name == kDataSourceName) {
    data->Result = GetDataSource();
  } else if (data->Name == kDataSetName) {
    data->Result = GetDataSet();
  } else {
    // Other names stay unhandled, leaving them to be resolved elsewhere.
    return;
  }
  Event.Handled = true;
}

void TAbstractDBFormFactory::hnd_DataSourceName(TComEvent& Event) {
  // Built from the current component name at the time of asking, so a factory renamed after
  // Capture still writes a matching reference, such as "TableBrowserFormFactory1.DataSource".
  static_cast<TEvent_Component_GetPersistentName*>(Event.Data)->Name =
      Name() + "." + kDataSourceName;
  Event.Handled = true;
}

void TAbstractDBFormFactory::hnd_DataSetName(TComEvent& Event) {
  // The part after the dot must be a name that hnd_FindNested answers to, or the reference could
  // not be resolved on reading.
  static_cast<TEvent_Component_GetPersistentName*>(Event.Data)->Name = Name() + "." + kDataSetName;
  Event.Handled = true;
}
