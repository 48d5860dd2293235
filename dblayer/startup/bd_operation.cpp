/*
 * Runs a maintenance procedure over the tables of a database and, separately, compares stored
 * field definitions with the described ones. BD_Operation closes open handles, switches the engine
 * to exclusive mode unless told not to, collects the tables, calls the procedure on each and turns
 * its errors into dialogues; one clean-up step serves both the normal and the exceptional way out.
 * The Reglam procedures fit its signature and report failure by raising, which the driver relies
 * on. CorrectDef shows no dialogue itself: it reads both definitions into element arrays and
 * passes differing tables to a Protocol.
 */
#include "dblayer/startup/bd_operation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/bus/bus.h"
#include "core/dates/date_format.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "core/text/strings.h"
#include "dblayer/bindata/bindata_restore.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/table_maint.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/schema_items.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/objects/dos_stream.h"
#include "lib/progress/progress.h"
#include "lib/progress/status_line.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace {

constexpr int kLineWidth = 79;
// The width of what Column returns: 13 for the name, 7 for the type, 1 for the key letter, 3
// blanks and 5 for the size. Change them together, or the right half of a table block shifts.
constexpr int kColumnWidth = 29;
constexpr const char* kCrLf = "\r\n";

int Box(const std::string& text, int flags) { return MessageBox(os::AnsiToOem(text), flags); }

bool FileThere(const std::string& name) {
  os::FileStat st;
  return os::CurrentFileSystem()->Stat(name, &st) == 0;
}

// ---- The protocol of CorrectDef ----

const char* TypeName(uint8_t type) {
  static constexpr std::array<const char*, 24> kNames = {
      "",      "Asc",  "Bool", "Char", "Date", "Memo",   "Str",    "Time",
      "WFlag", "Short", "Byte", "Int",  "Word", "Long",   "Sing",   "Real48",
      "Comp",  "Doub", "Ext",  "Set",  "Period", "Code", "Bin",    "RecId"};
  // The top bit is dropped before the lookup, so 0x86 reads as entry 6, Str; a number past the
  // table gives an empty name.
  const uint8_t t = type & 0x7F;
  return t < kNames.size() ? kNames[t] : "";
}

const char* EngineTypeName(uint8_t type) {
  switch (type) {
    case 1: return "Code";
    case 2: return "Byte";
    case 3: return "Int";
    case 4: return "Word";
    case 7: return "Long";
    case 9: return "Sing";
    case 11: return "Doub";
    default: return "Asc";
  }
}

std::string ElementName(const ELEMENT& e) {
  return os::OemToAnsi(std::string(e.Name, strnlen(e.Name, sizeof e.Name)));
}

std::string Column(const ELEMENT& e, const char* typeName) {
  const char key = e.Flags == 0 ? 'D' : e.Flags == 1 ? 'K' : e.Flags == 2 ? 'U' : ' ';
  std::string col = PadCharRight(ElementName(e), ' ', 13).substr(0, 13);
  col += PadCharRight(typeName, ' ', 7).substr(0, 7);
  col += key;
  col += "   ";
  col += PadCharRight(std::to_string(e.Size).substr(0, 5), ' ', 5);
  return col;
}

// The stored field's type by the description's field of the same name when
// its type maps to the stored one.
const char* StoredTypeName(const ELEMENT& stored, const TSubSchema* table, const tElementArray& described) {
  for (size_t i = 0; i < described.size(); ++i) {
    // Works on a copy because the caller still prints and compares `described` with its names as
    // they are.
    ELEMENT cleaned = described[i];
    FormKestarFieldName(cleaned.Name, sizeof cleaned.Name);
    if (std::string(cleaned.Name) != std::string(stored.Name, strnlen(stored.Name, sizeof stored.Name)))
      continue;
    // Relies on `described` being in the order of the table's fields. A field of the same name
    // whose type converts to something else does not count; the engine's own type name is then
    // shown.
    const DataType type = table->get_SubSchemaField(static_cast<int>(i))->get_SchemaField()->GetFieldType();
    if (FieldTypeConv(type) == stored.Type) return TypeName(type);
  }
  return EngineTypeName(stored.Type);
}

