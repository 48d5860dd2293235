#include "uiframework/forms/cards/tech_data_frame.h"

#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/controls/captioned_control.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/input/edit_frame.h"

namespace {

const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame", "TCaptionedPanel", "TDBEditFrame"};
  return classes;
}

struct TBlock {
  const char* Panel;
  const char* Frames[3];
  const char* Fields[3];
  uint8_t Bit;
};
// In the order of the data source indexes.
const TBlock kBlocks[3] = {
    {"Panel_Input",
     {"Date_Input", "Time_Input", "Name_Input"},
     {"ДатаПост.", "ВремяПост.", "КтоВвел"},
     kTechInputBlock},
    {"Panel_Receive",
     {"Date_Receive", "Time_Receive", nullptr},
     {"ДатаПриема", "ВремяПрием", nullptr},
     kTechReceiveBlock},
    {"Panel_Modify",
     {"Date_Modify", "Time_Modify", "Name_Modify"},
     {"ДатаИзмен.", "ВремяИзмен", "Ответств."},
     kTechModifyBlock},
};
// From the top.
constexpr int kStackOrder[3] = {kTechInput, kTechModify, kTechReceive};

// The people's names are shown, never typed as a key.
void HideValueEdit(TDBEditFrame* Frame) {
  if (auto* choice = As<TDBObjectChoiceController>(Frame->Controller())) {
    choice->SetHasValueEdit(false);
  }
}

}  // namespace

void TTechDataDataLink::ActiveChanged() {
  TDataLink::ActiveChanged();
  if (onActiveChanged_) onActiveChanged_(nullptr);
}

TTechDataFrame::TTechDataFrame(TComponent* AOwner) : TFrame(AOwner) {
  LoadAllowedComponentFromResource(this, FormsModule(), kTechDataFrameLayout, FrameClasses());
  for (int b = 0; b < 3; ++b) {
    panels_[b] = FindComponentOfClass<TCaptionedPanel>(this, kBlocks[b].Panel);
    for (int f = 0; f < 3; ++f) {
      if (kBlocks[b].Frames[f] != nullptr)
        frames_[b][f] = FindComponentOfClass<TDBEditFrame>(this, kBlocks[b].Frames[f]);
    }
  }
  fieldNameMap_ = new TStringList;
  for (TTechDataDataLink*& link : links_) {
    link = new TTechDataDataLink(TNotifyEvent::Bind<&TTechDataFrame::LinkActiveChanged>(this));
  }
}

TTechDataFrame::~TTechDataFrame() {
  for (TTechDataDataLink* link : links_) FreeObject(link);
  FreeObject(fieldNameMap_);
}

TDataSource* TTechDataFrame::GetDataSource(int Index) const {
  if (Index < 0 || Index > 2) return nullptr;
  return links_[Index]->DataSource();
}

void TTechDataFrame::SetDataSource(int Index, TDataSource* Value) {
  if (Index < 0 || Index > 2) return;
  for (TDBEditFrame* frame : frames_[Index]) {
    if (frame != nullptr) frame->SetDataSource(Value);
  }
  if (frames_[Index][2] != nullptr) HideValueEdit(frames_[Index][2]);
  links_[Index]->SetDataSource(Value);
  UpdateVisible();
}

// Frames are renamed from the names they have; a standard name without a
// value in the map keeps its frame as it is.
void TTechDataFrame::SetFieldNameMap(const std::string& Text) {
  fieldNameMap_->SetText(Text);
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* frame = As<TDBEditFrame>(Components(i));
    if (frame != nullptr) frame->SetFieldName(MappedName(frame->FieldName()));
  }
  UpdateVisible();
}

std::string TTechDataFrame::MappedName(const std::string& Standard) const {
  if (fieldNameMap_->IndexOfName(Standard) < 0) return Standard;
  const std::string own = fieldNameMap_->Values(Standard);
  return own.empty() ? Standard : own;
}

bool TTechDataFrame::TableHasField(TDataSet* DataSet, const std::string& FieldName) const {
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> field;
  return DataSet != nullptr && TryGetDataSetTableSpec(DataSet, table) &&
         table->TryGetFieldSpecByName(FieldName, field);
}

uint8_t TTechDataFrame::GetTechDataBlockSet() {
  uint8_t set = 0;
  for (int b = 0; b < 3; ++b) {
    TDataSet* dataSet = links_[b]->DataSet();
    for (const char* field : kBlocks[b].Fields) {
      if (field != nullptr && TableHasField(dataSet, MappedName(field))) {
        set |= kBlocks[b].Bit;
        break;
      }
    }
  }
  return set;
}

void TTechDataFrame::UpdateEditFrames(TComponent* Component) {
  for (int i = 0; i < Component->ComponentCount(); ++i) {
    auto* frame = As<TDBEditFrame>(Component->Components(i));
    if (frame == nullptr || frame->get_DataSet() == nullptr) continue;
    frame->SetVisible(TableHasField(frame->get_DataSet(), frame->FieldName()));
  }
}

void TTechDataFrame::UpdateVisible() {
  const uint8_t set = GetTechDataBlockSet();
  UpdateEditFrames(this);
  int32_t top = 0;
  for (int b : kStackOrder) {
    TCaptionedPanel* panel = panels_[b];
    const bool shown = (set & kBlocks[b].Bit) != 0;
    panel->SetVisible(shown);
    if (!shown) continue;
    panel->SetTop(top);
    top += panel->Height();
  }
  SetHeight(top);
}

void TTechDataFrame::LinkActiveChanged(TObject*) { UpdateVisible(); }

TTechDataFrame* FindTechDataFrame(TWinControl* Control) {
  for (int i = 0; i < Control->ControlCount(); ++i) {
    auto* child = As<TWinControl>(Control->Controls(i));
    if (child == nullptr) continue;
    if (auto* frame = As<TTechDataFrame>(child)) return frame;
    if (TTechDataFrame* inner = FindTechDataFrame(child)) return inner;
  }
  return nullptr;
}
