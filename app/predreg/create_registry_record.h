// Making a registration from a pre-registration ("PREDREG"): the person,
// the identity document and, for a foreign guest, the legal representative
// are found among the records already in the database or made anew, then
// the registration that links them ("REGISTRY" for a foreign guest,
// "REG_RF" for a citizen of Russia, state 172). Records already there are
// reused: a strict match silently, a looser one after the user's choice in
// the duplicate dialog. When the registration exists, its pre-registration
// is deleted and the import's list of accepted pre-registrations
// ("IMP_REG") names the registration instead, in one transaction.
//
// Every new record gets a card of its own; persons, documents and legal
// representatives are posted without showing it, the card appearing only
// when the post fails. The registration's card is shown in an interactive
// run and posted directly in an unattended one (a batch).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/predreg/predreg_match.h"
#include "core/bus/sbase_class.h"

class TCustomConnection;
class TDataSet;
class TForm;
class tCommonViewEditForm;

// The results of Run.
inline constexpr int kRegistryCreated = 0;
inline constexpr int kRegistryAddressRefused = 1;
inline constexpr int kRegistryCancelled = 2;

inline constexpr char kAddressDialogFrame[] = "{5BF378D4-E435-4350-97BF-83C52FE76A10}";
inline constexpr char _SAddressCaption[] = "Адрес места жительства";
inline constexpr char _SAddressContinue[] = "Продолжить";
inline constexpr char _SAddressCheck[] = "Проверить адрес в ФИАС";
inline constexpr char _SAddressAsText[] =
    "Адрес места жительства заполнен в строковом виде. Его необходимо преобразовать в адрес базы "
    "данных. Для этого:\r\n\r\n1) По полю «Адрес в БД» выйдите в список адресов;\r\n2) "
    "Проверьте наличие необходимого адреса среди списка адресов;\r\n3) Если нужный адрес в "
    "списке адресов отсутствует, то введите новый, а затем выберите его.";

class TCreateRegistryRecord : public TSBaseClass {
  KALO_CLASS(TCreateRegistryRecord, TSBaseClass)
 public:
  // PreReg: a dataset of "PREDREG" on the pre-registration; it and
  // Connection must outlive the run. Unattended: a batch, which accepts a
  // non-FIAS address and posts the registration without its card.
  TCreateRegistryRecord(TCustomConnection* Connection, bool Unattended, TDataSet* PreReg);

  // kRegistryCreated, kRegistryAddressRefused (the pre-registration's
  // address field is focused) or kRegistryCancelled (by the user, or a
  // record that could not be made; what was posted before stays). A failure
  // of the finishing transaction rolls it back and passes on.
  int Run();

  // The registration made (0 before).
  int32_t RegistrationKey() const { return registration_; }
  // "КодРегистр" or "КодРегРФ".
  const char* KeyFieldName() const { return russian_ ? "КодРегРФ" : "КодРегистр"; }

 private:
  bool AddressAccepted();
  void Prepare();
  bool CreateForeign();
  bool CreateRussian();
  // The guest's document when none was found, then the registration.
  bool CreateDocumentAndRegistration();
  // Runs the person rules of Whose; false when the user went back.
  bool FindPerson(predreg::TWhose Whose, bool Russian, int32_t& Person);
  // Runs the document rules; a set owner in the dialog replaces Person.
  bool FindDocument(predreg::TWhose Whose, bool Russian, int32_t& Person, int32_t& Document);
  bool TakeRepresentative();
  // Makes a record of Table filled by Fill and gives its key; Direct posts
  // it without showing its card unless the post fails. False when its card
  // was cancelled.
  bool CreateRecord(const std::string& Table, const char* KeyField, bool Direct, bool Source,
                    const std::function<void(TDataSet*, TForm*)>& Fill, int32_t& Key);
  // Copies the pre-registration's fields (target, source) that are set.
  void Copy(TDataSet* Target, const predreg::TFieldPairs& Pairs) const;
  void FillRegistry(TDataSet* Record, TForm* Card);
  void FillRegRF(TDataSet* Record, TForm* Card);
  void Finish();

  TCustomConnection* connection_;
  bool unattended_;
  TDataSet* preReg_;
  bool russian_ = false;
  bool imported_ = false;
  bool cyrillicNames_ = true;
  bool hasRepresentative_ = false;
  bool representativeRussian_ = false;
  bool ownDocument_ = false;
  int32_t person_ = 0, document_ = 0, reprPerson_ = 0, reprDocument_ = 0, representative_ = 0;
  int32_t registration_ = 0;
};
