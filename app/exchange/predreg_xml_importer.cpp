/*
 * Imports pre-registrations from XML files, one registration per file, and records each outcome in
 * a protocol. A file is checked for an earlier import, its name is validated, and its registration
 * is then read into one "PREDREG" record together with documents, address and scans, all in one
 * transaction. A refusal rolls that back and writes the protocol in a separate transaction, while
 * smaller problems are noted and leave the file partly accepted. Readers share the current record,
 * the person's description and the names of the authority fields, so they work only in the order
 * that the import sets. At the end the log sums up the counters and file details.
 */
#include "app/exchange/predreg_xml_importer.h"

#include <cmath>
#include <exception>

#include "app/common/address_objects.h"
#include "app/common/image_files.h"
#include "app/common/person_texts.h"
#include "app/exchange/answer_common.h"
#include "app/exchange/predreg_import_errors.h"
#include "app/exchange/predreg_live_address.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "core/text/words.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/database_base.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "guestdomain/common/log_writer.h"
#include "guestdomain/import/answer_importer.h"
#include "lib/log/log_print.h"
#include "lib/masks/regex_program.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_value_refused.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

constexpr char kUserDictionaryHint[] =
    "Возможно, пользовательские справочники для внешних программ заполнены некорректно";

// Dictionaries that the "type" attribute of an element may name. ReadDictElement refuses other
// names and lists these in its message.
const std::vector<std::string> kSexTables = {"S_SEX", "EXT_SEX"};
const std::vector<std::string> kStateTables = {"S_STATE", "EXT_STAT"};
const std::vector<std::string> kDocTables = {"S_DOCUM", "EXT_DOC"};
const std::vector<std::string> kFmsTables = {"S_FMS", "EXT_FMS"};

// Decides whether a failed look-up also gets the hint about badly filled user dictionaries, so a
// new user dictionary has to be added to this list.
bool IsUserDictionary(const std::string& Table) {
  static const char* const kTables[] = {"EXT_DOC",  "EXT_FMS",  "EXT_KPP",  "EXT_PURP",
                                        "EXT_REG",  "EXT_SEX",  "EXT_STAT", "EXT_TPMD",
                                        "EXT_TPSV", "EXT_VCTG", "EXT_VMLT", "EXT_VPRP"};
  for (const char* table : kTables)
    if (SameText(Table, table)) return true;
  return false;
}

std::string Attr(const TXmlNode& Node, const std::string& Name, bool Required,
                 bool KeepCase = false) {
  return ReadImportAttribute(Node, Name, Required, KeepCase);
}

TXmlNode Element(const TXmlNode& Parent, const std::string& Name, bool Required) {
  const TXmlNode found = Parent.ChildElement(Name);
  // An optional element that is absent comes back as a null node, so callers must test IsNull
  // before reading from it.
  if (found.IsNull() && Required) {
    throw EImportXMLRequiredElement(
        Format("Принимаемый файл имеет некорректную структуру: отсутствует обязательный "
               "подэлемент \"%s\" элемента \"%s\"",
               Name.c_str(), Parent.Name().c_str()));
  }
  return found;
}

// "yyyy-mm-dd" strictly; Value is left alone for a missing optional date.
bool DateAttr(const TXmlNode& Node, const std::string& Name, bool Required, TDateTime& Value) {
  const std::string text = Attr(Node, Name, Required);
  if (text.empty()) return false;
  // The shape is checked before the conversion, so std::stoi gets nothing but digits. "2024-2-03"
  // fails here by its length, while "2024-02-30" has the right shape and is refused by
  // TryEncodeDate.
  bool shape = text.size() == 10 && text[4] == '-' && text[7] == '-';
  for (size_t i = 0; shape && i < text.size(); ++i)
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) shape = false;
  if (!shape || !TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                               std::stoi(text.substr(8, 2)), Value)) {
    throw EImportXMLInvalidData(
        Format("Неверное значение даты \"%s\" в атрибуте \"%s\" элемента \"%s\"", text.c_str(),
               Name.c_str(), Node.Name().c_str()));
  }
  return true;
}

// The cleaned text of the element's first child, "" when it has none.
std::string FirstChildText(const TXmlNode& Node) {
  const TXmlNode first = Node.IsNull() ? TXmlNode() : Node.FirstChild();
  return first.IsNull() ? std::string() : CleanedImportText(first.Text());
}

void SetText(TDataSet& Row, const char* Field, const std::string& Value) {
  // An empty text is not written, which leaves the field of the newly appended record unset
  // instead of storing an empty string.
  if (!Value.empty()) Row.FieldByName(Field)->SetAsString(Value);
}
void SetKey(TDataSet& Row, const char* Field, const Variant& Value) {
  // Null is what ReadDictElement returns for an absent optional element and what
  // ChooseIssuingAuthority sets when it cannot decide. In both cases the field stays unset.
  if (!Value.IsNull() && !Value.IsEmpty()) Row.FieldByName(Field)->SetAsVariant(Value);
}
void SetDate(TDataSet& Row, const TXmlNode& Node, const char* Attribute, const char* Field,
             bool Required = false) {
  TDateTime value = 0;
  if (DateAttr(Node, Attribute, Required, value)) Row.FieldByName(Field)->SetAsDateTime(value);
}

// Whole days; an empty field stands for Empty.
int64_t DayOf(TField* Field, int64_t Empty) {
  // Field may be nullptr, since callers use FindField for columns that a table may lack. The
  // caller picks a value for Empty that suits its side of a date range.
  return Field == nullptr || Field->IsNull()
             ? Empty
             : static_cast<int64_t>(std::floor(Field->AsDateTime()));
}

