#include "app/workspace/tool_bar_counts.h"

#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "platform/classes/dataset.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/object.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

// The two registration tables and how their sends are reached.
struct TRegistrationLinks {
  const char* Table;
  const char* Key;     // the registration's key, also in the link table
  const char* Links;   // the link rows of its sends (one per send)
  const char* Record;  // the link row's key, also in the answer table
  const char* Answers;
};
constexpr TRegistrationLinks kRegistry{"REGISTRY", "КодРегистр", "REG_PROT", "КодЗаписи",
                                       "TER_ANSW"};
constexpr TRegistrationLinks kRegRF{"REG_RF", "КодРегРФ", "REGPR_RF", "КодЗаписРФ", "ANSW_RF"};

std::string And(const std::string& Limits) { return GetListSelects(opAnd, false, Limits); }
std::string Not(const std::string& Limits) { return GetListSelects(opAnd, true, Limits); }
std::string Or(const std::string& Limits) { return GetListSelects(opOr, false, Limits); }

std::string NotBlocked() { return GetSelectStr("КодБлок", slEqual, 0); }
std::string EmptyDate(const char* Field) { return GetSelectStrByDate(Field, slEqual, SDate(0)); }
std::string EmptyText(const char* Field) { return GetSelectStr(Field, slEqual, ""); }

// The link row's send is of export Type (the link row's own limit).
std::string LinkOfType(const TRegistrationLinks& R, int32_t Type) {
  return GetSelectStr(
      "ТипВыгруз", slEqual, Type,
      GetTransferInfo({R.Links, "КодПроток", "КодПроток", "PROTOCOL"}));
}
// The link row has an answer (with Loaded: one whose "КодЗагруз" is that).
std::string LinkAnswered(const TRegistrationLinks& R) {
  return GetSelectStr(R.Record, slNotEqual, 0,
                      GetTransferInfo({R.Links, R.Record, R.Record, R.Answers}));
}
std::string LinkAnsweredWith(const TRegistrationLinks& R, int32_t Loaded) {
  return GetSelectStr("КодЗагруз", slEqual, Loaded,
                      GetTransferInfo({R.Links, R.Record, R.Record, R.Answers}));
}
// A link row of the registration satisfies all of LinkLimits.
std::string HasLink(const TRegistrationLinks& R, const std::string& LinkLimits) {
  return GetListSelects(opAnd, false, LinkLimits,
                        GetTransferInfo({R.Table, R.Key, R.Key, R.Links}));
}
// A PROTOCOL send of export Type is reached from the registration.
std::string Sent(const TRegistrationLinks& R, int32_t Type) {
  return HasLink(R, LinkOfType(R, Type));
}

}  // namespace

