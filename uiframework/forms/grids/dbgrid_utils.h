// The column of a data grid that shows a field: by the field object, by its
// qualified name or by its field name.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "descriptions/qualified_name.h"

class TDBGrid;
class TColumn;
class TField;

class EFindColumn : public EError {
  KALO_EXCEPTION(EFindColumn, EError)
 public:
  using EError::EError;
};

inline constexpr char _SColumnNotFound[] =
    "Не удалось найти запрошенную колонку сетки.\rИмя сетки: \"%s\"\rИмя поля: \"%s\".";

// The first column bound to Field; false when none.
bool TryFindColumn(TDBGrid* Grid, TField* Field, TColumn*& Column);
// The field is looked up in the grid's dataset first (its error when the
// dataset lacks it), then as above.
bool TryFindColumn(TDBGrid* Grid, const TQualifiedName& QualifiedName, TColumn*& Column);
bool TryFindColumn(TDBGrid* Grid, const std::string& FieldName, TColumn*& Column);
// As TryFindColumn; no column raises EFindColumn naming the grid and the
// field components.
TColumn* FindColumn(TDBGrid* Grid, TField* Field);
TColumn* FindColumn(TDBGrid* Grid, const TQualifiedName& QualifiedName);
TColumn* FindColumn(TDBGrid* Grid, const std::string& FieldName);
