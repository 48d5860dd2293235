// The shared vocabulary of the database side: data types, request kinds,
// logical operations and aggregate functions with their fixed ordinals; the
// per-type size and text-width tables; the database exception `EDBException`
// with its table of texts; transfer chains (paths of linked tables) and field
// lists; and a few helpers that the schema, the data layer and the request
// model share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"

class TObject;

// Ordinals are stored in description files and passed between libraries:
// the order of every enumeration here is fixed.
enum DataType : uint8_t {
  indNone,
  indASCII,
  indBoolean,
  indChar,
  indDate,
  indMemo,
  indStr,
  indTime,
  indWordFlag,
  indShortInt,
  indByte,
  indInteger,
  indWord,
  indLongInt,
  indSingle,
  indReal,
  indComp,
  indDouble,
  indExtended,
  indSet,
  indPeriod,
  indCode,
  indBinary,
  indRecordId,
  indLargeInt,
  indBcd,
  indFMTBcd
};
inline constexpr int kDataTypeCount = indFMTBcd + 1;
// The data type of a type byte: its low 7 bits (bit 7 is a mark of the
// table layer).
inline DataType BaseType(uint8_t typeByte) { return static_cast<DataType>(typeByte & 0x7F); }

enum RequestType : uint8_t {
  slNone,
  slBetween,
  slEqual,
  slGreat,
  slGreatEqual,
  slInRange,
  slLess,
  slLessEqual,
  slNotBetween,
  slNotEqual,
  slNotGreat,
  slNotInRange,
  slNotLess,
  slWildCard,
  slWildCase,
  slCodeAll,
  slRootAll,
  slCodeLeaf,
  slRootLeaf,
  slCodeVassal,
  slRootVassal,
  slInList,
  slNotInList,
  slExistProperty,
  slAbsentProperty,
  slEntryInList,
  slNotEntryInList,
  slUserRequest,
  slSound,
  slDistinct,
  slOSK,
  slMin,
  slMax,
  slFullTextSearch
};
// The request kinds from slNone to slUserRequest.
using SelectType = RequestType;
inline constexpr RequestType kLastSelectType = slUserRequest;

enum lOperation : uint8_t { opNot, opAnd, opOr, opXor, opNewNot, opNewAnd, opNewOr, opNewXor };
enum FunCalcType : uint8_t {
  fFunNone,
  fCount,
  fSumma,
  fAverage,
  fMaximum,
  fMinimum,
  fDistinct,
  fFirst
};
enum Select : uint8_t {
  ftEqual,
  ftNotEqual,
  ftGreat,
  ftGreatEqual,
  ftLess,
  ftLessEqual,
  ftNotGreat,
  ftNotLess,
  ftWildCard,
  ftWildCase
};
enum Range : uint8_t { ftBetween, ftOutside, ftInside, ftOutWard };
enum SortType : uint8_t { stAscend, stDescend };
enum FieldKeyType : uint8_t { ktVirtual, ktTechnical, ktData, ktKey, ktUnical, ktMain };
enum TMaskOper : uint8_t { moFull, moPart, moNotPart, moNotFull };
enum DataSpec : uint8_t { isNonDigit, isSpecial, isDiap, isReal };
enum TFullTextEngine : uint8_t { fteNone, fteOracleText, fteLucene };
enum DelType : uint8_t { DelNone, DelDenied };
enum tUpdateMode : uint8_t { udmRecovery, udmTouch, udmNone };

// Bits of the visual flags byte of a schema field.
inline constexpr uint8_t kVisLeft = 0x01;
inline constexpr uint8_t kVisCenter = 0x02;
inline constexpr uint8_t kVisRight = 0x04;
inline constexpr uint8_t kVisShowNull = 0x08;
inline constexpr uint8_t kVisShowLeadingNull = 0x10;
inline constexpr uint8_t kVisSummable = 0x20;
inline constexpr uint8_t kVisThousandSep = 0x40;