std::vector<TToolBarCount> KaloToolBarCounts(SDate Day) {
  const TRegistrationLinks& ig = kRegistry;
  const TRegistrationLinks& rf = kRegRF;
  const std::string notBlocked = NotBlocked();
  const std::string notProcessed = EmptyDate("ДатаОбраб");
  return {
      {"Label_RegRF_ShowAll", "Все (%d)", "REG_RF", "", ""},
      {"Label_Registry_ShowAll", "Все (%d)", "REGISTRY", "", ""},
      {"Label_Unreg_ShowAll", "Все (%d)", "REGISTRY", notBlocked + EmptyDate("ДатаУбытия"), ""},
      {"Label_ImportPredReg_ShowFiles", "Доступно (%s)", "", "", "IMPORT"},
      {"Label_PredReg_ShowRF", "Гр. РФ (%d)", "PREDREG",
       GetSelectStr("КодГос-ва", slEqual, kRussianState), ""},
      {"Label_PredReg_ShowIG", "ИГ (%d)", "PREDREG",
       GetSelectStr("КодГос-ва", slNotEqual, kRussianState), ""},
      {"Label_RegRF_ShowToday", "Сегодня (%d)", "REG_RF",
       GetSelectStrByDate("ДатаРегист", slEqual, Day), ""},
      {"Label_Registry_ShowToday", "Сегодня (%d)", "REGISTRY",
       GetSelectStrByDate("ДатаРегист", slEqual, Day), ""},
      {"Label_Unreg_ShowToday", "Сегодня (%d)", "REGISTRY",
       GetSelectStrByDate("ДатаУбытПл", slEqual, Day) + EmptyDate("ДатаУбытия") + notBlocked, ""},
      {"Label_ImportAnswers_ShowFiles", "Доступно (%s)", "", "", "MAIL"},
      {"Label_Export_ShowData_Registry", "ИГ (%d)", "REGISTRY",
       notBlocked + EmptyText("КодУбытТер") +
           Or(And(Not(Sent(ig, kExportEditRegistry)) + Not(EmptyText("ПричинаИзм"))) +
              Not(Sent(ig, kExportRegistry))),
       ""},
      {"Label_Export_ShowData_Unreg", "Убытия (%d)", "REGISTRY",
       notBlocked + Not(EmptyDate("ДатаУбытия")) + EmptyText("КодУбытТер") +
           Not(Sent(ig, kExportUnreg)),
       ""},
      {"Label_Export_ShowData_RegRF", "Гр. РФ (%d)", "REG_RF",
       notBlocked + EmptyText("КодРегТер") + Not(Sent(rf, kExportRegRF)), ""},
      {"Label_AnswerError_Registry", "ИГ (%d)", "REGISTRY",
       notBlocked + EmptyText("КодРегТер") + EmptyText("КодУбытТер") +
           Or(HasLink(ig, LinkOfType(ig, kExportRegistry) + LinkAnswered(ig) +
                              Not(LinkAnsweredWith(ig, 1))) +
              HasLink(ig, LinkOfType(ig, kExportEditRegistry) + Not(notProcessed) +
                              Not(LinkAnsweredWith(ig, 1)))),
       ""},
      {"Label_AnswerError_Unreg", "Убытия (%d)", "REGISTRY",
       notBlocked + EmptyText("КодУбытТер") +
           HasLink(ig, LinkOfType(ig, kExportUnreg) + LinkAnswered(ig)),
       ""},
      {"Label_AnswerError_RegRF", "Гр. РФ (%d)", "REG_RF",
       notBlocked + EmptyText("КодРегТер") +
           HasLink(rf, GetSelectStr("ПослВыгр", slEqual, true) + LinkOfType(rf, kExportRegRF) +
                           LinkAnsweredWith(rf, 2)),
       ""},
      {"Label_NoAnswer_Registry", "ИГ (%d)", "REGISTRY",
       notBlocked + EmptyText("КодРегТер") +
           HasLink(ig, Or(LinkOfType(ig, kExportRegistry) + LinkOfType(ig, kExportEditRegistry)) +
                           notProcessed),
       ""},
      {"Label_NoAnswer_Unreg", "Убытия (%d)", "REGISTRY",
       notBlocked + EmptyText("КодУбытТер") +
           HasLink(ig, LinkOfType(ig, kExportUnreg) + notProcessed + Not(LinkAnswered(ig))),
       ""},
      {"Label_NoAnswer_RegRF", "Гр. РФ (%d)", "REG_RF",
       notBlocked + EmptyText("КодРегТер") +
           HasLink(rf, LinkOfType(rf, kExportRegRF) + notProcessed + Not(LinkAnswered(rf))),
       ""},
  };
}

int32_t CountRecords(TCustomConnection* Connection, const std::string& Table,
                     const std::string& Limits) {
  Owned<TDataSet> records(Limits.empty() ? OpenTable(Connection, Table)
                                         : SelectByReqStr(Connection, Table, Limits));
  return records->RecordCount();
}

std::string CountFiles(const std::string& Folder, const std::string& SkippedExt) {
  std::vector<os::DirEntry> entries;
  os::CurrentFileSystem()->ListDir(Folder, &entries);  // a missing folder lists nothing
  int count = 0;
  for (const os::DirEntry& entry : entries) {
    if (entry.type != os::FileType::kFile) continue;
    const size_t dot = entry.name.rfind('.');
    if (dot != std::string::npos && AnsiSameText(entry.name.substr(dot), SkippedExt)) continue;
    if (++count > kMaxCountedFiles) return Format(">%d", kMaxCountedFiles);
  }
  return Format("%d", count);
}

std::string CountText(TCustomConnection* Connection, const TToolBarCount& Count) {
  if (Count.Table.empty()) {
    return Format(Count.Format.c_str(),
                  CountFiles(AddBackSlash(StartDirectory) + Count.Folder, ".txt").c_str());
  }
  return Format(Count.Format.c_str(), CountRecords(Connection, Count.Table, Count.Limits));
}
