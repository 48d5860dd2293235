#include "guestdomain/forms/address/street_requirement.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/text/strings.h"
#include "guestdomain/address/fias_restrictions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/widgets/qt_text.h"
#include "uiframework/datasets/key_lookups.h"

namespace {

bool AskByMessageBox(const std::string& SettlementName) {
  QMessageBox box(QMessageBox::Question, ToQString(SStreetQuestionTitle),
                  ToQString(Format(SStreetQuestionText, SettlementName.c_str())));
  box.setInformativeText(
      ToQString(std::string("Да: ") + SStreetQuestionYesNote + "\nНет: " + SStreetQuestionNoNote));
  QPushButton* yes = box.addButton(ToQString("Да"), QMessageBox::YesRole);
  box.addButton(ToQString("Нет"), QMessageBox::NoRole);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace

TStreetQuestionProc AskSaveWithoutStreet = &AskByMessageBox;

void TFVStreetRequirement::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (!WholeRecord || Field->FieldName() != "Улица" || !TrimSp(Field->AsString()).empty()) return;
  TDataSet* ds = Field->DataSet();
  const std::string town = TrimSp(ds->FieldByName("НаселПункт")->AsString());
  if (town.empty()) return;
  TCustomConnection* connection = ConnectionOfDataSet(ds);
  if (!HasActualDescendants(connection, town)) return;
  const std::string name =
      TrimSp(VarToStr(GetFieldByKey(connection, "ADDROBJ", "AOID", town, "FORMALNAME")));
  if (!AskSaveWithoutStreet(name)) throw EAbort("");
}
