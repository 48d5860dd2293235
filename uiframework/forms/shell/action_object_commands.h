// Row commands on action objects ("RTOBJ") work on the object's concrete
// part, the record of its kind's table ("RTOBJALG", "RTOBJTAB" or
// "RTOBJDSK") with the same "ОбъектДств": a new object first asks its kind
// and is entered in that table; the other commands take the part of the
// current object. The database's trigger makes the abstract record of a new
// part, and the list of action objects then moves to it.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "core/refs/safe_ref.h"
#include "platform/classes/dataset.h"

class TCustomConnection;

inline constexpr char _SObjectTypeCaption[] = "Выберите тип объекта";
inline constexpr char _SConcretePartNotFound[] =
    "Конкретная часть объекта действия не найдена. Код объекта: %d. Возможно, нарушена "
    "целостность БД.";
inline constexpr char _SUnknownObjectType[] =
    "Не удалось определить тип объекта действия. Код типа: %d.";

// Asks the kind of a new action object ("ВидОбДств" of "RTOBJTYP"); false
// when the user cancels. The default is a modal choice of "RTOBJTYP";
// tests replace it.
using TChooseObjectTypeProc = bool (*)(TCustomConnection* Connection, int32_t& Type);
extern TChooseObjectTypeProc ChooseObjectTypeProc;

// The application's answer to making a row command's dataset, for the
// table "RTOBJ" (the rights handlers install it).
void InstallActionObjectCommands(bool Install);

// Watches the concrete part a row command works on and dies with it: once
// a new part is stored, List moves to its action object.
class TDSHActionObjectSynchronize : public TSBaseClass {
  KALO_CLASS(TDSHActionObjectSynchronize, TSBaseClass)
 public:
  TDSHActionObjectSynchronize(TDataSet* List, TDataSet* Part);

 private:
  void hnd_BeforePost(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);

  Owned<TSafeRef> list_;
  bool inserting_ = false;
};