// Tables for the separate transaction of a refused file's protocol. "IMP_ER" is listed here and
// not in RegistrationTables, because an accepted file writes no error row.
const std::vector<std::string> kProtocolTables = {"PROT_IMP", "IMP_ER", "IMP_REG", "ADDRESS",
                                                  "ADDR_REG"};

// What an accepted file writes, in one commit: its registration, the
// registration address made actual again and its protocol, then the
// addresses of a live address and the scans where the file has them. Each
// table in a commit costs the engine its syncs, written or not.
std::vector<std::string> RegistrationTables(const TXmlNode& Registration) {
  std::vector<std::string> tables = {"PREDREG", "ADDR_REG", "PROT_IMP", "IMP_REG"};
  if (!Registration.ChildElement("liveAddress").IsNull())
    tables.insert(tables.end(), {"ADDRESS", "MDF_ADDR", "A_N_FIAS"});
  const TXmlNode embeddings = Registration.ChildElement("embeddings");
  // ImportScans uses the same test before it writes to "PR_FILE". The two must agree, or scans
  // would be written to a table that the transaction does not list.
  if (!embeddings.IsNull() && !embeddings.FirstChild().IsNull()) tables.push_back("PR_FILE");
  return tables;
}

// A failure to write an accepted file's protocol: not the file's fault, so
// the file guard lets it through and the run ends with the error itself.
struct TProtocolFailure {
  // The struct has no base class, so handlers for std::exception cannot take it. The pointer keeps
  // the original exception with its type for the rethrow.
  std::exception_ptr Error;
};

}  // namespace

std::string CleanedImportText(const std::string& Text, bool KeepCase) {
  std::string result;
  // The cast matters: Cyrillic letters in code page 1251 lie above 127 and would be negative as
  // signed chars, so they would be dropped together with the control characters.
  for (char c : TrimSp(Text))
    if (static_cast<unsigned char>(c) >= 32) result += c;
  // Dropping control characters can bring blanks to the ends of the text, hence the second trim.
  result = TrimSp(result);
  return KeepCase ? result : os::UpperCase1251(result);
}

std::string ReadImportAttribute(const TXmlNode& Node, const std::string& Name, bool Required,
                                bool KeepCase) {
  const std::string value = CleanedImportText(Node.Attribute(Name), KeepCase);
  // The test follows the cleaning, so a required attribute that holds nothing but blanks is
  // refused like a missing one.
  if (Required && value.empty()) {
    throw EImportXMLEmptyAttribute(
        Format("Принимаемый файл имеет некорректную структуру: отсутствует обязательный атрибут "
               "\"%s\" элемента \"%s\"",
               Name.c_str(), Node.Name().c_str()));
  }
  return value;
}

bool IsPredRegFileName(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  // The length test keeps the subtraction in substr from wrapping round for names shorter than
  // four characters.
  if (name.size() < 4 || !SameText(name.substr(name.size() - 4), ".xml")) return false;
  // A name such as "FrOrg123456789012.xml" fits. The expression has no anchors, so other text may
  // stand around the matched part. The program is static and is built once.
  static TRegexProgram pattern("FrOrg\\d{12}", true);
  return pattern.Find(name.data(), name.size());
}

TPredRegXMLImporter::TPredRegXMLImporter(TObject* ConnectionObject, const std::string& LogFileName,
                                         const std::string& InDirName,
                                         const std::string& SaveDirName,
                                         const std::string& ErrorDirName)
    : TBaseXMLImporter(ConnectionObject, LogFileName), cache_(MakeOwned<TDataBaseDirCache>(DB())) {
  Title = "Приём данных из иных программ";
  CreateFileSource(InDirName, SaveDirName, ErrorDirName);
}

TPredRegXMLImporter::~TPredRegXMLImporter() = default;

TCustomConnection* TPredRegXMLImporter::DB() const {
  // The base class keeps the connection as a general object. A wrong type or a missing connection
  // breaks the contract here, before a table is touched.
  auto* connection = As<TCustomConnection>(Connection);
  Contract(connection != nullptr, "TPredRegXMLImporter: нет соединения с базой данных");
  return connection;
}

TPredRegFileSource& TPredRegXMLImporter::Source() const {
  // The unchecked cast relies on InstanceFileSource, which creates exactly this type. A change
  // there has to be matched here.
  return *static_cast<TPredRegFileSource*>(FileSource.get());
}

Owned<TImportFileSource> TPredRegXMLImporter::InstanceFileSource(const std::string& InDirName,
                                                                 const std::string& SaveDirName,
                                                                 const std::string& ErrorDirName) {
  return MakeOwned<TPredRegFileSource>(InDirName, SaveDirName, ErrorDirName);
}

bool TPredRegXMLImporter::Prepare(tProgress* Progress) {
  // The counters belong to one run. WriteToLog reports from them, so a second run of the same
  // importer must start from zero.
  accepted_ = 0;
  partly_ = 0;
  return TBaseXMLImporter::Prepare(Progress);
}

namespace {

// The table's name in quotes with its caption when the schema has one.
std::string DescribeTable(TCustomConnection* Connection, const std::string& Table) {
  const std::string quoted = "\"" + Table + "\"";
  auto* engine = dynamic_cast<TMeridDB_Connection*>(Connection);
  // The caption is only an aid in messages, so without an engine connection or schema the quoted
  // name has to do.
  if (engine == nullptr || engine->DBMS() == nullptr) return quoted;
  TSubSchema* sub = engine->DBMS()->Schema()->FindSubSchemaAddr(os::UpperCase1251(Table));
  if (sub == nullptr || sub->GetSubSchemaTitle().empty()) return quoted;
  return Format("%s (%s)", quoted.c_str(), sub->GetSubSchemaTitle().c_str());
}

// Whether the connection's database has Table (any connection without a
// schema is taken to have it).
bool HasTable(TCustomConnection* Connection, const std::string& Table) {
  auto* engine = dynamic_cast<TMeridDB_Connection*>(Connection);
  if (engine == nullptr || engine->DBMS() == nullptr) return true;
  return engine->DBMS()->Schema()->FindSubSchemaAddr(os::UpperCase1251(Table)) != nullptr;
}

}  // namespace

