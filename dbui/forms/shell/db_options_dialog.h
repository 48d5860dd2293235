// "Параметры работы с БД": the station's options of database work, the
// answer to the data layer's request for its station-settings dialog
// ("2MPG2R0MO"). It shows DbParameters and the station name, checks the
// numbers while the user types, lets the engine propose the cache sizes
// and resolves the time server from the database's location; accepting
// puts the values back into DbParameters and the station name into
// DBStationName and the project configuration (writing the file is the
// caller's).
#pragma once

#include <vector>

#include "core/bus/sbase_class.h"

class TCustomForm;
class TEdit;
class TCheckBox;
class TAction;
class TIntegerValidator;

inline constexpr char kDbOptionsFrame[] = "{9919AD3E-5760-4038-8C82-F570CE2B9135}";
inline constexpr char kDbOptionsCaption[] = "Параметры работы с БД";

// The dialog's behaviour: the cache sizes follow the automatic-cache box,
// Define resolves the time server, and OK is refused while a number is not
// an integer in its range (the box the user left last may not have been
// checked yet). Dies with the dialog.
class tFormHandler : public TSBaseClass {
  KALO_CLASS(tFormHandler, TSBaseClass)
 public:
  tFormHandler(TCustomForm* Dialog, std::vector<TIntegerValidator*> Numbers);
  // Each cache edit is enabled exactly while the box is clear; a checked
  // box shows the engine's current limits in them.
  void CacheFollowsBox(TObject* Sender = nullptr);
  // With a first command-line parameter (the database's description file)
  // its time server replaces the typed one; without one nothing changes.
  void Define(TComEvent& Event);
  // The button of Define.
  void DefineClick(TObject* Sender);
  void hnd_CloseQuery(TComEvent& Event);

  TEdit* TimeServerEdit = nullptr;
  std::vector<TEdit*> CacheEdits;
  TCheckBox* AutoCacheBox = nullptr;
  TAction* DefineAction = nullptr;
  std::vector<TIntegerValidator*> Numbers;
};

// A new dialog filled from DbParameters (the caller's); not shown.
TCustomForm* CreateDbOptionsDialog();
// Takes the dialog's values (after OK). A station name the settings file
// would refuse raises CheckStationName's error and takes nothing.
void AcceptDbOptionsDialog(TCustomForm* Dialog);
// Shows the dialog modally; true when accepted and the values were taken.
bool ExecuteDbOptionsDialog();

// Install and remove the answer to "2MPG2R0MO".
void InstallNetCnfHandlers();
void RemoveNetCnfHandlers();
