// The dialog of the field pairs of a group match: a grid of pairs (a field
// of the request's table beside its partner in the other table), to which
// groups of fields are added, whose cells are changed and whose rows are
// deleted. OK stores both lists in the request once they pair up.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bus/sbase_class.h"

class TAction;
class TCustomConnection;
class TForm;
class TStringGrid;
class tGrProjRequest;

inline constexpr char kFieldsPairLayout[] = "{C4B599E9-9381-4004-A354-461F398EAD59}";
inline constexpr char _SFieldsPairHint[] =
    "Выберите поля для сопоставления.\rПервый столбец: поля таблицы \"%s\"\rВторой столбец: поля таблицы \"%s\"";
inline constexpr char _SPickFields[] = "Необходимо выбрать %d полей";
inline constexpr char _SNoFields[] = "Не указаны поля.";

class tFieldsPairDlg : public TSBaseClass {
  KALO_CLASS(tFieldsPairDlg, TSBaseClass)
 public:
  // The pairs of Request whose fields are set.
  tFieldsPairDlg(TCustomConnection* Connection, tGrProjRequest& Request);
  ~tFieldsPairDlg() override;

  // Modal; stays until OK passes its checks or the user cancels. True on
  // OK: both lists replace the request's.
  bool ShowForm();
  // A group of the first table, then as many fields of the second.
  void Add();
  // The current cell: a field of the same type as its partner.
  void Change();
  void Delete();
  // The checks of OK: some pairs, and the model's check of the lists (its
  // message shown, the offending row selected).
  bool CanAccept();

  TForm* Form() const { return form_; }
  TStringGrid* Grid() const { return grid_; }
  TAction* Action(const char* Name) const;
  const std::vector<int16_t>& Fields(int Column) const { return fields_[Column]; }

 private:
  void Refresh();
  void hnd_Action(TObject* Sender);
  void hnd_DblClick(TComEvent& Event);

  TCustomConnection* connection_;
  tGrProjRequest& request_;
  TForm* form_;
  TStringGrid* grid_;
  std::vector<int16_t> fields_[2];
};