std::string TableBlock(const TSubSchema* table, const tElementArray& stored, const tElementArray& described) {
  std::string out = kCrLf;
  out += "Таблица " + table->GetSubSchemaName() + " ( " + table->GetSubSchemaTitle() + " ) " + kCrLf;
  out += kCrLf;
  // Rows pair fields by position, not by name. With A, C stored and A, B, C described, row 2 sets
  // C against B, and row 3 has an empty left half and gets the star because nothing stored is left
  // to compare.
  const size_t lines = std::max(stored.size(), described.size());
  for (size_t i = 0; i < lines; ++i) {
    const bool both = i < stored.size() && i < described.size();
    out += i < stored.size() ? Column(stored[i], StoredTypeName(stored[i], table, described))
                             : std::string(kColumnWidth, ' ');
    out += both && EqualFields(stored[i], described[i]) ? "  " : "* ";
    if (i < described.size()) {
      const DataType type = table->get_SubSchemaField(static_cast<int>(i))->get_SchemaField()->GetFieldType();
      out += Column(described[i], TypeName(type));
    }
    out += kCrLf;
  }
  return out;
}

std::string ProtocolHead(bool hasContent) {
  std::string out;
  if (hasContent) out += std::string(kCrLf) + std::string(kLineWidth, '-') + kCrLf;
  out += PadChar("Список некорректных таблиц", ' ', kLineWidth) + kCrLf;
  out += PadChar(Format("Дата: %s, Время: %s", DateToDateString("dd/mm/yyyy", Today(), false).c_str(),
                        TimeToTimeString("hh:mm:ss", CurrentTime()).c_str()),
                 ' ', kLineWidth) +
         kCrLf;
  out += kCrLf;
  for (const char* line : {"Слева - описания подсхем по описателям Kestar;",
                           "справа - описания подсхем на основе описателя схемы.", "Символом * помечены различия.",
                           "Формат описания поля таблицы:", "<Имя поля> <Тип поля> <Тип ключа> <Длина поля>"})
    out += std::string(line) + kCrLf;
  out += kCrLf;
  return out;
}

// Opening on the first write means that a run with nothing to report neither creates nor touches
// the file.
class Protocol {
 public:
  explicit Protocol(std::string name) : name_(std::move(name)) {}
  void Write(const std::string& text) {
    if (name_.empty()) return;
    if (!stream_) {
      const bool exists = FileThere(name_);
      stream_.reset(new objlib::tDosStream(name_, exists ? 34 : objlib::kDosStreamCreate));
      // The size found here moves the position to the end, which keeps earlier protocols, and
      // tells the head whether a dividing line must come first.
      const int32_t size = stream_->GetSize();
      stream_->Seek(size);
      Put(ProtocolHead(size > 0));
    }
    Put(text);
  }

 private:
  void Put(const std::string& text) {
    // The length is passed as 16 bits, so long text goes in pieces: 70000 bytes are written as
    // 32768, 32768 and 4464.
    for (size_t at = 0; at < text.size(); at += 32768) {
      const size_t n = std::min<size_t>(32768, text.size() - at);
      stream_->Write(text.data() + at, static_cast<uint16_t>(n));
    }
  }
  struct Free {
    void operator()(objlib::tDosStream* s) const { FreeObject(s); }
  };
  std::string name_;
  std::unique_ptr<objlib::tDosStream, Free> stream_;
};

}  // namespace

void ReglamUpdateTable(bool ownFolder, const TSubSchema* table) { UpdateTableEx(ownFolder, table, 1, nullptr); }

void ReglamRestoretable(bool ownFolder, const TSubSchema* table) { RestoreTableEx(ownFolder, table, rbdmNormal); }

void ReglamCreateTable(bool ownFolder, const TSubSchema* table) {
  const auto raise = [](int32_t status) {
    std::string text;
    ProjErrMes(status, text);
    throw EError(text);
  };
  if (ExistTable(ownFolder, table)) {
    if (const int16_t s = DeleteTable(ownFolder, table)) raise(s);
  } else if (IsEngineKind(table)) {
    // A new head would take the old data files as its own: they go aside.
    const std::string full = SubSchFullName(ownFolder, table);
    // Both extension arrays are walked with one index, so their orders must agree. A failed rename
    // ends the creation, and files already set aside keep their backup names.
    for (size_t i = 0; i < std::size(kTableDataExts); ++i) {
      if (!FileThere(full + kTableDataExts[i])) continue;
      if (os::CurrentFileSystem()->Rename(full + kTableDataExts[i], full + kTableDataBackupExts[i], false) != 0)
        throw EError(Format("Не удалось переименовать файл %s%s в %s%s.", full.c_str(), kTableDataExts[i],
                            full.c_str(), kTableDataBackupExts[i]));
    }
  }
  if (const int16_t s = CreateTable(ownFolder, table)) raise(s);
}