// The stored size of a field and its characteristic: positions per level of
// a code, network-address bits of a record identifier.
struct FieldInfoType {
  uint8_t Size = 0;
  uint8_t Characteristic = 0;
};

// A database key or a table's own key: at most 8 bytes.
using CryptoKeyType = std::string;
inline constexpr size_t kMaxCryptoKeyLength = 8;

// Per-type tables, indexed by DataType. A size of 0 means that the field
// description gives it (codes, record identifiers, binary data) or that the
// value is not stored in the record (memo).
extern const std::array<const char*, kDataTypeCount> DataTypeToString;
extern const std::array<uint16_t, kDataTypeCount> LenArray;
extern const std::array<uint16_t, kDataTypeCount> LenStrArray;

// The oldest signature of the schema description file.
extern const char* const ConfigID;
// "Нет" and "Да " (with a trailing blank).
extern const std::array<const char*, 2> BoolStr;
extern const std::array<const char*, 3> stFullTextEngine;
// ".KAS", ".KDT", ".KDN", ".KDR", ".KSB".
extern const std::array<const char*, 5> extKsAllArr;

// The engine-wide default open mode of tables; 0 when none is set.
extern uint8_t DefModeOpen;

// The signed-in user's access level (0, as at load, switches access
// categories off) and access category: records whose "КатгДоступ" exceeds
// the category are hidden from the user.
extern int32_t UserAccessLevel;
extern int32_t AccessCategory;
// The signed-in user's private code (0 until someone signs in): technical
// fields record who entered and who is responsible for a record with it.
extern int64_t UserPrivateCode;
// The data type and the 16-bit size of the users table's private-code field
// (0 until someone signs in).
extern uint8_t UserPrivateCodeType;
extern int32_t UserPrivateCodeSize;
// The field number of the user's hierarchical code in the users table; 0
// until the login sets it.
extern int16_t fpUsCodeU;
// The rest of the signed-in session, set by the login and read by the
// DB-bound services: the code of the open session (0 when none), the
// station's code, the worker's name (at most kCurrWorkerLength characters),
// and the field numbers of the users and stations tables (0 until set).
extern int32_t Connection;
extern int32_t CurrStationCode;
inline constexpr size_t kCurrWorkerLength = 35;
extern std::string CurrWorker;
extern int16_t fpUsIdentU;
extern int16_t fpUsNameU;
extern int16_t fpUsLevel;
extern int16_t fpStIdentS;
extern int16_t fpStNameS;
// The name of the database the session works on, and the table-name area:
// the names of the tables in one block (nil and 0 until someone sets it).
extern std::string BDName;
extern const char* _FTabNameAddr;
extern int32_t _TabNamesSize;

// Value-to-text routines of the data layer, one per data type: (value,
// width, format flags, pattern, number, out text).
using TTypeToStrProc = void (*)(const void* value, uint16_t width, uint32_t flags,
                                const std::string& pattern, int32_t number, std::string& out);
// The routine of types without a text form: the empty text.
void None2st(const void* value, uint16_t width, uint32_t flags, const std::string& pattern,
             int32_t number, std::string& out);
// Every slot holds None2st until the data layer installs its converters.
extern std::array<TTypeToStrProc, kDataTypeCount> aTypeToStr;

// Whether flags match a mask under an operator: moFull all bits of the mask,
// moPart any of them, moNotPart not all, moNotFull none.
bool MaskMatches(uint32_t flags, uint32_t mask, TMaskOper oper);

// The padding kind of a text-format flag word: low bits 2 give 1, 4 give 2,
// anything else 0.
int PadNum(uint32_t flags);

