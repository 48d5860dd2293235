// The database vocabulary's tables, the database exception's texts and the
// transfer-chain and field-list helpers.
#include "descriptions/db_const.h"

#include "core/bus/bus.h"
#include "platform/rtl/format.h"

const std::array<const char*, kDataTypeCount> DataTypeToString = {
    "",         "ASCII", "Boolean", "Char", "Date",    "Memo",     "Str",      "Time", "WFlag",
    "ShortInt", "Byte",  "Integer", "Word", "LongInt", "Single",   "Real",     "Comp", "Double",
    "Extended", "Set",   "Period",  "Code", "Binary",  "RecordID", "LargeInt", "Bcd",  "FMTBcd"};

const std::array<uint16_t, kDataTypeCount> LenArray = {
    0, 256, 1, 1, 2, 0, 256, 4, 2, 1, 1, 2, 2, 4, 4, 6, 8, 8, 10, 32, 2, 0, 0, 0, 8, 34, 34};

const std::array<uint16_t, kDataTypeCount> LenStrArray = {
    0, 255, 3, 1, 8, 256, 255, 8, 16, 4, 3, 6, 5, 11, 9, 13, 21, 17, 21, 0, 8, 0, 0, 0, 20, 65, 65};

const char* const ConfigID = "N°1.7";
const std::array<const char*, 2> BoolStr = {"Нет", "Да "};
const std::array<const char*, 3> stFullTextEngine = {"", "ORACLE TEXT", "LUCENE"};
const std::array<const char*, 5> extKsAllArr = {".KAS", ".KDT", ".KDN", ".KDR", ".KSB"};

uint8_t DefModeOpen = 0;
int32_t UserAccessLevel = 0;
int64_t UserPrivateCode = 0;
uint8_t UserPrivateCodeType = 0;
int32_t UserPrivateCodeSize = 0;
int16_t fpUsCodeU = 0;
int32_t Connection = 0;
int32_t CurrStationCode = 0;
std::string CurrWorker;
int16_t fpUsIdentU = 0;
int16_t fpUsNameU = 0;
int16_t fpUsLevel = 0;
int16_t fpStIdentS = 0;
int16_t fpStNameS = 0;
std::string BDName;
const char* _FTabNameAddr = nullptr;
int32_t _TabNamesSize = 0;
int32_t AccessCategory = 0;

void None2st(const void*, uint16_t, uint32_t, const std::string&, int32_t, std::string& out) {
  out.clear();
}

std::array<TTypeToStrProc, kDataTypeCount> aTypeToStr = [] {
  std::array<TTypeToStrProc, kDataTypeCount> table;
  table.fill(&None2st);
  return table;
}();

bool MaskMatches(uint32_t flags, uint32_t mask, TMaskOper oper) {
  uint32_t masked = flags & mask;
  switch (oper) {
    case moFull:
      return masked == mask;
    case moPart:
      return masked != 0;
    case moNotPart:
      return masked != mask;
    case moNotFull:
      return masked == 0;
  }
  return false;
}

int PadNum(uint32_t flags) {
  switch (flags & 7) {
    case 2:
      return 1;
    case 4:
      return 2;
    default:
      return 0;
  }
}

namespace {

const char* BaseText(int32_t code) {
  switch (code) {
    case kDbeNone:
      return "Нет ошибки.";
    case kDbeBadParam:
      return "Неверный параметр (таблица).";
    case kDbeReadOnlyInTrans:
      return "Невозможно включение в транзакцию. Таблица открыта в режиме, не допускающем "
             "изменение данных.";
    case kDbePrevNotRolledBack:
      return "Не откатилась предыдущая.";
    case kDbeUserBreak:
      return "Прервано пользователем.";
    case kDbeNoTimeToFinish:
      return "Нет времени на завершение транзакции.";
    case kDbeCannotRollBack:
      return "Невозможно откатить транзакцию, данные повреждены";
    case kDbeLockModeChange:
      return "Изменение режима блокировок";
    case kDbeRecordLockedTwice:
      return "Повторная блокировка записи";
    case kDbeFieldNotInDescr:
      return "Поле таблицы отсутствует в описателе";
    case kDbeMergeOwnHandler:
      return "Слияние допустимо только из собственного обработчика таблицы";
    case kDbeCannotDelete:
      return "Невозможно удалить запись(и) в таблице";
    case kDbeFieldTypeMismatch:
      return "Не соответствие типов полей";
    case kDbeBadTableName:
      return "Недопустимое имя таблицы в описании схемы: имя таблицы должно быть простым именем "
             "файла не длиннее 8 символов.";
    case kDbeTableFolderOutside:
      return "Недопустимая папка таблицы в описании схемы: папка должна лежать внутри папки "
             "базы данных.";
    default:
      return "Неизвестная ошибка.";
  }
}

}  // namespace