Variant TPredRegXMLImporter::ReadDictElement(const TXmlNode& Parent, const std::string& Name,
                                             bool Required, const std::vector<std::string>& Tables,
                                             const std::string& KeyField,
                                             const std::string& CodeField,
                                             const TRecordStep& Step) {
  // Null is the answer for an absent optional element or an empty optional code. Unknown
  // dictionaries and unknown codes throw, even for an optional element.
  Variant value = Variant::MakeNull();
  const TXmlNode element = Element(Parent, Name, Required);
  if (element.IsNull()) return value;
  const std::string parent = Parent.Name();
  // Read as optional so that an empty type also reaches the message below, which names the
  // dictionaries allowed.
  const std::string given = Attr(element, "type", false);
  std::string table;
  for (const std::string& allowed : Tables)
    if (SameText(allowed, given)) table = allowed;
  if (table.empty()) {
    std::vector<std::string> described;
    for (const std::string& allowed : Tables) described.push_back(DescribeTable(DB(), allowed));
    throw EImportXMLWrongDictType(
        Format("В принимаемом файле указано неправильное имя справочника в подэлементе \"%s\" "
               "элемента \"%s\". Ожидалось %s, обнаружено \"%s\"",
               Name.c_str(), parent.c_str(), Join(described, ", ").c_str(), given.c_str()));
  }
  const std::string code = Attr(element, "dictvalue", false);
  // Builds the exception and leaves the throw to the caller. The lambda captures by reference, so
  // it reports the table and code found above.
  const auto notFound = [&] {
    std::string text = Format(
        "В подэлементе \"%s\" элемента \"%s\" не найдено значение \"%s\" в "
        "справочнике %s",
        Name.c_str(), parent.c_str(), code.c_str(), DescribeTable(DB(), table).c_str());
    if (IsUserDictionary(table)) text = Format("%s. %s", text.c_str(), kUserDictionaryHint);
    return EImportXMLDictValueNotFound(text);
  };
  if (code.empty()) {
    // A required element without a code is reported as a value not found, with an empty value in
    // the message.
    if (Required) throw notFound();
    return value;
  }
  // A dictionary the database lacks refuses the value as well, with the
  // reason, instead of failing the file without one.
  if (!HasTable(DB(), table)) {
    throw EImportXMLDictValueNotFound(
        Format("В подэлементе \"%s\" элемента \"%s\" не найдено значение \"%s\": в базе данных нет "
               "справочника %s",
               Name.c_str(), parent.c_str(), code.c_str(), DescribeTable(DB(), table).c_str()));
  }
  std::string ignoredName, stored;
  // No name column is asked for, hence the empty string and the ignored result. The last argument
  // receives the code as the dictionary holds it.
  if (!cache_->Lookup(table, KeyField, std::string(), CodeField, code, value, ignoredName, &stored))
    throw notFound();
  if (!Step) return value;
  // Attr has turned the code to upper case, which may differ from the dictionary's spelling. The
  // records are therefore selected by the stored form, and by the given code only when the look-up
  // returned none.
  Owned<TDataSet> rows(SelectByCode(DB(), table, CodeField, stored.empty() ? code : stored));
  Contract(rows && !rows->IsEmpty(), "TPredRegXMLImporter: записи справочника не найдены");
  try {
    // The step gets value by reference and may replace it or set it to null, so the key from the
    // look-up is final only when there is no step.
    Step(table, *rows, value);
  } catch (const EImportXMLProcessDictRecError& e) {
    // The message gains the element, the value and the dictionary, which the step does not know.
    // Other exceptions from the step pass through unchanged.
    throw EImportXMLProcessDictRecError(Format(
        "В подэлементе \"%s\" элемента \"%s\" не удаётся обработать значение \"%s\" в "
        "справочнике %s: %s",
        Name.c_str(), parent.c_str(), code.c_str(), DescribeTable(DB(), table).c_str(), e.what()));
  }
  return value;
}

void TPredRegXMLImporter::AcceptPartly(const std::string& Text) {
  Source().AddFileDetails(Text, personDescription_);
  // The flag only marks the current file. ImportRegistration counts it once at the end, however
  // many notices the file has collected.
  partial_ = true;
}

