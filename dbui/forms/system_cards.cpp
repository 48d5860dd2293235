#include "dbui/forms/system_cards.h"

#include "core/bus/bus.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/auto_sections.h"
#include "uiframework/forms/sections/section_list.h"

namespace {

constexpr TSystemCardSection kExportSections[] = {
    {"Содержимое формы", "RPT_MAIN", "КодСодерж.", "КодСодерж.", true},
};
constexpr TSystemCardSection kReportSections[] = {
    {"Экспорт", "EXP_PRN", "КодСодерж.", "КодСодерж.", false},
    {"Объекты", "RPT_OBJ", "КодСодерж.", "КодСодерж.", false},
};

constexpr TSystemCardFrame kFrames[] = {
    {"EXP_PRN", "{572DC983-ACAC-4D44-B305-9C9E1C1D6D66}", kExportSections},
    {"RPT_MAIN", "{8F838392-63D4-4A42-B1F9-B80EC33CC381}", kReportSections},
    {"RIGHTS", "{25E3D3F5-5DF9-4421-9D0D-17EB4E221D6A}", {}},
};

void AddSections(TComponent* Card, std::span<const TSystemCardSection> Sections) {
  if (Sections.empty()) return;
  auto* list = As<TSectionList>(TryFindComponentByName(Card, "SectionList", true));
  if (list == nullptr || list->DataSource() == nullptr) return;
  list->LockReset();
  struct Unlock {
    TSectionList* list;
    ~Unlock() { list->UnLockReset(); }
  } unlock{list};
  for (const TSystemCardSection& s : Sections) {
    TTablePathRec path;
    path.DetailTableName = s.Table;
    path.DetailFieldName = s.DetailField;
    path.MasterFieldName = s.MasterField;
    path.Caption = s.Caption;
    AddRequestSection(list, path, s.LinkedRecord, false);
  }
}

void MakeCard(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(Event.Data);
  auto* table = As<TMeridDB_Table>(data->NewDataSet);
  if (table == nullptr) return;
  for (const TSystemCardFrame& frame : kFrames) {
    if (!SameText(table->GetTableName(), frame.TableName)) continue;
    data->Form = CreateFormByCommand(data->DataSet, data->NewDataSet, std::string(frame.FrameId),
                                     data->Command);
    if (data->Form != nullptr) AddSections(data->Form, frame.Sections);
    Event.Handled = data->Form != nullptr;
    return;
  }
}

}  // namespace

std::span<const TSystemCardFrame> SystemCardFrames() { return kFrames; }

void InstallSystemCards(bool Install) {
  SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&MakeCard), Install);
}
