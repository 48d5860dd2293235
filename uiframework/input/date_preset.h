// Today as the preset of a new record's required date fields: every date
// field that the user may input and must fill starts with the current date,
// which the user may still change. A handler may answer that a field needs
// no such preset.
#pragma once

#include <string>
#include <string_view>

class TDataSet;

// Does the field need today's date (on the dataset; data:
// TEvent_FieldPresets_NeedPresetDefaultDate; default: the same on the
// application, kEvAppNeedPresetDefaultDate, which has none).
inline constexpr std::string_view kEvNeedPresetDefaultDate = "4ZFWLG5YL";
inline constexpr std::string_view kEvAppNeedPresetDefaultDate = "APS4KAZJG";
struct TEvent_FieldPresets_NeedPresetDefaultDate {
  TDataSet* DataSet = nullptr;
  std::string FieldName;
  bool Need = true;
};

// Installs (or removes) the application handler of the record controller's
// preset collection (kEvCollectAppPresets) that adds, for every field that
// is no joined field, has a field spec that allows input, is of type
// indDate and is declared not-null, and for which kEvNeedPresetDefaultDate
// still says Need, a forced non-fixed preset of now. It leaves the event
// unhandled, so the other presets are collected too.
void InstallDateFieldsPreset(bool Install);