bool TPredRegXMLImporter::ProcessFile(const std::string& FileName) {
  // Cleared first, so that a file failing before its person is read is not reported with the
  // previous file's person.
  personDescription_.clear();
  bool exists = false;
  if (!SFileExists(FileName, exists) || !exists) return false;
  const std::string name = ExtractFileName(FileName);
  // A file outside an archive has an empty archive name, which is compared with "ZIP-архив" like a
  // real one. The same file name in two different archives is therefore not a repeat.
  const std::string archive =
      Source().GetIsCurrentArchive() ? ExtractFileName(Source().GetCurrentArchiveName()) : "";
  std::string errorText;
  try {
    // The name is a partner's text: a look-up that it fails is this file's
    // fault and must not stop the files after it.
    Owned<TDataSet> earlier(SelectByCode(DB(), "PROT_IMP", "XML-файл", name));
    for (earlier->First(); !earlier->Eof(); earlier->Next()) {
      // Code 1 is what WriteProtocolRows stores for an accepted file. Refused attempts have code 2
      // and do not block a corrected file of the same name.
      if (earlier->FieldByName("ZIP-архив")->AsString() == archive &&
          earlier->FieldByName("КодЗагруз")->AsInteger() == 1) {
        Source().AddFileDetails("Файл не принят, так как он был загружен ранее", std::string());
        // The repeated file gets a line in the details but no new protocol record, because
        // WriteProtocol is reached only through errorText.
        return false;
      }
    }
    // The search result is released before the import opens its own transaction.
    earlier.reset();
    if (!IsPredRegFileName(FileName)) throw EImportXMLInvalidFileNameStructure();
    std::string bytes;
    if (const int err = os::ReadWholeFile(*os::CurrentFileSystem(), FileName, &bytes); err != 0)
      RaiseLastOSError(err);
    const auto document = TXmlDocument::Parse(bytes);
    const TXmlNode registration = document->DocumentElement().ChildElement("registration");
    if (registration.IsNull() || registration.FirstChild().IsNull())
      throw EError("Элемент \"registration\" отсутствует или пуст");
    const TXmlNode person = registration.ChildElement("person");
    const auto raw = [](const TXmlNode& Node, const char* Attribute) {
      return Node.IsNull() ? std::string() : Node.Attribute(Attribute);
    };
    // Set before the import starts, because AcceptPartly and the refusal below both attach this
    // description. The attributes are passed as they stand in the file, without cleaning.
    personDescription_ = DescribePersonForImportLog(
        raw(person, "lastName"), raw(person, "firstName"), raw(person, "middleName"),
        raw(registration, "dateOut"), raw(registration, "dateIn"), raw(person, "birthDate"));
    ImportRegistration(registration);
  } catch (const TProtocolFailure& failure) {
    // Leaves ProcessFile with the original error, so neither a file message nor a second protocol
    // is produced for it.
    std::rethrow_exception(failure.Error);
  } catch (const EImportXMLInvalidFileNameStructure&) {
    errorText = std::string(kWrongPredRegFileName) + ". " + _SPredRegFileNameRule;
  } catch (const EImportXMLInvalidData& e) {
    // Refusals of the import carry a text meant for the user, so it is shown in full. The general
    // handlers below give the user a fixed sentence and put the detail in the log.
    errorText = std::string("Файл не принят. ") + e.what();
  } catch (const ERequestValueRefused& e) {
    errorText = std::string("Файл не принят. ") + e.what();
  } catch (Exception& e) {
    LogPrintLine(Format("TPredRegImporter.ProcessFile(%s): %s - %s", name.c_str(),
                        e.ClassName().c_str(), e.what()));
    LogException(e);
    errorText = "Ошибка чтения принимаемого файла";
  } catch (const std::exception& e) {
    LogPrintLine(
        Format("TPredRegImporter.ProcessFile(%s): %s - %s", name.c_str(), "exception", e.what()));
    errorText = "Ошибка чтения принимаемого файла";
  }
  // An accepted file's protocol went with its registration.
  if (errorText.empty()) return true;
  Source().AddFileDetails(errorText, personDescription_);
  // By now the registration has been rolled back, so key 0 is passed and no "IMP_REG" link is
  // written. The call stands outside the try block, so a failure here leaves the method.
  WriteProtocol(0, errorText);
  return false;
}

void TPredRegXMLImporter::ImportRegistration(const TXmlNode& Registration) {
  // State of the previous file. A leftover partial_ would count a fully accepted file as partly
  // accepted.
  authorityDateField_.clear();
  authoritySubdivisionField_.clear();
  partial_ = false;
  int32_t key = 0;
  std::exception_ptr protocolFailure;
  // The addresses a live address makes are written in this transaction
  // too, and so is the protocol: a refused file rolls all of it back and
  // gets its protocol apart.
  try {
    InTransaction(DB(), RegistrationTables(Registration), [&] {
      Owned<TDataSet> row(OpenEmptyTable(DB(), "PREDREG"));
      // The readers reach the record through this plain pointer, while row keeps the ownership.
      // Reset is declared after row and so destroyed before it, which clears the pointer before
      // the dataset goes, also when an exception is thrown.
      predReg_ = row.get();
      struct Reset {
        TDataSet*& row;
        ~Reset() { row = nullptr; }
      } reset{predReg_};
      row->Append();
      // Person and document errors leave the transaction and refuse the file.
      ReadPerson(Registration);
      ReadDocuments(Registration);
      // An address that cannot be resolved costs only the address: the error is logged, the file
      // becomes partly accepted and the record is still posted.
      try {
        ReadLiveAddress(Registration);
      } catch (const std::exception& e) {
        LogPrintLine(Format("TPredRegImporter.LiveAddress: %s", e.what()));
        AcceptPartly(Format("Файл принят частично: %s", CleanedImportText(e.what(), true).c_str()));
      }
      row->FieldByName("КодРежВвод")->SetAsInteger(2);
      // The scans and the protocol link need the key of the record, so Post has to come before
      // both.
      row->Post();
      key = row->FieldByName("КодПредРег")->AsInteger();
      ImportScans(Registration, key);
      try {
        WriteProtocolRows(key, std::string());
      } catch (...) {
        // Remembers that the protocol and not the file's data failed. The exception goes on
        // unchanged, so InTransaction sees the original error.
        protocolFailure = std::current_exception();
        throw;
      }
      // Counted as the last step of the body, so a file refused in an earlier step is in neither
      // counter. A partly accepted file is in both.
      ++accepted_;
      if (partial_) ++partly_;
    });
  } catch (...) {
    // The wrapping happens only after the transaction has ended, so that ProcessFile can tell this
    // case from a refused file.
    if (protocolFailure) throw TProtocolFailure{protocolFailure};
    throw;
  }
}

