// The designed section; see designed_section.h.
#include "uiframework/forms/sections/designed_section.h"

#include <algorithm>
#include <functional>

#include "core/refs/safe_ref.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/input/record_control.h"

namespace {

void ForEachOwned(TComponent* Root, const std::function<bool(TComponent*)>& Visit) {
  for (int i = 0; i < Root->ComponentCount(); ++i) {
    TComponent* c = Root->Components(i);
    if (!Visit(c)) return;
    ForEachOwned(c, Visit);
  }
}

// Offers the card's objects to the frame while it loads.
struct Offered {
  std::vector<TComponent*> added;
  Offered(TDataSource* Source, TComponent* Connection) {
    TNameSpace* names = GlobalNameSpace();
    if (names == nullptr) return;
    if (Source != nullptr) {
      names->Add(Source, kDesignedSectionDataSourceName);
      added.push_back(Source);
    }
    if (Connection != nullptr) {
      names->Add(Connection, kDesignedSectionConnectionName);
      added.push_back(Connection);
    }
  }
  ~Offered() {
    if (TNameSpace* names = GlobalNameSpace()) names->Delete(added);
  }
};

}  // namespace

TDesignedSection::TDesignedSection(TComponent* AOwner)
    : TSection(AOwner), scrollBox_(new TSafeRef), frame_(new TSafeRef) {}

TDesignedSection::~TDesignedSection() {
  Clear();
  FreeObject(scrollBox_);
  FreeObject(frame_);
}

TFrame* TDesignedSection::Frame() const { return frame_->InstanceAs<TFrame>(); }

TCustomForm* TDesignedSection::CreateForm() {
  Owned<TForm> form = MakeOwned<TForm>(nullptr);
  new TKeyboardFormCloser(form.get());
  form->SetPosition(poScreenCenter);
  form->SetResizeFlags(form->GetResizeFlags() & ~kResizeToContent);
  TSectionList* list = SectionList();
  TDataSource* source = list != nullptr ? list->DataSource() : nullptr;
  TCustomConnection* connection = nullptr;
  ComPtr<IDataSetWithConnection> withConnection;
  if (source != nullptr && TryGetIDataSetWithConnection(source->DataSet(), withConnection))
    connection = withConnection->GetDBConnection();
  Owned<TComponent> loaded;
  {
    Offered offered(source, connection);
    loaded.reset(LoadComponent(nullptr, id_));
  }
  auto* frame = As<TFrame>(loaded.get());
  if (frame == nullptr) throw EError(Format("Компонент \"%s\" не является фреймом.", id_.c_str()));
  loaded.release();
  form->InsertComponent(frame);
  frame_->set_Instance(frame);
  form->SetClientWidth(frame->Width());
  form->SetClientHeight(frame->Height());
  frame->SetParent(form.get());
  frame->SetAlign(alClient);
  (new TResizeForm(form.get()))->Reset();
  return form.release();
}

void TDesignedSection::PrepareFormForSheet() {
  TSection::PrepareFormForSheet();
  TCustomForm* form = Form();
  TFrame* frame = Frame();
  if (form == nullptr) return;
  Contract(!scrollBox_->Assigned() && frame != nullptr, "Фрейм раздела уже во вкладке.");
  auto* box = new TScrollBox(form);
  box->SetParent(form);
  box->SetAlign(alClient);
  scrollBox_->set_Instance(box);
  frame->SetAlign(alNone);
  frame->SetParent(box);
}

void TDesignedSection::RestoreFormFromSheet() {
  TCustomForm* form = Form();
  TFrame* frame = Frame();
  if (form != nullptr) {
    Contract(scrollBox_->Assigned() && frame != nullptr, "Фрейм раздела не во вкладке.");
    frame->SetParent(form);
    frame->SetAlign(alClient);
    TObject* box = scrollBox_->InstanceAs<TObject>();
    scrollBox_->set_Instance(nullptr);
    FreeObject(box);
  }
  TSection::RestoreFormFromSheet();
}

TModalResult TDesignedSection::DoShowModalForm() {
  CheckAssignForm();
  TSectionList* list = SectionList();
  Contract(
      list != nullptr && list->DataSource() != nullptr && list->DataSource()->DataSet() != nullptr,
      "У списка разделов нет набора данных.");
  TDataSource* cardSource = list->DataSource();
  TDataSetRecordController* controller = GetRecordController(cardSource->DataSet());
  // The card's pending edits reach the database before the frame's
  // datasets look at them.
  ForEachOwned(Form(), [&](TComponent* c) {
    auto* source = As<TDataSource>(c);
    if (source == nullptr || source->DataSet() == nullptr) return true;
    const std::vector<TDataSource*>& masters =
        GetMasterDetailHandler(source->DataSet())->MasterSources();
    if (std::find(masters.begin(), masters.end(), cardSource) == masters.end()) return true;
    PrepostMasters(source->DataSet());
    return controller->PrepostState() != prepost_Preposted;
  });
  return Form()->ShowModal();
}

bool TDesignedSection::DataExists(bool Full) {
  CheckAssignForm();
  TCustomForm* form = Form();
  if (form == nullptr) return false;
  bool found = false;
  ForEachOwned(form, [&](TComponent* c) {
    auto* source = As<TDataSource>(c);
    if (source != nullptr && source->DataSet() != nullptr) {
      if (Full)
        RequeryDataSet(source->DataSet());
      else if (!source->DataSet()->Active())
        source->DataSet()->Open();
    }
    return true;
  });
  ForEachOwned(form, [&](TComponent* c) {
    if (auto* edit = As<TDBEditFrame>(c)) {
      if (edit->Field() != nullptr && !edit->Field()->IsNull()) found = true;
    } else if (auto* browser = As<TTableBrowser>(c)) {
      TDataSet* ds = browser->GetDataSet();
      if (ds != nullptr && ds->Active() && !(ds->Bof() && ds->Eof())) found = true;
    }
    return !found;
  });
  return found;
}

KALO_PUBLISHED(TDesignedSection) {
  p.Property<const std::string&>("Id", &TDesignedSection::Id, &TDesignedSection::SetId);
}
KALO_WIDGET_CLASS(TDesignedSection);