void ReglamCompressTable(bool ownFolder, const TSubSchema* table) {
  // A negative status is an error, passed on with its sign turned; zero or more counts as success.
  const int32_t s = CompressTable(ownFolder, table);
  if (s < 0) throw EKSException(-s, table->GetSubSchemaName());
}

bool BD_Operation(tASubd* db, const std::string& caption, const std::string& progressText,
                  const std::string& statusPrefix, TReglamProc proc, const std::vector<std::string>* names,
                  const std::string& question, const std::string& excluded, uint16_t options) {
  if (db == nullptr) return false;
  // Asked before any handle is closed or the engine switched, so a No leaves everything as it was.
  if (!question.empty() && Box(question, kMbKindConfirmation | kMbYesNo) != kMbResultYes) return false;
  if ((options & kBdoKeepOtherHandles) == 0 && PDBApp != nullptr) PDBApp->CloseHandles();
  db->CloseUnusedHandlers();
  const bool restart = (options & kBdoKeepEngineMode) == 0;
  if (restart) ksSetToExclusiveMode();
  bool result = false;
  Owned<tProgress> progress;
  // Called once, on whichever way the run ends. The progress window goes first, so it is gone when
  // the closing message appears. `result` is captured by reference and is still false after an
  // exception, which suppresses that message.
  const auto leave = [&] {
    progress.reset();
    SendEnableStatus();
    if (restart) ksReInstall(true);
    if (result && (options & kBdoNoClosingMessage) == 0) Box("Работа завершена.", kMbKindInformation | kMbOk);
  };
  try {
    progress = CreateProgressWindowDef(caption, progressText, false, 2000);
    if (progress) {
      progress->SetAskBeforeCancel(false);
      if ((options & kBdoNoCancel) != 0) progress->SetSwitch(2, false);
    }
    // Collected before any work, so that the progress ratio has a fixed total. A missing schema
    // gives an empty list, and the run then counts as completed.
    std::vector<TSubSchema*> chosen;
    TSchemaDef* schema = db->Schema();
    for (int i = 0; schema != nullptr && i < schema->get_SubSchemaCount(); ++i) {
      TSubSchema* t = schema->get_SubSchema(i);
      const std::string& name = t->GetSubSchemaName();
      if (names != nullptr && std::find(names->begin(), names->end(), name) == names->end()) continue;
      // The NUL on each side makes this a whole-name match: with ORDERS excluded, a table ORD
      // still runs.
      if (excluded.find(std::string(1, '\0') + name + std::string(1, '\0')) != std::string::npos) continue;
      if (IsEngineKind(t)) chosen.push_back(t);
    }
    bool stopped = false;
    for (size_t i = 0; i < chosen.size() && !stopped; ++i) {
      TSubSchema* t = chosen[i];
      const std::string title = t->GetSubSchemaName() + " ( " + t->GetSubSchemaTitle() + " )";
      SendStatusText((statusPrefix.empty() ? title : statusPrefix + " " + title).substr(0, 255));
      std::string error;
      bool failed = false;
      try {
        proc(true, t);
      } catch (const EAbort&) {
        // An abort is not treated as a table error: it leaves the loop without a question and
        // reaches the caller after the clean-up.
        throw;
      } catch (const Exception& e) {
        failed = true;
        error = e.Message();
      }
      // Counts the table just handled, failed or not: the second of eight gives 0.25.
      const float ratio = static_cast<float>(i + 1) / static_cast<float>(chosen.size());
      const bool going = progress ? progress->UpdateRatio(ratio) : true;
      if ((options & kBdoNoQuestions) != 0) {
        if (failed) {
          Box(Format("%s \r\n%s", t->GetSubSchemaName().c_str(), error.c_str()), kMbKindError | kMbOk);
          stopped = true;
        }
        continue;
      }
      if (!failed) {
        if (!going && Box("Вы желаете прервать процесс?", kMbKindConfirmation | kMbYesNo) == kMbResultYes)
          stopped = true;
        continue;
      }
      const std::string full = SubSchFullName(true, t);
      // A missing head file has its own remedy. Yes creates the table and, if that succeeds,
      // passes on to the next without calling `proc` again; Cancel ends the run; No falls through
      // to the general question with the original error.
      if (!ExistsAnyCase(full + ".KSB")) {
        const bool leftOver = std::any_of(std::begin(kTableDataExts), std::end(kTableDataExts),
                                          [&](const char* ext) { return FileThere(full + ext); });
        std::string ask = Format("Не найден файл %s.KSB. Создать его?", full.c_str());
        if (leftOver)
          ask += " (Оставшиеся файлы таблицы будут сохранены с расширениями .OAS, .ODT, .ODN, .ODR.)";
        const int answer = Box(ask, kMbKindConfirmation | kMbYesNoCancel);
        if (answer == kMbResultCancel) {
          stopped = true;
          continue;
        }
        if (answer == kMbResultYes) {
          try {
            ReglamCreateTable(true, t);
            continue;
          } catch (const EAbort&) {
            throw;
          } catch (const Exception& e) {
            // The general question below then shows why the creation failed instead of the first
            // error.
            error = e.Message();
          }
        }
      }
      if (Box(Format("%s \r\n%s \r\nПродолжать работу?", t->GetSubSchemaName().c_str(), error.c_str()),
              kMbKindConfirmation | kMbYesNo) != kMbResultYes)
        stopped = true;
    }
    // Failed tables that the user chose to pass over do not count against the result; only a stop
    // does.
    if (!stopped) {
      if (progress) progress->UpdateRatio(1);
      result = true;
    }
  } catch (...) {
    // A failure in the clean-up is swallowed here so that the rethrow below still reports the
    // first exception.
    try {
      leave();
    } catch (...) {
    }
    throw;
  }
  leave();
  return result;
}