void TPredRegXMLImporter::ReadPerson(const TXmlNode& Registration) {
  TDataSet& row = *predReg_;
  const TXmlNode person = Element(Registration, "person", true);
  // An absent gender leaves the field unset, while citizenship in the next step is required and
  // its absence refuses the file.
  SetKey(row, "КодПола", ReadDictElement(person, "gender", false, kSexTables, "КодПола", "Пол"));
  SetKey(row, "КодГос-ва",
         ReadDictElement(person, "citizenship", true, kStateTables, "КодГос-ва", "Гос-во"));
  static const std::pair<const char*, const char*> kNames[] = {
      {"lastName", "Фамилия"},    {"lastNameLat", "ФамилияЛат"}, {"firstName", "Имя"},
      {"firstNameLat", "ИмяЛат"}, {"middleName", "Отчество"},    {"middleNameLat", "ОтчествЛат"}};
  // Attr cleans the names and turns them to upper case. Parts that are missing stay unset.
  for (const auto& [attribute, field] : kNames) SetText(row, field, Attr(person, attribute, false));
  SetDate(row, person, "birthDate", "ДатаРожден");
  const TXmlNode birthPlace = Element(person, "birthPlace", false);
  if (!birthPlace.IsNull()) {
    SetKey(row, "МестоРожд",
           ReadDictElement(birthPlace, "country", false, kStateTables, "КодГос-ва", "Гос-во"));
    static const std::pair<const char*, const char*> kPlace[] = {{"main_region", "Регион"},
                                                                 {"district", "Район"},
                                                                 {"city", "Город"},
                                                                 {"settlement", "НасПункт"}};
    for (const auto& [attribute, field] : kPlace)
      SetText(row, field, Attr(birthPlace, attribute, false));
  }
  SetKey(row, "Адрес М/П",
         ReadDictElement(Registration, "regAddress", true, {"ADDR_REG"}, "КодАдреса", "КодАдрРег",
                         [](const std::string&, TDataSet& Rows, Variant& Value) {
                           // A registration address in use becomes actual again.
                           Rows.First();
                           Value = Rows.FieldByName("КодАдреса")->AsVariant();
                           TField* actual = Rows.FieldByName("КодАктуал");
                           // Only code 2 is changed to 1; a null or another code is left alone.
                           // The edit belongs to the file's transaction, so refusing the file
                           // undoes it.
                           if (!actual->IsNull() && actual->AsInteger() == 2) {
                             Rows.Edit();
                             actual->SetAsInteger(1);
                             Rows.Post();
                           }
                         }));
  // Room and arrival date are required and refuse the file when missing. The departure date may be
  // absent, but a malformed one is refused as well.
  SetText(row, "Комната", Attr(Registration, "room", true));
  SetDate(row, Registration, "dateIn", "ДатаРегист", true);
  SetDate(row, Registration, "dateOut", "ДатаУбытия");
}

void TPredRegXMLImporter::ChooseIssuingAuthority(TDataSet& Rows, Variant& Value) {
  TDataSet& row = *predReg_;
  // The rows share one subdivision code. A single row is taken at once; several are narrowed down
  // by the date of issue, the validity period and the hidden marks. Where no single record
  // remains, the key becomes null and the file is partly accepted instead of refused.
  Rows.First();
  Value = Rows.FieldByName("КодОргФМС")->AsVariant();
  const std::string subdivision = TrimSp(Rows.FieldByName("КодПодрФМС")->AsString());
  if (subdivision.empty()) {
    Value = Variant::MakeNull();
    AcceptPartly(
        "Файл принят частично: указанный в файле орган выдачи документа не имеет кода "
        "подразделения");
    return;
  }
  // The only record is taken without looking at its dates or hidden marks, since there is nothing
  // to choose between.
  if (Rows.RecordCount() <= 1) return;
  // Stored before the choice is made, so the subdivision code survives in the record even when the
  // authority itself stays undecided.
  row.FieldByName(authoritySubdivisionField_.c_str())->SetAsString(subdivision);
  const auto fail = [&] {
    Value = Variant::MakeNull();
    AcceptPartly(Format(
        "Файл принят частично: по указанным в файле данным (код подразделения: %s) не удалось "
        "однозначно определить орган выдачи документа в справочнике %s",
        subdivision.c_str(), DescribeTable(DB(), "S_FMS").c_str()));
  };
  // ReadDocuments has to store the date of issue and set both field names before this method runs.
  // Without a date the records cannot be told apart.
  TField* dateField = row.FieldByName(authorityDateField_.c_str());
  if (dateField->IsNull()) return fail();
  // Days of the calendar from 1 January 0001 to 31 December 9999.
  constexpr int64_t kEarliest = -693593, kLatest = 2958465;
  const int64_t day = DayOf(dateField, 0);
  struct Kept {
    Variant key;
    int64_t start, end;
  };
  std::vector<Kept> kept;
  for (Rows.First(); !Rows.Eof(); Rows.Next()) {
    // A missing start or end, or a missing column, opens the period on that side to the limit of
    // the calendar.
    const int64_t start = DayOf(Rows.FindField("Дата с"), kEarliest);
    const int64_t end = DayOf(Rows.FindField("Дата по"), kLatest);
    TField* hidden[] = {Rows.FindField("НеВыбирать"), Rows.FindField("НеПоказыв.")};
    bool isHidden = false;
    // Either mark is enough to leave the record out, and a column that the table lacks does not
    // count as a mark.
    for (TField* f : hidden) isHidden |= f != nullptr && !f->IsNull() && f->AsBoolean();
    // Both ends are inclusive. For day 45000, a record from 44000 without an end is kept, while
    // one that ended on 44999 is not. Periods whose start lies after their end are dropped.
    if (start <= end && start <= day && end >= day && !isHidden)
      kept.push_back({Rows.FieldByName("КодОргФМС")->AsVariant(), start, end});
  }
  if (kept.empty()) return fail();
  if (kept.size() == 1) {
    Value = kept[0].key;
    return;
  }
  // Among several fitting records the newest open-ended one wins. With starts 40000 and 44000,
  // both without an end, the second is taken. Two open-ended records starting on 44000 would leave
  // the choice undecided.
  int64_t latestStart = kEarliest;
  for (const Kept& k : kept) latestStart = std::max(latestStart, k.start);
  std::vector<const Kept*> openEnded;
  for (const Kept& k : kept)
    if (k.start == latestStart && k.end == kLatest) openEnded.push_back(&k);
  // Several records of the latest start that all end: no record is taken
  // by its end date, the choice fails.
  if (openEnded.size() != 1) return fail();
  Value = openEnded[0]->key;
}

