#include "uiframework/forms/grids/dbgrid_utils.h"

#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/widgets/dbgrids.h"

namespace {

TField* GridField(TDBGrid* Grid, const std::string& FieldName) {
  TDataSet* ds = Grid->DataLink()->DataSet();
  if (ds == nullptr) DatabaseError(Format(_SFieldNotFound, FieldName.c_str()), nullptr);
  return ds->FieldByName(FieldName);
}

}  // namespace

bool TryFindColumn(TDBGrid* Grid, TField* Field, TColumn*& Column) {
  Column = nullptr;
  for (int c = 0; c < Grid->Columns()->Count(); ++c) {
    TColumn* column = Grid->Columns()->Items(c);
    if (Field != nullptr && column->Field() == Field) {
      Column = column;
      return true;
    }
  }
  return false;
}

bool TryFindColumn(TDBGrid* Grid, const TQualifiedName& QualifiedName, TColumn*& Column) {
  return TryFindColumn(Grid, GridField(Grid, QualifiedNameToString(QualifiedName)), Column);
}

bool TryFindColumn(TDBGrid* Grid, const std::string& FieldName, TColumn*& Column) {
  return TryFindColumn(Grid, GridField(Grid, FieldName), Column);
}

TColumn* FindColumn(TDBGrid* Grid, TField* Field) {
  TColumn* column = nullptr;
  if (!TryFindColumn(Grid, Field, column))
    throw EFindColumn(Format(_SColumnNotFound, Grid->Name().c_str(),
                             Field != nullptr ? Field->Name().c_str() : ""));
  return column;
}

TColumn* FindColumn(TDBGrid* Grid, const TQualifiedName& QualifiedName) {
  return FindColumn(Grid, GridField(Grid, QualifiedNameToString(QualifiedName)));
}

TColumn* FindColumn(TDBGrid* Grid, const std::string& FieldName) {
  return FindColumn(Grid, GridField(Grid, FieldName));
}
