#include "app/workspace/tool_bar_counts.h"

#include "app/common/send_state_limits.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/database_base.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/schema/schema_def.h"
#include "engine/ks.h"
#include "guestdomain/common/file_utils.h"
#include "platform/classes/dataset.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/object.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

using namespace sendlimits;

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
      {"Label_Export_ShowData_Registry", "ИГ (%d)", "REGISTRY", NotSentRegistry(), "", &ig},
      {"Label_Export_ShowData_Unreg", "Убытия (%d)", "REGISTRY", NotSentUnreg(), "", &ig},
      {"Label_Export_ShowData_RegRF", "Гр. РФ (%d)", "REG_RF", NotSentRegRF(), "", &rf},
      {"Label_AnswerError_Registry", "ИГ (%d)", "REGISTRY",
       notBlocked + EmptyText("КодРегТер") + EmptyText("КодУбытТер") +
           Or(HasLink(ig, LinkOfType(ig, kExportRegistry) + LinkAnswered(ig) +
                              Not(LinkAnsweredWith(ig, 1))) +
              HasLink(ig, LinkOfType(ig, kExportEditRegistry) + Not(notProcessed) +
                              Not(LinkAnsweredWith(ig, 1)))),
       "", &ig},
      {"Label_AnswerError_Unreg", "Убытия (%d)", "REGISTRY",
       notBlocked + EmptyText("КодУбытТер") +
           HasLink(ig, LinkOfType(ig, kExportUnreg) + LinkAnswered(ig)),
       "", &ig},
      {"Label_AnswerError_RegRF", "Гр. РФ (%d)", "REG_RF",
       notBlocked + EmptyText("КодРегТер") +
           HasLink(rf, GetSelectStr("ПослВыгр", slEqual, true) + LinkOfType(rf, kExportRegRF) +
                           LinkAnsweredWith(rf, 2)),
       "", &rf},
      {"Label_NoAnswer_Registry", "ИГ (%d)", "REGISTRY", UnansweredRegistry(), "", &ig},
      {"Label_NoAnswer_Unreg", "Убытия (%d)", "REGISTRY", UnansweredUnreg(), "", &ig},
      {"Label_NoAnswer_RegRF", "Гр. РФ (%d)", "REG_RF", UnansweredRegRF(), "", &rf},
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
    return Format(Count.Format.c_str(), CountFiles(ExchangeRoot() + Count.Folder, ".txt").c_str());
  }
  return Format(Count.Format.c_str(), CountRecords(Connection, Count.Table, Count.Limits));
}

std::vector<std::string> CountedTables(const TToolBarCount& Count) {
  if (Count.Table.empty()) return {};
  if (Count.Sends == nullptr) return {Count.Table};
  return {Count.Table, Count.Sends->Links, "PROTOCOL", Count.Sends->Answers};
}

bool TableStamp(TCustomConnection* Connection, const std::string& Table, TTableStamp& Stamp) {
  auto* connection = dynamic_cast<TMeridDB_Connection*>(Connection);
  tASubd* database = connection != nullptr ? connection->DBMS() : nullptr;
  if (database == nullptr || database->Schema()->FindSubSchemaAddr(Table) == nullptr) return false;
  // The table's own handler: the database keeps it open while it lives.
  tAHandler* handler = database->SubSchemaOpen(Table);
  if (handler == nullptr || handler->GetHandle() == nullptr) return false;
  // Inside a transaction a count sees writes that a rollback takes away.
  if (ksIsTransactionalTable(handler->GetHandle()) != 0) return false;
  STATT state;
  if (const int16_t status = ksTableState(handler->GetHandle(), state); status != 0)
    throw EKSException(status, Table);
  Stamp = {state.PermCount, state.AddCount, state.ModCount, state.DelCount, state.SurrogateCounter};
  return true;
}

void TToolBarCountCache::UseConnection(TCustomConnection* Connection) {
  if (Connection == connection_) return;
  Clear();
  connection_ = Connection;
}

void TToolBarCountCache::Clear() {
  entries_.clear();
  shown_.clear();
  waiting_.clear();
}

std::vector<TTableStamp> TToolBarCountCache::Stamps(TCustomConnection* Connection,
                                                    const TToolBarCount& Count) {
  std::vector<TTableStamp> stamps;
  for (const std::string& table : CountedTables(Count)) {
    TTableStamp stamp{};
    if (!TableStamp(Connection, table, stamp)) return {};
    stamps.push_back(stamp);
  }
  return stamps;
}

const std::string* TToolBarCountCache::Kept(const TToolBarCount& Count,
                                            const std::vector<TTableStamp>& Stamps) {
  auto found = entries_.find(Count.Label);
  if (found == entries_.end()) return nullptr;
  if (!Stamps.empty() && found->second.Limits == Count.Limits && found->second.Stamps == Stamps)
    return &found->second.Text;
  entries_.erase(found);
  return nullptr;
}

std::string TToolBarCountCache::CountNow(TCustomConnection* Connection, const TToolBarCount& Count,
                                         std::vector<TTableStamp> Stamps) {
  ++counted_;
  std::string text = CountText(Connection, Count);
  if (!Stamps.empty()) entries_[Count.Label] = {Count.Limits, std::move(Stamps), text};
  shown_[Count.Label] = text;
  return text;
}

std::string TToolBarCountCache::Text(TCustomConnection* Connection, const TToolBarCount& Count) {
  if (Count.Table.empty()) return CountText(Connection, Count);
  UseConnection(Connection);
  // The stamps are read before the count: a write that lands in between
  // shows as a change at the next refresh.
  std::vector<TTableStamp> stamps = Stamps(Connection, Count);
  if (const std::string* kept = Kept(Count, stamps)) return *kept;
  return CountNow(Connection, Count, std::move(stamps));
}

std::string TToolBarCountCache::Plan(TCustomConnection* Connection, const TToolBarCount& Count) {
  if (Count.Table.empty()) return CountText(Connection, Count);
  UseConnection(Connection);
  std::erase_if(waiting_, [&](const TToolBarCount& c) { return c.Label == Count.Label; });
  std::vector<TTableStamp> stamps = Stamps(Connection, Count);
  if (const std::string* kept = Kept(Count, stamps)) return *kept;
  // What a count costs grows with the records of its tables; a table that
  // cannot be stamped is counted now, as it has always been.
  int64_t records = 0;
  for (const TTableStamp& s : stamps) records += int64_t{s[0]} + s[1] - s[3];
  if (stamps.empty() || records <= deferredFrom_)
    return CountNow(Connection, Count, std::move(stamps));
  waiting_.push_back(Count);
  if (auto shown = shown_.find(Count.Label); shown != shown_.end()) return shown->second;
  // "Все (%d)" without its number: "Все".
  return Count.Format.substr(0, Count.Format.find(" ("));
}

std::pair<std::string, std::string> TToolBarCountCache::CountNext(TCustomConnection* Connection) {
  const TToolBarCount count = waiting_.front();
  waiting_.pop_front();
  return {count.Label, Text(Connection, count)};
}
