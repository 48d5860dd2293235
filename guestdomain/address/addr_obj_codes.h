// The codes of one object of the address register ("ADDROBJ"): its nine
// position codes from the region down to the additional territory's part,
// the position of the object itself among them, and the request conditions
// that select the object, its ancestors and its descendants by those codes.
//
// A position whose code is all zeros is not used. The object's position is
// the one whose hierarchy level ("КодУровИер") the object has; its parent is
// the nearest used position above it.
#pragma once

#include <array>
#include <string>

#include "platform/rtl/interface.h"

class TCustomConnection;
class TDataSet;

inline constexpr int kAddrObjPositions = 9;
// The code fields of "ADDROBJ" by position, and the hierarchy level of each
// position.
inline constexpr std::array<const char*, kAddrObjPositions> CodeFieldNames = {
    "REGIONCODE", "AUTOCODE",   "AREACODE", "CITYCODE", "CTARCODE",
    "PLACECODE",  "STREETCODE", "EXTRCODE", "SEXTCODE"};
inline constexpr std::array<int, kAddrObjPositions> HierLevels = {1, 2, 3, 4, 5, 6, 7, 9, 10};

inline constexpr char SBadAddrObjLevel[] =
    "Ошибка получения кода адресного объекта: неверный уровень иерархии - %d.";
inline constexpr char SAddrObjNotFound[] =
    "Запись адресного объекта не найдена. Идентификатор объекта - \"%s\".";
inline constexpr char SUnknownCodesCondition[] =
    "Построение запроса по кодам адресного объекта. Неизвестный вид запроса - %d.";

class IAddrObjCodes : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{6AF9BB46-915D-43DC-B24B-629A3EE5DBB4}");
  static constexpr std::string_view Name = "IAddrObjCodes";
  // The hierarchy level of the object's position.
  virtual int GetHierLevel() = 0;
  // The nearest used position above the object's (1-based); false when
  // there is none.
  virtual bool HasParent(int& ParentPosition) = 0;
  // A copy moved to the parent: the object's own code becomes zeros and the
  // position the parent's. False (Codes untouched) without a parent.
  virtual bool TryGetParent(ComPtr<IAddrObjCodes>& Codes) = 0;
  virtual void Clone(ComPtr<IAddrObjCodes>& Codes) = 0;
  // Request condition texts: the codes of positions 1 up to the object's
  // equal to its own, with "КодУровИер" equal to its level (the object) or
  // greater (its descendants); with OnlyActual also "КодАктОбкт" = 1.
  virtual void GetObjectCondition(bool OnlyActual, std::string& Condition) = 0;
  virtual void GetDescendantsCondition(bool OnlyActual, std::string& Condition) = 0;
  // The object conditions of every ancestor joined by OR (and, with
  // OnlyActual, "КодАктОбкт" = 1); an object without ancestors gives a
  // condition that no row meets.
  virtual void GetParentsCondition(bool OnlyActual, std::string& Condition) = 0;
};

// The codes of the "ADDROBJ" row under the dataset's cursor, read as text.
// Contract: the dataset exists and is not empty. A level that is none of
// HierLevels raises ESException SBadAddrObjLevel.
void GetAddrObjCodesFromRec(TDataSet* DataSet, ComPtr<IAddrObjCodes>& Codes);
// The codes of the row whose "AOID" is AOID; a missing row raises
// ESException SAddrObjNotFound.
void GetAddrObjCodesByKey(TCustomConnection* Connection, const std::string& AOID,
                          ComPtr<IAddrObjCodes>& Codes);