// Error codes of EDBException with texts of their own.
inline constexpr int32_t kDbeNone = 0;
inline constexpr int32_t kDbeBadParam = 1;
inline constexpr int32_t kDbeReadOnlyInTrans = 2;
inline constexpr int32_t kDbePrevNotRolledBack = 3;
inline constexpr int32_t kDbeUserBreak = 4;
inline constexpr int32_t kDbeNoTimeToFinish = 5;
inline constexpr int32_t kDbeCannotRollBack = 6;
inline constexpr int32_t kDbeLockModeChange = 10;
inline constexpr int32_t kDbeRecordLockedTwice = 11;
inline constexpr int32_t kDbeFieldNotInDescr = 15;
inline constexpr int32_t kDbeMergeOwnHandler = 16;
inline constexpr int32_t kDbeCannotDelete = 17;
inline constexpr int32_t kDbeFieldTypeMismatch = 18;
// A table name of a description that cannot be a file name (too long, a
// path separator, "." or "..", a control character).
inline constexpr int32_t kDbeBadTableName = 19;
// A table's own folder that leads out of the database folder.
inline constexpr int32_t kDbeTableFolderOutside = 20;

// The database exception: a code and a message made from it (see
// DBErrorText).
class EDBException : public ESException {
  KALO_EXCEPTION(EDBException, ESException)
 public:
  EDBException(int32_t code, const std::string& tableName);
  int32_t ErrorCode() const { return code_; }

 private:
  int32_t code_;
};

// "Ошибка СУБД" CR <text of the code> CR ["Таблица : <name>.  "] "Код : <code>.".
std::string DBErrorText(int32_t code, const std::string& tableName);

// Raises a logged EError "Неверный номер записи для удаления. Номер %d, таблица %s".
[[noreturn]] void RaiseBadNumForDel(int32_t recordNumber, const std::string& tableName);

// Whether `module` carries the RCDATA resource that switches the framework
// to the older rights scheme; looked up on the first call and kept for the
// life of the process.
inline constexpr const char* kOldAuthorizationResource = "8ac85b081ea44b89b6140045b87d2493";
bool OldAuthorization(TModuleHandle module);

// Tells `obj` (nothing for nil) that its data description became invalid.
inline constexpr std::string_view kEvNotifyInvalid = "HG3YIXN50";
struct tEvent_NotifyInvalid {
  std::string Text;
};
void NotifyInvalid(TObject* obj, const std::string& text);

// Transfer chain: a path of linked tables. An entry says: in this table the
// link arrives at the source field and leaves by the destination field; -1
// means "not set". A chain is a heap object released with DisposeTransInfo;
// nil stands for "no chain".
struct tTransferEntry {
  TObject* Table = nullptr;
  int16_t SrcField = -1;
  int16_t DstField = -1;
  friend bool operator==(const tTransferEntry&, const tTransferEntry&) = default;
};
struct tTransferInfo {
  std::vector<tTransferEntry> Items;
  uint16_t Count() const { return static_cast<uint16_t>(Items.size()); }
};
using PTransferInfo = tTransferInfo*;

// nil for 0; else `count` entries with table nil and both fields -1.
PTransferInfo NewTransInfo(uint16_t count);
void DisposeTransInfo(PTransferInfo& chain);
PTransferInfo CopyTransInfo(const tTransferInfo* chain);
// a followed by b over their common table: a's entries, then b's with b's
// first entry in place of a's last (keeping a's last source field). A copy
// of a when b is nil; nil when the junction tables differ. `a` is required.
PTransferInfo ConcatTransInfo(const tTransferInfo* a, const tTransferInfo* b);
// The rest of b after the prefix a (the inverse of ConcatTransInfo); nil when
// b is nil, shorter than a or does not begin with a.
PTransferInfo SplitTransInfo(const tTransferInfo* a, const tTransferInfo* b);

// A list of field numbers of one owner.
struct tFieldList {
  TObject* Owner = nullptr;
  std::vector<int16_t> Fields;
  uint16_t Count() const { return static_cast<uint16_t>(Fields.size()); }
};
using PFieldList = tFieldList*;
// Owner and count set; the numbers are zero for the caller to fill.
PFieldList NewFieldList(TObject* owner, uint16_t count);
// The size of the stored block: 0 for nil, else 6 + 2 x count.
int SizeOfFieldList(const tFieldList* list);
void DisposeFieldList(PFieldList& list);