void TPredRegXMLImporter::ReadDocuments(const TXmlNode& Registration) {
  TDataSet& row = *predReg_;
  const TRecordStep authorityStep = [this](const std::string& Table, TDataSet& Rows,
                                           Variant& Value) {
    // Only "S_FMS" goes through the choice by date. For the user dictionary the first record
    // decides.
    if (SameText(Table, "S_FMS")) {
      ChooseIssuingAuthority(Rows, Value);
    } else {
      Rows.First();
      Value = Rows.FieldByName("КодОргФМС")->AsVariant();
    }
  };
  const auto readAuthority = [&](const TXmlNode& Document, const char* TextField,
                                 const char* KeyField) {
    const TXmlNode authority = Document.ChildElement("authority");
    // An authority written as text takes precedence, and "authorityOrgan" is then not read at all,
    // so the key field stays unset.
    if (!authority.IsNull() && !authority.FirstChild().IsNull()) {
      SetText(row, TextField, FirstChildText(authority));
      return;
    }
    SetKey(row, KeyField,
           ReadDictElement(Document, "authorityOrgan", false, kFmsTables, "КодОргФМС", "КодПодрФМС",
                           authorityStep));
  };
  const TXmlNode relation = Element(Registration, "documentRelation", false);
  if (!relation.IsNull()) {
    // The relation itself is optional, but once present it must contain a document with number and
    // type, and the relation's own dictionary value.
    const TXmlNode document = Element(relation, "document", true);
    SetText(row, "Серия ДУЛ", Attr(document, "series", false));
    SetText(row, "Номер ДУЛ", Attr(document, "number", true));
    SetDate(row, document, "issued", "Выдан ДУЛ");
    SetDate(row, document, "expired", "Срок ДУЛ");
    SetKey(row, "Вид ДУЛ",
           ReadDictElement(document, "type", true, kDocTables, "КодВидДок", "ВидДокум"));
    // ChooseIssuingAuthority reads the date through this name, so "Выдан ДУЛ" has to be stored
    // before readAuthority is called. The names are cleared afterwards, because the residence
    // document uses other fields.
    authorityDateField_ = "Выдан ДУЛ";
    authoritySubdivisionField_ = "ЛПрКодПодр";
    readAuthority(document, "КемВыдан", "КодОргФМС");
    authorityDateField_.clear();
    authoritySubdivisionField_.clear();
    SetKey(row, "ТипСвязи",
           ReadDictElement(relation, "relation", true, {"TYPE_SV", "EXT_TPSV"}, "ТипСвязи",
                           "НазвСвязи"));
  }
  const TXmlNode residence = Element(Registration, "documentResidence", false);
  if (!residence.IsNull()) {
    SetText(row, "Номер ДПП", Attr(residence, "number", false));
    SetText(row, "Серия ДПП", Attr(residence, "series", false));
    SetText(row, "ПИдентиф", Attr(residence, "identitifier", false));
    SetText(row, "ПНомерРеш", Attr(residence, "decisionNumber", false));
    SetDate(row, residence, "decisionDate", "ПДатаРеш");
    SetDate(row, residence, "issued", "Выдан ДПП");
    SetDate(row, residence, "validFrom", "ПДействС");
    SetDate(row, residence, "expired", "Срок ДПП");
    int64_t days = 0;
    // A duration that is not a number, is zero or negative, or exceeds the 32-bit range is passed
    // over without a notice: "0" leaves "ПСрок" unset and the file is still accepted.
    if (TryStrToInt64(Attr(residence, "stayDuration", false), days) && days > 0 &&
        days <= INT32_MAX)
      row.FieldByName("ПСрок")->SetAsInteger(static_cast<int32_t>(days));
    SetKey(row, "Вид ДПП",
           ReadDictElement(residence, "type", true, kDocTables, "КодВидДок", "ВидДокум"));
    SetKey(row, "ПКатегория",
           ReadDictElement(residence, "visaCategory", false, {"VIS_CATG", "EXT_VCTG"}, "Категория",
                           "Название"));
    SetKey(row, "ПКратность",
           ReadDictElement(residence, "visaMultiplicity", false, {"VIS_MULT", "EXT_VMLT"},
                           "Кратность", "Название"));
    SetKey(row, "ПКодЦелиВ",
           ReadDictElement(residence, "visaPurpose", false, {"VIS_PURP", "EXT_VPRP"}, "КодЦелиВиз",
                           "Название"));
    // The authority is judged by the date of issue, or by the decision date when there is none.
    // Both dates are stored further up, so this line must stay below them. If neither is given, an
    // ambiguous authority stays undecided.
    authorityDateField_ = row.FieldByName("Выдан ДПП")->IsNull() ? "ПДатаРеш" : "Выдан ДПП";
    authoritySubdivisionField_ = "ППрКодПодр";
    readAuthority(residence, "ПКемВыдан", "ПКодОргФМС");
    authorityDateField_.clear();
    authoritySubdivisionField_.clear();
  }
  const TXmlNode card = Element(Registration, "migrationCard", false);
  if (!card.IsNull()) {
    // A migration card is optional as a whole, but a card that is present needs purpose, number
    // and both dates, or the file is refused.
    SetKey(row, "МКодЦели",
           ReadDictElement(card, "purpose", true, {"S_PURPOS", "EXT_PURP"}, "КодЦели", "НазвЦели"));
    SetKey(row, "МКодКПП",
           ReadDictElement(card, "checkpoint", false, {"S_KPP", "EXT_KPP"}, "КодКПП", "КПП"));
    SetText(row, "МНомер", Attr(card, "number", true));
    SetText(row, "МСерия", Attr(card, "series", false));
    SetDate(row, card, "dateFrom", "МДатаВъезд", true);
    SetDate(row, card, "dateTo", "МСрокПреб", true);
  }
}

