// Rules on registration records that several windows and triggers share:
// the yearly numbering, whether a registration may still be corrected, the
// import mode of the state system and the hotel's settings read with them.
#pragma once

#include <cstdint>

class TCustomConnection;
class TDataSet;

inline constexpr char kFldRegistrationNumber[] = "N регистр";
inline constexpr char kFldRegistrationDate[] = "ДатаРегист";

// The largest "N регистр" of the dataset's table among the records whose
// "ДатаРегист" lies in the calendar year of the dataset's "ДатаРегист";
// 0 when there is none. Read through the dataset's service connection.
int32_t GetLastRegistrationNumber(TDataSet* DataSet);
// An empty "ДатаРегист" becomes today; "N регистр" the year's last + 1.
void AssignRegistrationNumber(TDataSet* DataSet);
void SetRegistrationDateToday(TDataSet* DataSet);

// A REGISTRY record may be corrected when it has no departure date, was
// accepted by the state system for registration or departure, and has no
// prepared export still waiting and no correction sent and not answered.
bool CanCorrectRegistration(TDataSet* DataSet);

// The state system loads this hotel's data by a scheme other than the
// standard one (the program settings' default import mode is not 1).
bool IsNonStandardImportMode(TCustomConnection* Connection);
// Warns and ends the calling operation silently (EAbort) in a non-standard
// import mode.
void CheckCorrectionAllowed(TCustomConnection* Connection);
// Asks the user to confirm a correction; anything but OK ends the calling
// operation silently (EAbort).
void ConfirmCorrection();

// The hotel's identifier in the state system is set.
bool ReadCompanyId(TCustomConnection* Connection);
// Scans of documents are checked unless "kalo.do_not_check_for_scans".
bool IsScansCheckNeeded(TCustomConnection* Connection);
