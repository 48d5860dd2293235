#include "app/exchange/predreg_csv_import.h"

#include <cmath>

#include "app/exchange/predreg_csv_dialog.h"
#include "app/exchange/predreg_csv_logger.h"
#include "app/exchange/predreg_csv_parser.h"
#include "app/exchange/predreg_xml_importer.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/import/answer_importer.h"
#include "guestdomain/import/import_file_source.h"
#include "lib/log/log_print.h"
#include "lib/progress/progress.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/file.h"
#include "platform/os/folder_sync.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_value_refused.h"

namespace {

constexpr char kCSVMask[] = "*.csv";
// What one record line writes: its pre-registration and protocol row, and
// the addresses it makes. Each table of a commit costs the engine its
// syncs, written or not, and most lines find their addresses.
const std::vector<std::string> kLineTables = {"PREDREG", "IMP_REG"};
const std::vector<std::string> kAddressLineTables = {"ADDRESS", "A_N_FIAS", "MDF_ADDR", "PREDREG",
                                                     "IMP_REG"};

// The lines of a text file: ended by CR LF, LF or CR alone.
std::vector<std::string> ReadLines(const std::string& FileName) {
  std::string bytes;
  if (const int err = os::ReadWholeFile(*os::CurrentFileSystem(), FileName, &bytes); err != 0)
    RaiseLastOSError(err);
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", from);
    lines.push_back(bytes.substr(from, end - from));
    if (end == std::string::npos) break;
    from = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Moves FileName into Folder (created when missing), replacing a file of
// the same name there; across file systems it is copied and deleted.
bool MoveIntoFolder(const std::string& FileName, const std::string& Folder) {
  try {
    if (!SCreateDir(Folder)) return false;
    const std::string target = AddBackSlash(Folder) + ExtractFileName(FileName);
    if (os::CurrentFileSystem()->Rename(FileName, target, true) != 0) {
      CheckMoveFileTo(FileName, Folder, true);
    } else {
      os::SyncFolderOfE(target);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ImportLine(TCustomConnection* Connection, TPredRegCSVParser& Parser, TPredRegCSVLogger& Logger,
                const std::string& Line, int32_t Protocol, bool& Imported) {
  Variant key;
  std::string refusal;
  try {
    key = Parser.ParseLine(Line);
  } catch (const ERequestValueRefused& e) {
    // A value that no look-up can take costs its own line only.
    refusal = e.Message();
  }
  const std::string person = Parser.DescribePerson();
  std::string messages = Parser.MessageList();
  if (!refusal.empty()) messages += (messages.empty() ? " - " : ";\r\n - ") + refusal;
  const bool created = !key.IsEmpty() && !key.IsNull();
  Imported |= created;
  Owned<TDataSet> link(OpenTable(Connection, "IMP_REG"));
  try {
    link->Append();
    link->FieldByName("ПротПриема")->SetAsInteger(Protocol);
    if (created) link->FieldByName("КодПредРег")->SetAsVariant(key);
    std::string entry = Format("%s\r\n%s", person.c_str(), messages.c_str());
    if (created) {
      entry = Format("%s: %d", person.c_str(), static_cast<int>(key.ToInt64()));
      if (!messages.empty()) entry = Format("%s\r\n%s", entry.c_str(), messages.c_str());
    }
    link->Post();
    if (created) {
      Logger.AddSuccess(entry);
    } else {
      Logger.AddError(entry);
    }
  } catch (Exception& e) {
    LogPrintLine(Format("ImportPredRegCSVFile: %s - %s", e.ClassName().c_str(), e.what()));
    LogException(e);
    link->Cancel();
    Logger.AddError(Format("%s\r\n%s", person.c_str(), messages.c_str()));
  }
}

}  // namespace

void ImportPredRegCSVFile(TCustomConnection* Connection, TPredRegCSVParser& Parser,
                          TPredRegCSVLogger& Logger, const std::string& FileName,
                          TDateTime StartTime, tProgress* Progress) {
  bool exists = false;
  if (!SFileExists(FileName, exists) || !exists) return;
  Owned<TDataSet> protocol(OpenTable(Connection, "PROT_IMP"));
  protocol->Append();
  protocol->FieldByName("ДатаПрием")->SetAsDateTime(std::floor(StartTime));
  protocol->FieldByName("ВремПрием")->SetAsDateTime(StartTime - std::floor(StartTime));
  protocol->FieldByName("XML-файл")->SetAsString(OemStorableText(ExtractFileName(FileName)));
  protocol->FieldByName("КодЗагруз")->SetAsInteger(2);
  protocol->Post();
  const int32_t protocolKey = protocol->FieldByName("ПротПриема")->AsInteger();
  bool imported = false;
  const std::vector<std::string> lines = ReadLines(FileName);
  if (Progress != nullptr) {
    Progress->SetMin(0);
    Progress->SetMax(static_cast<int>(lines.size()));
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Progress != nullptr) Progress->SetCurrent(static_cast<int>(i + 1));
    if (!IsPredRegCSVRecord(lines[i])) continue;
    try {
      // A line is its addresses, its pre-registration and its protocol row
      // together: a failure leaves none of them behind.
      const auto importLine = [&](bool MakeAddresses) {
        Parser.SetMakeAddresses(MakeAddresses);
        InTransaction(Connection, MakeAddresses ? kAddressLineTables : kLineTables, [&] {
          ImportLine(Connection, Parser, Logger, lines[i], protocolKey, imported);
        });
      };
      try {
        importLine(false);
      } catch (const TPredRegCSVNewAddressNeeded&) {
        // Nothing of the line was written: again, with the address tables.
        importLine(true);
      }
    } catch (Exception& e) {
      // The run ends here; the file stays "not loaded" so that nobody takes
      // a half-read file for a loaded one, and the report says where.
      const int line = static_cast<int>(i + 1), last = static_cast<int>(lines.size());
      Logger.AddError(Format("Строка %d: %s", line, e.what()));
      Logger.AddNote(line == last ? Format("Строка %d не импортирована.", line)
                                  : Format("Строки с %d по %d не импортированы.", line, last));
      throw;
    }
  }
  if (!imported) return;
  protocol->Edit();
  protocol->FieldByName("КодЗагруз")->SetAsInteger(1);
  protocol->Post();
}

void RunPredRegCSVImport(TCustomConnection* Connection, const TPredRegCSVImportParams& Params,
                         TDateTime StartTime, tProgress* Progress) {
  if (Progress != nullptr) {
    Progress->SetMin(0);
    Progress->SetMax(3);
    Progress->SetCurrent(1);
  }
  TPredRegCSVLogger logger(ExchangeRoot() + kPredRegLogName);
  Variant address;
  if (!Params.AddrReg.IsNull() && !Params.AddrReg.IsEmpty()) {
    Owned<TDataSet> reg(
        SelectByCode(Connection, "ADDR_REG", "КодАдрРег", Params.AddrReg.ToString()));
    if (reg && !reg->IsEmpty()) {
      reg->First();
      address = reg->FieldByName("КодАдреса")->AsVariant();
    }
  }
  TPredRegCSVParser parser(Connection, address);
  if (Progress != nullptr) Progress->SetCurrent(2);
  // A file that no name of the program can reach is reported, not skipped.
  for (const std::string& report :
       MoveForeignImportFiles(Params.Source, {kCSVMask}, Params.Destination)) {
    logger.Start(Params.Source);
    logger.AddError(report);
    logger.Write();
  }
  for (const std::string& file : ListImportFiles(Params.Source, {kCSVMask}, true)) {
    logger.Start(file);
    const auto moveAndReport = [&] {
      if (MoveIntoFolder(file, Params.Destination)) {
        logger.AddNote(Format("Обработанный файл \"%s\" перемещён в каталог \"%s\".", file.c_str(),
                              Params.Destination.c_str()));
      } else {
        logger.AddNote(Format("Не удаётся переместить файл \"%s\" в каталог \"%s\".", file.c_str(),
                              Params.Destination.c_str()));
      }
      logger.Write();
    };
    try {
      ImportPredRegCSVFile(Connection, parser, logger, file, StartTime, Progress);
    } catch (...) {
      moveAndReport();
      throw;
    }
    moveAndReport();
  }
}

void ImportPredRegFromCSV(TCustomConnection* Connection) {
  const TDateTime start = Now();
  TPredRegCSVImportParams params;
  if (!ExecuteImportPredRegCSVDialog(Connection, start, params)) return;
  RunShowingImportLog(kPredRegLogName, [&] {
    Owned<tProgress> progress = CreateProgressWindowDef("Импорт из CSV", std::string(), true, 0);
    RunPredRegCSVImport(Connection, params, start, progress.get());
  });
}