void TPredRegXMLImporter::ReadLiveAddress(const TXmlNode& Registration) {
  const TXmlNode live = Registration.ChildElement("liveAddress");
  if (live.IsNull()) return;
  // Warnings mark the file as partly accepted and processing goes on. Exceptions are left to
  // ImportRegistration, which keeps the registration without the address.
  ResolveLiveAddress(*this, live, *predReg_,
                     [this](const std::string& Warning) { AcceptPartly(Warning); });
}

void TPredRegXMLImporter::ImportScans(const TXmlNode& Registration, int32_t PredRegKey) {
  const TXmlNode embeddings = Registration.ChildElement("embeddings");
  if (embeddings.IsNull() || embeddings.FirstChild().IsNull()) return;
  // Without the folder no scan can be found, so one notice replaces a separate one for every scan.
  if (!Source().ScansFolderExists()) {
    AcceptPartly(Format(
        "Сканы документов не найдены, так как отсутствует подкаталог \"%s\". Подкаталог \"%s\" "
        "со сканами должен находиться в том же каталоге или архиве, что и XML файлы",
        kScansFolder, kScansFolder));
    return;
  }
  for (TXmlNode child = embeddings.FirstChild(); !child.IsNull(); child = child.NextSibling())
    if (child.IsElement() && child.Name() == "scanneddocument") ImportScan(child, PredRegKey);
}

void TPredRegXMLImporter::ImportScan(const TXmlNode& Scan, int32_t PredRegKey) {
  // The letter case is kept, because the name is used to find the file and is stored with the
  // scan.
  const std::string name = Attr(Scan, "filename", true, true);
  TImageForImport* image = Source().FindScan(name);
  bool exists = false;
  // FindScan may know no such scan, or its file may have gone since. In both cases the
  // registration is kept without the scan.
  if (image == nullptr || !SFileExists(image->FileName, exists) || !exists) {
    AcceptPartly(
        Format("Скан документа не принят, так как в каталоге \"%s\" отсутствует файл \"%s\"",
               Source().ImagesTempDir.c_str(), name.c_str()));
    return;
  }
  // A scan file is used once: only a scan still in the unknown state goes on, and the later steps
  // report its outcome through MarkScan.
  if (image->State != ifsUnknown) {
    AcceptPartly(Format("Скан \"%s\" не принят, так как он уже был принят в другой регистрации",
                        name.c_str()));
    return;
  }
  if (!IsKnownImageFile(image->FileName)) {
    AcceptPartly(Format(
        "Формат скана документа \"%s\" не поддерживается. Рекомендуемые форматы: JPEG, PNG, TIFF",
        name.c_str()));
    Source().MarkScan(*image, false);
    return;
  }
  // From here on a failure refuses the whole registration, unlike the notices above. An unknown
  // document type, for example, rolls the record back. The scan is marked before the exception
  // goes on.
  try {
    const Variant type =
        ReadDictElement(Scan, "doctype", true, kDocTables, "КодВидДок", "ВидДокум");
    Owned<TDataSet> file(OpenEmptyTable(DB(), "PR_FILE"));
    file->Append();
    file->FieldByName("КодПредРег")->SetAsInteger(PredRegKey);
    file->FieldByName("КодВидДок")->SetAsVariant(type);
    auto* blob = As<TBlobField>(file->FieldByName("Binary"));
    TFileStream source(image->FileName, fmOpenRead | fmShareDenyWrite);
    std::string storedName = name;
    // A recognised image is recompressed, and its stored name gets the JPEG extension to match the
    // new content. Otherwise the bytes are stored as they are, under the given name.
    if (FindImageStreamFormat(source)) {
      TMemoryStream jpeg;
      RecompressScanToJpeg(source, jpeg);
      blob->LoadFromStream(&jpeg);
      storedName = WithJpgExtension(name);
    } else {
      // The format test reads from the same stream, so it is set back to the start before the
      // content is copied.
      source.SetPosition(0);
      blob->LoadFromStream(&source);
    }
    SetDataSetOSFields(file.get(), storedName);
    // The start of the run is split into whole days and the fraction of a day: 45000.25 gives date
    // 45000 and time 0.25, which is 06:00.
    file->FieldByName("ДатаФайла")->SetAsDateTime(std::floor(StartTime));
    file->FieldByName("ВремяФайла")->SetAsDateTime(StartTime - std::floor(StartTime));
    file->Post();
    Source().MarkScan(*image, true);
  } catch (...) {
    Source().MarkScan(*image, false);
    throw;
  }
}

