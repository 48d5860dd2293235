// The registration card's file section and scan sections, attached by the
// card through its slots where its layout holds them: a layout without
// such a section leaves that piece out.
#include "app/cards/kalo_registry.h"
#include "app/sections/registry_file_section.h"
#include "app/sections/scan_section.h"
#include "app/sections/scan_section_refreshers.h"
#include "app/workspace/workspace_slots.h"
#include "descriptions/components/component_utils.h"
#include "uiframework/datasets/table_data_source.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/forms/sections/request_sections.h"

namespace {

// One scan section: its browser section, the card's field that must be
// filled first, and the container of its label and action.
struct TScanSectionRow {
  const char* Section;
  const char* RequiredField;
  const char* Container;
};
constexpr TScanSectionRow kScanSections[] = {
    {"ScanSection_DUL", "ДокумИГ", "ControlLoader_IdentityCardScans"},
    {"ScanSection_DPP", "КодВидДок", "ControlLoader_ConfirmingDocumentScans"},
    {"ScanSection_MC", "МК_Номер", "ControlLoader_MigrationCardScans"},
};

tCommonViewEditForm* CardOf(TComEvent& Event) {
  return As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
}

void AttachFileSection(TComEvent& Event) {
  tCommonViewEditForm* card = CardOf(Event);
  if (card == nullptr) return;
  if (auto* section = As<TSection>(TryFindComponentByName(card, kRegFileSectionName, true)))
    new TFHPrepareRegistryFileSectionDataSet(card, section);
}

void AttachScanSections(TComEvent& Event) {
  tCommonViewEditForm* card = CardOf(Event);
  if (card == nullptr || TryFindComponentByName(card, kRegFileSectionName, true) == nullptr) return;
  for (const TScanSectionRow& row : kScanSections) {
    if (As<TSection_RequestLimited>(TryFindComponentByName(card, row.Section, true)) == nullptr ||
        TryFindComponentByName(card, row.Container, true) == nullptr)
      continue;
    auto* section = new TFHScanSection(card, row.RequiredField, row.Container, row.Section);
    const std::string name = row.Section;
    if (name == "ScanSection_DUL") {
      // The identity document's scans follow the card's document.
      auto* source =
          As<TTableDataSource>(TryFindComponentByName(card, "TableDataSource_DOC_IG", true));
      if (source != nullptr && source->DataSet() != nullptr)
        new TScanSectionRefresher_MasterDetail(section, source->DataSet());
    } else if (name == "ScanSection_DPP") {
      new TScanSectionRefresher_FieldChange(section, card->MainDataSet(), row.RequiredField);
    }
  }
}

const bool kRegistered = (RegisterEventSlot(kRegistryFileSectionSlot, &AttachFileSection),
                          RegisterEventSlot(kRegistryScanSectionSlot, &AttachScanSections), true);

}  // namespace
