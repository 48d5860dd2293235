#include "app/workspace/tool_bar_counts.h"

#include <algorithm>
#include <climits>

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

std::vector<TToolBarCount> KaloToolBarCounts(SDate Day, const TCountSlice* Slice) {
  const TRegistrationLinks& ig = kRegistry;
  const TRegistrationLinks& rf = kRegRF;
  const TKeySlice igSlice{ig.Key, Slice != nullptr ? Slice->Lo : 0,
                          Slice != nullptr ? Slice->Hi : 0};
  const TKeySlice rfSlice{rf.Key, igSlice.Lo, igSlice.Hi};
  const TKeySlice* is = Slice != nullptr ? &igSlice : nullptr;
  const TKeySlice* rs = Slice != nullptr ? &rfSlice : nullptr;
  // Each count of a registration table starts from its slice.
  const std::string inIG = InSlice(is);
  const std::string inRF = InSlice(rs);
  const std::string notBlocked = NotBlocked();
  const std::string notProcessed = EmptyDate("ДатаОбраб");
  std::vector<TToolBarCount> counts{
      {"Label_RegRF_ShowAll", "Все (%d)", "REG_RF", inRF, "", nullptr, rf.Key},
      {"Label_Registry_ShowAll", "Все (%d)", "REGISTRY", inIG, "", nullptr, ig.Key},
      {"Label_Unreg_ShowAll", "Все (%d)", "REGISTRY", inIG + notBlocked + EmptyDate("ДатаУбытия"),
       "", nullptr, ig.Key},
      {"Label_ImportPredReg_ShowFiles", "Доступно (%s)", "", "", "IMPORT"},
      {"Label_PredReg_ShowRF", "Гр. РФ (%d)", "PREDREG",
       GetSelectStr("КодГос-ва", slEqual, kRussianState), ""},
      {"Label_PredReg_ShowIG", "ИГ (%d)", "PREDREG",
       GetSelectStr("КодГос-ва", slNotEqual, kRussianState), ""},
      {"Label_RegRF_ShowToday", "Сегодня (%d)", "REG_RF",
       inRF + GetSelectStrByDate("ДатаРегист", slEqual, Day), "", nullptr, rf.Key},
      {"Label_Registry_ShowToday", "Сегодня (%d)", "REGISTRY",
       inIG + GetSelectStrByDate("ДатаРегист", slEqual, Day), "", nullptr, ig.Key},
      {"Label_Unreg_ShowToday", "Сегодня (%d)", "REGISTRY",
       inIG + GetSelectStrByDate("ДатаУбытПл", slEqual, Day) + EmptyDate("ДатаУбытия") + notBlocked,
       "", nullptr, ig.Key},
      {"Label_ImportAnswers_ShowFiles", "Доступно (%s)", "", "", "MAIL"},
      {"Label_Export_ShowData_Registry", "ИГ (%d)", "REGISTRY", inIG + NotSentRegistry(is), "", &ig,
       ig.Key},
      {"Label_Export_ShowData_Unreg", "Убытия (%d)", "REGISTRY", inIG + NotSentUnreg(is), "", &ig,
       ig.Key},
      {"Label_Export_ShowData_RegRF", "Гр. РФ (%d)", "REG_RF", inRF + NotSentRegRF(rs), "", &rf,
       rf.Key},
      {"Label_AnswerError_Registry", "ИГ (%d)", "REGISTRY",
       inIG + notBlocked + EmptyText("КодРегТер") + EmptyText("КодУбытТер") +
           Or(HasLink(ig,
                      LinkOfType(ig, kExportRegistry, is) + LinkAnswered(ig, is) +
                          Not(LinkAnsweredWith(ig, 1, is), is),
                      is) +
              HasLink(ig,
                      LinkOfType(ig, kExportEditRegistry, is) + Not(notProcessed, is) +
                          Not(LinkAnsweredWith(ig, 1, is), is),
                      is)),
       "", &ig, ig.Key},
      {"Label_AnswerError_Unreg", "Убытия (%d)", "REGISTRY",
       inIG + notBlocked + EmptyText("КодУбытТер") +
           HasLink(ig, LinkOfType(ig, kExportUnreg, is) + LinkAnswered(ig, is), is),
       "", &ig, ig.Key},
      {"Label_AnswerError_RegRF", "Гр. РФ (%d)", "REG_RF",
       inRF + notBlocked + EmptyText("КодРегТер") +
           HasLink(rf,
                   GetSelectStr("ПослВыгр", slEqual, true) + LinkOfType(rf, kExportRegRF, rs) +
                       LinkAnsweredWith(rf, 2, rs),
                   rs),
       "", &rf, rf.Key},
      {"Label_NoAnswer_Registry", "ИГ (%d)", "REGISTRY", inIG + UnansweredRegistry(is), "", &ig,
       ig.Key},
      {"Label_NoAnswer_Unreg", "Убытия (%d)", "REGISTRY", inIG + UnansweredUnreg(is), "", &ig,
       ig.Key},
      {"Label_NoAnswer_RegRF", "Гр. РФ (%d)", "REG_RF", inRF + UnansweredRegRF(rs), "", &rf,
       rf.Key},
  };
  for (TToolBarCount& count : counts) {
    if (count.Key == nullptr) continue;
    count.SliceLimits = [Day, label = count.Label](const TCountSlice& Part) {
      for (const TToolBarCount& sliced : KaloToolBarCounts(Day, &Part))
        if (sliced.Label == label) return sliced.Limits;
      return std::string();
    };
  }
  return counts;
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
  if (handler == nullptr) return false;
  int16_t status = 0;
  if (ReadTableStamp(handler->GetHandle(), Stamp, status)) return true;
  if (status != 0) throw EKSException(status, Table);
  return false;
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

void TToolBarCountCache::Keep(const TToolBarCount& Count, std::vector<TTableStamp> Stamps,
                              const std::string& Text) {
  ++counted_;
  if (!Stamps.empty()) entries_[Count.Label] = {Count.Limits, std::move(Stamps), Text};
  shown_[Count.Label] = Text;
}

std::string TToolBarCountCache::CountNow(TCustomConnection* Connection, const TToolBarCount& Count,
                                         std::vector<TTableStamp> Stamps) {
  std::string text = CountText(Connection, Count);
  Keep(Count, std::move(Stamps), text);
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
  std::vector<TTableStamp> stamps = Stamps(Connection, Count);
  auto job = std::find_if(waiting_.begin(), waiting_.end(),
                          [&](const TJob& j) { return j.Count.Label == Count.Label; });
  const std::string* kept = Kept(Count, stamps);
  if (job != waiting_.end() && (kept != nullptr || job->Count.Limits != Count.Limits)) {
    waiting_.erase(job);
    job = waiting_.end();
  }
  if (kept != nullptr) return *kept;
  // What a count costs grows with the records of its tables; a table that
  // cannot be stamped is counted now, as it has always been.
  int64_t records = 0;
  for (const TTableStamp& s : stamps) records += int64_t{s[0]} + s[1] - s[3];
  if (stamps.empty() || records <= deferredFrom_)
    return CountNow(Connection, Count, std::move(stamps));
  if (job == waiting_.end()) waiting_.push_back({Count});
  if (auto shown = shown_.find(Count.Label); shown != shown_.end()) return shown->second;
  // "Все (%d)" without its number: "Все".
  return Count.Format.substr(0, Count.Format.find(" ("));
}

namespace {

// The smallest and the largest key of Table (false when it has no records).
bool KeyBounds(TCustomConnection* Connection, const std::string& Table, const char* Key,
               int64_t& Lo, int64_t& Hi) {
  Owned<TDataSet> low(SelectByReqStr(Connection, Table, GetMinMaxInListSelectStr(Key, slMin, "")));
  Owned<TDataSet> high(SelectByReqStr(Connection, Table, GetMinMaxInListSelectStr(Key, slMax, "")));
  low->First();
  high->First();
  if (low->Eof() || high->Eof()) return false;
  Lo = low->FieldByName(Key)->AsInteger();
  Hi = high->FieldByName(Key)->AsInteger();
  return true;
}

}  // namespace

void TToolBarCountCache::Start(TCustomConnection* Connection, TJob& Job,
                               std::vector<TTableStamp> Stamps) {
  Job.Started = true;
  Job.First = true;
  Job.Stamps = std::move(Stamps);
  Job.Sum = 0;
  if (!KeyBounds(Connection, Job.Count.Table, Job.Count.Key, Job.Next, Job.Last))
    Job.Next = Job.Last = 0;
  // As many slices as SliceRecords records make, over the keys' span: the
  // turns stay as many however sparse the keys are.
  const TTableStamp& own = Job.Stamps.front();
  const int64_t records = std::max<int64_t>(1, int64_t{own[0]} + own[1] - own[3]);
  const int64_t slices = (records + sliceRecords_ - 1) / sliceRecords_;
  Job.Width = std::max<int64_t>(1, (Job.Last - Job.Next + slices) / slices);
}

std::optional<std::pair<std::string, std::string>> TToolBarCountCache::CountNext(
    TCustomConnection* Connection) {
  if (waiting_.empty()) return std::nullopt;
  TJob& job = waiting_.front();
  const TToolBarCount count = job.Count;
  auto done = [&](std::string Text) {
    waiting_.pop_front();
    return std::make_pair(count.Label, std::move(Text));
  };
  std::vector<TTableStamp> stamps = Stamps(Connection, count);
  // A table in a transaction of this station (a message shown inside it)
  // has no stamps, and slices of it could not be summed: the count waits.
  blocked_ = stamps.empty();
  if (blocked_) return std::nullopt;
  if (const std::string* kept = Kept(count, stamps)) return done(*kept);
  if (!count.SliceLimits) return done(CountNow(Connection, count, std::move(stamps)));
  if (!job.Started || stamps != job.Stamps) {
    if (job.Started) ++restarts_;
    Start(Connection, job, stamps);
  }
  // The first slice takes every key below it and the last every key above,
  // so a key outside the bounds read at the start is still counted.
  const int64_t lo = job.Next;
  const int64_t hi = lo + job.Width - 1;
  const bool last = hi >= job.Last;
  const TCountSlice slice{job.First ? INT32_MIN : static_cast<int32_t>(lo),
                          last ? INT32_MAX : static_cast<int32_t>(hi)};
  ++slices_;
  job.Sum += CountRecords(Connection, count.Table, count.SliceLimits(slice));
  job.Next = hi + 1;
  job.First = false;
  if (!last) return std::nullopt;
  // Every slice saw the same committed state only if the stamps still hold.
  if (Stamps(Connection, count) != job.Stamps) {
    job.Started = false;
    ++restarts_;
    return std::nullopt;
  }
  const std::string text = Format(count.Format.c_str(), job.Sum);
  Keep(count, std::move(stamps), text);
  return done(text);
}