void TPredRegXMLImporter::WriteProtocol(int32_t PredRegKey, const std::string& ErrorText) {
  // For a refused file, whose own transaction is over. An accepted file has WriteProtocolRows
  // called inside its transaction, so that registration and protocol are committed together.
  InTransaction(DB(), kProtocolTables, [&] { WriteProtocolRows(PredRegKey, ErrorText); });
}

void TPredRegXMLImporter::WriteProtocolRows(int32_t PredRegKey, const std::string& ErrorText) {
  // Opens no transaction itself: the caller must have one that covers the protocol tables. An
  // empty ErrorText means accepted, and PredRegKey 0 means that there is no registration to link.
  Owned<TDataSet> protocol(OpenEmptyTable(DB(), "PROT_IMP"));
  protocol->Append();
  protocol->FieldByName("ДатаПрием")->SetAsDateTime(std::floor(StartTime));
  protocol->FieldByName("ВремПрием")->SetAsDateTime(StartTime - std::floor(StartTime));
  // ProcessFile looks for code 1 to recognise a file already imported, so the two places must use
  // the same value.
  protocol->FieldByName("КодЗагруз")->SetAsInteger(ErrorText.empty() ? 1 : 2);
  // A name that the database cannot hold is kept in its storable form,
  // so that the protocol of its refusal is written all the same.
  protocol->FieldByName("XML-файл")
      ->SetAsString(OemStorableText(ExtractFileName(Source().GetCurrentFileName())));
  if (Source().GetIsCurrentArchive())
    protocol->FieldByName("ZIP-архив")
        ->SetAsString(OemStorableText(ExtractFileName(Source().GetCurrentArchiveName())));
  protocol->Post();
  // The error row and the registration link both refer to this key, so the protocol record is
  // posted before they are written.
  const int32_t protocolKey = protocol->FieldByName("ПротПриема")->AsInteger();
  if (!ErrorText.empty()) {
    Owned<TDataSet> error(OpenEmptyTable(DB(), "IMP_ER"));
    error->Append();
    error->FieldByName("ПротПриема")->SetAsInteger(protocolKey);
    error->FieldByName("ТекстОшиб")->SetAsString(OemStorableText(ErrorText));
    error->Post();
  }
  if (PredRegKey != 0) {
    Owned<TDataSet> link(OpenEmptyTable(DB(), "IMP_REG"));
    link->Append();
    link->FieldByName("КодПредРег")->SetAsInteger(PredRegKey);
    link->FieldByName("ПротПриема")->SetAsInteger(protocolKey);
    link->Post();
  }
}

void TPredRegXMLImporter::WriteToLog() {
  WriteLogWith([&] {
    Log->Write(" ");
    Log->TimeStamp(StartTime);
    Log->WriteHeader("ПРОТОКОЛ ПРИЁМА ДАННЫХ ИЗ ИНЫХ ПРОГРАММ");
    const auto& details = Source().Details();
    bool anyDetails = false;
    // Details can exist without an error text, so their number alone does not tell whether the
    // table of errors is needed.
    for (const auto& [name, d] : details) anyDetails |= !d->ErrorText.empty();
    // The short message appears only when nothing was accepted and there is nothing to report. A
    // run with refused files alone still gets its errors and a count of zero.
    if (accepted_ == 0 && Source().Messages().empty() && !anyDetails) {
      Log->Write("Нет данных для импорта.");
    } else {
      if (anyDetails) {
        Log->Write("Ошибки приёма:");
        Log->TableStart({25, 50, 50}, {"Имя файла", "Текст ошибки", "Данные файла импорта"},
                        {".gG(_", " ", " "}, false);
        bool first = true;
        for (const auto& [name, d] : details) {
          if (d->ErrorText.empty()) continue;
          Log->TableRow({ExtractFileName(name), d->ErrorText, d->PersonDescription}, !first);
          // Cleared only after a row has been written, so skipped entries do not affect how the
          // first row is treated.
          first = false;
        }
        Log->TableEnd();
      }
      WriteFileSourceErrors();
      // Partly accepted files are included in accepted_. With 5 accepted and 2 of them partly, the
      // log gives 3 in full and 2 partly.
      const int32_t full = accepted_ - partly_;
      const auto count = [](int32_t n) {
        // Russian needs three noun forms, as in 1 регистрация, 2 регистрации, 5 регистраций, and
        // the verb before the count is matched to the same number.
        return Format("%d %s", n,
                      GetWordForm(n, "регистрация", "регистрации", "регистраций").c_str());
      };
      Log->Write(Format("Успешно %s %s.",
                        GetWordForm(full, "принята", "принято", "принято").c_str(),
                        count(full).c_str()));
      if (partly_ > 0)
        Log->Write(Format("%s частично %s.",
                          GetWordForm(partly_, "Принята", "Принято", "Принято").c_str(),
                          count(partly_).c_str()));
    }
  });
}

void ImportPredRegFromXML(TCustomConnection* Connection) {
  // The importer gets the same log name as the call that shows the log, so the user sees the
  // protocol of this run. The importer lives only for the duration of Execute.
  RunShowingImportLog(kPredRegLogName, [&] {
    MakeOwned<TPredRegXMLImporter>(Connection, kPredRegLogName, "IMPORT", "SAVE", "ERROR")
        ->Execute();
  });
}