std::string DBErrorText(int32_t code, const std::string& tableName) {
  std::string text = "Ошибка СУБД\r";
  text += BaseText(code);
  text += '\r';
  if (!tableName.empty()) text += "Таблица : " + tableName + ".  ";
  text += Format("Код : %d.", static_cast<int>(code));
  return text;
}

EDBException::EDBException(int32_t code, const std::string& tableName)
    : ESException(DBErrorText(code, tableName)), code_(code) {}

void RaiseBadNumForDel(int32_t recordNumber, const std::string& tableName) {
  throw ELog(EError(Format("Неверный номер записи для удаления. Номер %d, таблица %s",
                           static_cast<int>(recordNumber), tableName.c_str())),
             1);
}

bool OldAuthorization(TModuleHandle module) {
  static const bool old = IsResourceFound(kOldAuthorizationResource, RT_RCDATA, module);
  return old;
}

void NotifyInvalid(TObject* obj, const std::string& text) {
  if (obj == nullptr) return;
  tEvent_NotifyInvalid rec{text};
  SendEvent(obj, kEvNotifyInvalid, &rec);
}

PTransferInfo NewTransInfo(uint16_t count) {
  if (count == 0) return nullptr;
  auto* chain = new tTransferInfo;
  chain->Items.resize(count);
  return chain;
}

void DisposeTransInfo(PTransferInfo& chain) {
  delete chain;
  chain = nullptr;
}

PTransferInfo CopyTransInfo(const tTransferInfo* chain) {
  return chain == nullptr ? nullptr : new tTransferInfo(*chain);
}

PTransferInfo ConcatTransInfo(const tTransferInfo* a, const tTransferInfo* b) {
  Contract(a != nullptr && !a->Items.empty(), "ConcatTransInfo: первая цепочка не задана");
  if (b == nullptr || b->Items.empty()) return CopyTransInfo(a);
  const tTransferEntry& last = a->Items.back();
  if (last.Table != b->Items.front().Table) return nullptr;
  auto* chain = new tTransferInfo;
  chain->Items.assign(a->Items.begin(), a->Items.end() - 1);
  chain->Items.insert(chain->Items.end(), b->Items.begin(), b->Items.end());
  chain->Items[a->Items.size() - 1].SrcField = last.SrcField;
  return chain;
}

PTransferInfo SplitTransInfo(const tTransferInfo* a, const tTransferInfo* b) {
  if (b == nullptr) return nullptr;
  if (a == nullptr || a->Items.empty()) return CopyTransInfo(b);
  size_t n = a->Items.size();
  if (b->Items.size() < n) return nullptr;
  for (size_t i = 0; i < n; ++i) {
    const tTransferEntry& x = a->Items[i];
    const tTransferEntry& y = b->Items[i];
    if (x.Table != y.Table) return nullptr;
    // The last entry of the prefix is where the rest joins: only its arrival
    // is shared. The first entry's arrival belongs to no link.
    bool isFirst = i == 0, isLast = i == n - 1;
    if (!isLast && x.DstField != y.DstField) return nullptr;
    if (!isFirst && x.SrcField != y.SrcField) return nullptr;
    if (isFirst && isLast && x.SrcField != y.SrcField) return nullptr;
  }
  auto* chain = new tTransferInfo;
  chain->Items.assign(b->Items.begin() + static_cast<ptrdiff_t>(n - 1), b->Items.end());
  chain->Items.front().SrcField = -1;
  return chain;
}

PFieldList NewFieldList(TObject* owner, uint16_t count) {
  auto* list = new tFieldList;
  list->Owner = owner;
  list->Fields.assign(count, 0);
  return list;
}

int SizeOfFieldList(const tFieldList* list) {
  return list == nullptr ? 0 : 6 + 2 * static_cast<int>(list->Fields.size());
}

void DisposeFieldList(PFieldList& list) {
  delete list;
  list = nullptr;
}