bool RestoreBD(tASubd* db) {
  return BD_Operation(db, "Восстановление БД", "Восстановлено...  ", "Восстановление |", &ReglamRestoretable,
                      nullptr, "Вы желаете выполнить восстановление БД?", "", 0);
}

uint16_t CorrectDef(tASubd* db, const std::string& protocolName, bool allTables, tProgress* progress) {
  TSchemaDef* schema = db != nullptr ? db->Schema() : nullptr;
  if (schema == nullptr || schema->get_SubSchemaCount() == 0) return 0;
  uint16_t result = 0;
  Protocol protocol(protocolName);
  const int count = schema->get_SubSchemaCount();
  for (int i = 0; i < count; ++i) {
    TSubSchema* t = schema->get_SubSchema(i);
    // The ratio is taken before the table is read, so the first call reports 0. A cancel returns 3
    // even if differences were already found and written.
    if (progress != nullptr && !progress->UpdateRatio(static_cast<float>(i) / static_cast<float>(count)))
      return 3;
    if (!allTables && !ExistTable(true, t)) continue;
    if (!IsEngineKind(t)) continue;
    tElementArray described, stored;
    bool had = false;
    try {
      had = PSubToElements(t, described) && ReadTableDef(true, t, stored);
    } catch (const Exception&) {
      had = false;
    }
    if (!had) {
      // Overrides an earlier 1, and the test before setting 1 further down keeps a 2 from being
      // lowered.
      result = 2;
      tEvent_CorrectDefTabOpenErr event;
      event.Table = t;
      SendEvent(GetAppEventList(), kEvCorrectDefTabOpenErr, &event);
      if (!event.Message.empty()) protocol.Write(event.Message + kCrLf);
      // Stop starts true, so unless a handler clears it the comparison ends at the first table
      // whose definitions cannot be had.
      if (event.Stop) break;
      continue;
    }
    if (!EqualDefs(stored, described)) {
      if (result == 0) result = 1;
      protocol.Write(TableBlock(t, stored, described));
    }
    db->CloseUnusedHandlers();
    // Without a protocol only the return code matters, and one difference already settles that it
    // is not 0.
    if (protocolName.empty() && result != 0) break;
  }
  return result;
}
