/*
 * Sets the card up entirely in the constructor, attaching a validator to the record controller, a
 * mask to the number's edit and a requery to the owner's code.
 */
#include "guestdomain/forms/snils_card.h"

#include <QLineEdit>

#include "guestdomain/cards/number_validators.h"
#include "guestdomain/forms/requery_on_field_change.h"
#include "platform/widgets/edits.h"
#include "uiframework/forms/input/edit_frame.h"

TFHGuestcoreSNILS::TFHGuestcoreSNILS(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  new TGuestcoreSNILSValidator(GetRecordController());
  TWinControl* number = FindEditFrameByFieldName(Form, "СНИЛС", GetDataSet())->GetControl();
  // The mask applies only when the frame's control is a QLineEdit; another widget stays without
  // one.
  if (auto* edit = qobject_cast<QLineEdit*>(number->Widget()))
    edit->setInputMask(QtInputMask(kSNILSEditMask));
  InstallTableDataSourceRequery(Form, "TableDataSource_HOSTSIDE", "КодПрСтор");
}
