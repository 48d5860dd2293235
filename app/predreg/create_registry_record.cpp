/*
 * Turns one pre-registration into a registration and then deletes it. Run posts open edits, has
 * the address judged, lets Prepare derive the flags for the later steps, and goes on to
 * CreateForeign or CreateRussian. Both search for a person and a document first, then make through
 * CreateRecord what still has key 0, with the registration last because it stores the other keys.
 * Those keys pass from step to step in fields such as person_ and document_, where 0 means not
 * there yet. A step that returns false ends the run before Finish, so the pre-registration stays.
 */
#include "app/predreg/create_registry_record.h"

#include "app/cards/preset_reg_number.h"
#include "app/cards/reg_rf_choices.h"
#include "app/predreg/created_record_source.h"
#include "app/predreg/creation_messages.h"
#include "app/predreg/duplicate_selector.h"
#include "app/workspace/new_record_form.h"
#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/field_helpers.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/input/compound_keys.h"
#include "uiframework/input/record_control.h"

using predreg::TFieldPairs;
using predreg::TWhose;

namespace {

constexpr int32_t kRussianState = 172;
constexpr int32_t kFiasAddress = 1;
constexpr int32_t kImportedInput = 2;

// While it lives the record's controller validates nothing and the
// duplicate-key check is skipped.
class TUncheckedPrepost {
 public:
  // Both switches are undone on destruction, also when the post throws. The object therefore
  // belongs in a block that ends before the record's final post.
  explicit TUncheckedPrepost(TDataSet* Record)
      : record_(Record), validation_(GetRecordController(Record)) {
    record_->AddAttr(kNoDuplicateControlAttr);
  }
  ~TUncheckedPrepost() { record_->DeleteAttr(kNoDuplicateControlAttr); }
  TUncheckedPrepost(const TUncheckedPrepost&) = delete;
  TUncheckedPrepost& operator=(const TUncheckedPrepost&) = delete;

 private:
  TDataSet* record_;
  TValidationPause validation_;
};

bool IsSet(TField* Field) { return !Field->IsNull() && !Field->AsString().empty(); }

// Gives 0 for an unset field, which callers read as no key. A field that holds 0 gives the same
// result, so the two cases look alike here.
int32_t KeyOf(TField* Field) { return IsSet(Field) ? Field->AsInteger() : 0; }

// One ASCII letter is enough, so a name in mixed script counts as Latin, while empty text gives
// false.
bool HasLatinLetter(const std::string& Text) {
  for (char c : Text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

// The first record of Table that Limits select, 0 when none.
int32_t FirstFound(TCustomConnection* Connection, const std::string& Table, const char* Key,
                   const std::string& Limits) {
  Owned<TDataSet> found(SelectByReqStr(Connection, Table, Limits));
  return found->IsEmpty() ? 0 : found->FieldByName(Key)->AsInteger();
}

// The address dialog: OK accepts the address that is no FIAS address.
bool AcceptNonFiasAddress() {
  TComponent* frame = LoadComponent(nullptr, kAddressDialogFrame);
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(As<TControl>(frame), _SAddressCaption));
  NameDialogButtons(dialog.get(), _SAddressContinue, _SAddressCheck);
  TCustomForm* shown = dialog.get();
  // The event must go out before ShowModal, which does not return until the dialog closes. A
  // result other than mrOk, such as closing the window, is a refusal.
  SendEvent(GetAppEventList(), kEvCreateRegistryWindowShown, &shown);
  return dialog->ShowModal() == mrOk;
}

// In a pair the target field comes first and the pre-registration's field second: "Серия" of the
// registration is filled from "Серия ДПП". Swapped names would be looked up in the wrong dataset.
const TFieldPairs kRegistryFields = {{"Серия", "Серия ДПП"},
                                     {"НомерДокум", "Номер ДПП"},
                                     {"СрокДейств", "Срок ДПП"},
                                     {"АдрРегистр", "Адрес М/П"},
                                     {"СвязьИГ", "ТипСвязи"},
                                     {"ДатаРегист", "ДатаРегист"},
                                     {"ДатаУбытПл", "ДатаУбытия"},
                                     {"КодЦелиВиз", "ПКодЦелиВ"},
                                     {"Кратность", "ПКратность"},
                                     {"КодЦели", "МКодЦели"},
                                     {"МК_Серия", "МСерия"},
                                     {"МК_Номер", "МНомер"},
                                     {"КодКПП", "МКодКПП"},
                                     {"ДатаВъезда", "МДатаВъезд"},
                                     {"СрокПребыв", "МСрокПреб"},
                                     {"Категория", "ПКатегория"},
                                     {"Срок", "ПСрок"},
                                     {"ДатаВыдачи", "Выдан ДПП"},
                                     {"ДействС", "ПДействС"},
                                     {"Комната", "Комната"},
                                     {"ИдентВизы", "ПИдентиф"},
                                     {"КодОргФМС", "ПКодОргФМС"},
                                     {"КемВыдан", "ПКемВыдан"},
                                     {"ДатаРеш", "ПДатаРеш"},
                                     {"НомерРеш", "ПНомерРеш"},
                                     {"КодВидДок", "Вид ДПП"}};

const TFieldPairs kRegRFFields = {{"ДатаВыбыт", "ДатаУбытия"}, {"СвязьРФ", "ТипСвязи"},
                                  {"КодАдреса", "КодАдреса"},  {"Комната", "Комната"},
                                  {"АдрРегистр", "Адрес М/П"}, {"ДатаРегист", "ДатаРегист"}};

const TFieldPairs kDocumentFields = {{"КодВидДок", "Вид ДУЛ"},    {"Серия", "Серия ДУЛ"},
                                     {"НомерДокум", "Номер ДУЛ"}, {"СрокДейств", "Срок ДУЛ"},
                                     {"ДатаВыдачи", "Выдан ДУЛ"}, {"КемВыдан", "КемВыдан"},
                                     {"КодОргФМС", "КодОргФМС"}};

TFieldPairs Same(std::initializer_list<const char*> Names) {
  TFieldPairs pairs;
  for (const char* name : Names) pairs.emplace_back(name, name);
  return pairs;
}

}  // namespace

TCreateRegistryRecord::TCreateRegistryRecord(TCustomConnection* Connection, bool Unattended,
                                             TDataSet* PreReg)
    : connection_(Connection), unattended_(Unattended), preReg_(PreReg) {}

int TCreateRegistryRecord::Run() {
  // Open edits are posted first, so the searches and copies work on a finished row. If this post
  // fails, the error leaves Run before anything is made.
  if (preReg_->State() == dsEdit || preReg_->State() == dsInsert) preReg_->Post();
  if (!AddressAccepted()) {
    preReg_->FieldByName("КодАдреса")->FocusControl();
    return kRegistryAddressRefused;
  }
  Prepare();
  if (!(russian_ ? CreateRussian() : CreateForeign())) return kRegistryCancelled;
  Finish();
  return kRegistryCreated;
}

// An address key takes precedence over the address text. A FIAS address passes; another one passes
// in a batch or when the user accepts it, and a key with no row in ADDRESS counts as non-FIAS.
// Without a key, a filled "АдрМЖСтрок" is refused in both modes, in a batch without the message.
// With neither, the run goes on.
bool TCreateRegistryRecord::AddressAccepted() {
  TField* address = preReg_->FieldByName("КодАдреса");
  if (KeyOf(address) != 0) {
    Owned<TDataSet> row(
        SelectByReqStr(connection_, "ADDRESS", GetSelectStr("КодАдреса", slEqual, KeyOf(address))));
    const bool fias = !row->IsEmpty() && KeyOf(row->FieldByName("ТипАдреса")) == kFiasAddress;
    return fias || unattended_ || AcceptNonFiasAddress();
  }
  if (IsSet(preReg_->FieldByName("АдрМЖСтрок"))) {
    if (!unattended_) ShowCreationMessage(_SAddressAsText, mtWarning, MsgDlgButtons({mbOK}), mbOK);
    return false;
  }
  return true;
}

void TCreateRegistryRecord::Prepare() {
  // Clears what an earlier Run may have left. A stale representative_ would otherwise be written
  // into the registration of a guest who has no representative.
  person_ = document_ = reprPerson_ = reprDocument_ = representative_ = registration_ = 0;
  imported_ = KeyOf(preReg_->FieldByName("КодРежВвод")) == kImportedInput;
  ownDocument_ = KeyOf(preReg_->FieldByName("ТипСвязи")) == 1;
  russian_ = KeyOf(preReg_->FieldByName("КодГос-ва")) == kRussianState;
  hasRepresentative_ = false;
  if (russian_) return;
  cyrillicNames_ = true;
  // The three names are judged together: with "SMITH" in "Фамилия" and "Иван" in "Имя" the flag
  // turns false for the whole name.
  for (const char* name : {"Фамилия", "Имя", "Отчество"})
    if (HasLatinLetter(preReg_->FieldByName(name)->AsString())) cyrillicNames_ = false;
  const auto anySet = [this](std::initializer_list<const char*> Names) {
    for (const char* name : Names)
      if (IsSet(preReg_->FieldByName(name))) return true;
    return false;
  };
  // Three things are needed together: a state, at least one name or birth date, and at least one
  // document detail. A state and a surname alone leave the flag false, and no representative is
  // looked for.
  hasRepresentative_ = IsSet(preReg_->FieldByName("ЗКодГос-ва")) &&
                       anySet({"ЗИмя", "ЗИмяЛат", "ЗФамилия", "ЗФамилЛат", "ЗОтчество",
                               "ЗОтчестЛат", "ЗДатаРожд"}) &&
                       anySet({"ЗКодВидДок", "ЗСерия", "ЗНомерДок"});
  representativeRussian_ = KeyOf(preReg_->FieldByName("ЗКодГос-ва")) == kRussianState;
}

// True covers both results that let the run go on: Person holds a record to reuse, or 0 when a new
// one has to be made. False comes from leaving the dialog.
bool TCreateRegistryRecord::FindPerson(TWhose Whose, bool Russian, int32_t& Person) {
  Person = 0;
  const predreg::TPersonMatch match =
      predreg::PersonMatch(Whose, Russian, Whose == TWhose::Guest && !cyrillicNames_);
  Owned<TDataSet> fields(OpenEmptyTable(connection_, match.Table));
  // The strict rule is the loose one plus extra fields, so a strict match would also fit the loose
  // rule. Trying it first spares the user the dialog when a record fits fully.
  TFieldPairs strict = match.Loose;
  strict.insert(strict.end(), match.StrictExtra.begin(), match.StrictExtra.end());
  Person = FirstFound(connection_, match.Table, match.Key,
                      predreg::EqualLimits(fields.get(), preReg_, strict));
  if (Person != 0) return true;
  const std::string loose = predreg::EqualLimits(fields.get(), preReg_, match.Loose);
  const int32_t first = FirstFound(connection_, match.Table, match.Key, loose);
  if (first == 0) return true;
  TDuplicatePersonSelector selector(connection_, Russian);
  Variant chosen;
  if (!selector.Select(match.Table, loose, first, chosen)) return false;
  Person = chosen.IsNull() ? 0 : static_cast<int32_t>(chosen.ToInt64());
  return true;
}

bool TCreateRegistryRecord::FindDocument(TWhose Whose, bool Russian, int32_t& Person,
                                         int32_t& Document) {
  // The searches share the equality on the document's fields and differ in who may already use it.
  // The first three take a hit silently, starting with documents linked to this person; what
  // remains, used under the other relation or by a representative, is left to the user.
  Document = 0;
  Owned<TDataSet> fields(OpenEmptyTable(connection_, "DOCUMENT"));
  const std::string equal =
      predreg::EqualLimits(fields.get(), preReg_, predreg::DocumentMatch(Whose));
  const predreg::TDocumentLinks links = predreg::DocumentLinks(Russian);
  const auto found = [&](const std::string& Limits) {
    return FirstFound(connection_, "DOCUMENT", "КодДокум", predreg::All(equal + Limits));
  };
  if (Person != 0 && (Document = found(predreg::LinkedToPerson(links, Person))) != 0) return true;
  // A guest whose relation key is not 1 takes an equal document whoever uses it, so no limit is
  // added. If that finds nothing, the later searches, which narrow the same equality, find nothing
  // either and no dialog opens.
  const bool anyEqual = Whose == TWhose::Guest && !ownDocument_;
  if ((Document = found(anyEqual ? std::string() : predreg::UsedWithRelation(links, false))) != 0)
    return true;
  if ((Document = found(predreg::NotReferenced())) != 0) return true;
  const std::string others =
      predreg::All(equal + GetListSelects(opOr, false,
                                          predreg::UsedWithRelation(links, true) +
                                              predreg::UsedByRepresentative()));
  const int32_t first = FirstFound(connection_, "DOCUMENT", "КодДокум", others);
  if (first == 0) return true;
  TDuplicateDocumentSelector selector(connection_, Russian);
  Variant chosen;
  // The dialog may also replace Person, so callers test the person's key for 0 after this method
  // and not before. If Person was 0 and the chosen document brings owner 57, no new person is
  // made. A null choice gives document 0.
  if (!selector.SelectDocument(others, first, chosen, Person)) return false;
  Document = chosen.IsNull() ? 0 : static_cast<int32_t>(chosen.ToInt64());
  return true;
}

void TCreateRegistryRecord::Copy(TDataSet* Target, const TFieldPairs& Pairs) const {
  for (const auto& [target, source] : Pairs) {
    TField* from = preReg_->FieldByName(source);
    // Unset source fields are skipped and not written as null, so a value the new record already
    // holds is kept.
    if (IsSet(from)) Target->FieldByName(target)->SetAsVariant(from->AsVariant());
  }
}

// Fill runs before the post and before the card is shown, so a card that opens after a failed
// direct post still holds the copied values for the user to correct. Key is written on success and
// left alone on false.
bool TCreateRegistryRecord::CreateRecord(const std::string& Table, const char* KeyField,
                                         bool Direct, bool Source,
                                         const std::function<void(TDataSet*, TForm*)>& Fill,
                                         int32_t& Key) {
  TForm* madeCard = nullptr;
  TDataSet* madeRecord = nullptr;
  CreateNewRecordForm(connection_, Table, madeCard, madeRecord,
                      {{kNoAutoRegNumberAttr}, kEvCreateRegistryWindowShown});
  Owned<TForm> card(madeCard);
  Owned<TDataSet> record(madeRecord);
  Contract(record != nullptr && card != nullptr, "The new record's card is made");
  if (Source) {
    auto* form = As<tCommonViewEditForm>(card.get());
    if (form != nullptr) {
      // The card owns the frame, so nothing deletes it here. It gets the keys known so far: on the
      // card of a representative's person, person_ is still 0.
      new TCreatedRecordSourceFrame(form, KeyOf(preReg_->FieldByName("КодПредРег")), russian_,
                                    person_, representative_);
    }
  }
  Fill(record.get(), card.get());
  bool posted = false;
  if (Direct) {
    try {
      WrappedPost(record.get());
      posted = true;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
      MessageBox(os::AnsiToOem(e.Message()), kMbKindError | kMbOk);
    }
  }
  if (!posted && card->ShowModal() != mrOk) return false;
  Key = record->FieldByName(KeyField)->AsInteger();
  return true;
}

bool TCreateRegistryRecord::TakeRepresentative() {
  const bool russian = representativeRussian_;
  if (!FindPerson(TWhose::Representative, russian, reprPerson_)) return false;
  if (!FindDocument(TWhose::Representative, russian, reprPerson_, reprDocument_)) return false;
  const char* personTable = russian ? "PERS_RF" : "PERSON";
  // The key column has the same name in LEG_REPR as in the person's own table, so personKey serves
  // for both.
  const char* personKey = russian ? "КодЛицаРФ" : "КодЛица";
  if (reprPerson_ == 0) {
    const TFieldPairs fields =
        russian ? TFieldPairs{{"Фамилия", "ЗФамилия"},     {"Имя", "ЗИмя"},
                              {"Отчество", "ЗОтчество"},   {"КодГос-ва", "ЗКодГос-ва"},
                              {"ДатаРожден", "ЗДатаРожд"}, {"КодПола", "ЗКодПола"},
                              {"МестоРожд", "ЗМестоРожд"}, {"Регион", "ЗРегион"},
                              {"Район", "ЗРайон"},         {"Город", "ЗГород"},
                              {"НасПункт", "ЗНасПункт"}}
                : TFieldPairs{{"Фамилия", "ЗФамилия"},
                              {"ФамилияЛат", "ЗФамилЛат"},
                              {"Имя", "ЗИмя"},
                              {"ИмяЛат", "ЗИмяЛат"},
                              {"Отчество", "ЗОтчество"},
                              {"ОтчествЛат", "ЗОтчестЛат"},
                              {"КодГос-ва", "ЗКодГос-ва"},
                              {"ДатаРожден", "ЗДатаРожд"},
                              {"КодПола", "ЗКодПола"},
                              {"МестоРожд", "ЗМестоРожд"},
                              {"НасПункт", "ЗНасПункт"}};
    if (!CreateRecord(
            personTable, personKey, true, true,
            [&](TDataSet* Record, TForm*) { Copy(Record, fields); }, reprPerson_))
      return false;
  }
  // Both keys must match for a row to be reused: one that joins person 12 with document 30 does
  // not serve person 12 with document 31.
  representative_ = FirstFound(connection_, "LEG_REPR", "КодЗакПред",
                               predreg::All(GetSelectStr(personKey, slEqual, reprPerson_) +
                                            GetSelectStr("КодДокум", slEqual, reprDocument_)));
  if (representative_ != 0) return true;
  return CreateRecord(
      "LEG_REPR", "КодЗакПред", true, true,
      [&](TDataSet* Record, TForm*) {
        Record->FieldByName(personKey)->SetAsInteger(reprPerson_);
        if (reprDocument_ != 0) Record->FieldByName("КодДокум")->SetAsInteger(reprDocument_);
      },
      representative_);
}

bool TCreateRegistryRecord::CreateForeign() {
  // The representative comes first, because the guest's cards show representative_ and the
  // registration stores it.
  if (hasRepresentative_ && !TakeRepresentative()) return false;
  if (!FindPerson(TWhose::Guest, false, person_)) return false;
  if (!FindDocument(TWhose::Guest, false, person_, document_)) return false;
  if (person_ == 0) {
    // An imported record has both spellings, and each goes to the field of the same name.
    // Otherwise the plain name fields hold whichever script was entered: "SMITH" in "Фамилия" goes
    // to "ФамилияЛат", and the Cyrillic field is left alone.
    const TFieldPairs names =
        imported_ ? Same({"Фамилия", "Имя", "Отчество", "ФамилияЛат", "ИмяЛат", "ОтчествЛат"})
        : cyrillicNames_
            ? Same({"Фамилия", "Имя", "Отчество"})
            : TFieldPairs{{"ФамилияЛат", "Фамилия"}, {"ИмяЛат", "Имя"}, {"ОтчествЛат", "Отчество"}};
    const TFieldPairs rest = Same({"КодГос-ва", "ДатаРожден", "КодПола", "МестоРожд", "НасПункт"});
    if (!CreateRecord(
            "PERSON", "КодЛица", true, true,
            [&](TDataSet* Record, TForm*) {
              Copy(Record, names);
              Copy(Record, rest);
            },
            person_))
      return false;
  }
  return CreateDocumentAndRegistration();
}

bool TCreateRegistryRecord::CreateRussian() {
  if (!FindPerson(TWhose::Guest, true, person_)) return false;
  if (!FindDocument(TWhose::Guest, true, person_, document_)) return false;
  if (person_ == 0 &&
      !CreateRecord(
          "PERS_RF", "КодЛицаРФ", true, true,
          [&](TDataSet* Record, TForm*) {
            Copy(Record, Same({"Фамилия", "Имя", "Отчество", "КодГос-ва", "ДатаРожден", "КодПола",
                               "МестоРожд", "Регион", "Район", "Город", "НасПункт"}));
          },
          person_))
    return false;
  return CreateDocumentAndRegistration();
}

bool TCreateRegistryRecord::CreateDocumentAndRegistration() {
  // The document must exist before the registration is filled, since both fill methods write
  // document_ into the new row. The new document itself gets no person key.
  if (document_ == 0 &&
      !CreateRecord(
          "DOCUMENT", "КодДокум", true, true,
          [&](TDataSet* Record, TForm*) { Copy(Record, kDocumentFields); }, document_))
    return false;
  if (russian_) {
    return CreateRecord(
        "REG_RF", "КодРегРФ", unattended_, false,
        [this](TDataSet* Record, TForm* Card) { FillRegRF(Record, Card); }, registration_);
  }
  return CreateRecord(
      "REGISTRY", "КодРегистр", unattended_, false,
      [this](TDataSet* Record, TForm* Card) { FillRegistry(Record, Card); }, registration_);
}

void TCreateRegistryRecord::FillRegistry(TDataSet* Record, TForm*) {
  Record->FieldByName("КодЛица")->SetAsInteger(person_);
  Record->FieldByName("ДокумИГ")->SetAsInteger(document_);
  if (representative_ != 0) Record->FieldByName("КодЗакПред")->SetAsInteger(representative_);
  Copy(Record, kRegistryFields);
  // The scans need the registration's key: the record is posted once
  // before they are copied, without the checks of a finished record.
  {
    // The pause covers this early post and ends with the block, so the later post of the finished
    // record is checked as usual.
    TUncheckedPrepost unchecked(Record);
    GetRecordController(Record)->PrepostData(false);
  }
  const Variant key = Record->FieldByName("КодРегистр")->AsVariant();
  Owned<TDataSet> scans(SelectByReqStr(
      connection_, "PR_FILE",
      GetSelectStr("КодПредРег", slEqual, KeyOf(preReg_->FieldByName("КодПредРег")))));
  // A selection of the registration's own scans (none yet), not an empty
  // open: the engine cannot add a new row to the result of an empty open, and
  // that refusal undid every copy.
  Owned<TDataSet> copies(SelectByReqStr(
      connection_, "REG_FILE",
      GetSelectStr("КодРегистр", slEqual, KeyOf(Record->FieldByName("КодРегистр")))));
  // The originals in PR_FILE stay until Finish, so a registration cancelled after this point does
  // not cost the pre-registration its scans. Without scans the loop does nothing.
  for (scans->First(); !scans->Eof(); scans->Next()) {
    copies->Append();
    CopyScanDataSetFieldValues(scans.get(), copies.get(), "КодРегистр", key);
    copies->Post();
  }
}

void TCreateRegistryRecord::FillRegRF(TDataSet* Record, TForm* Card) {
  Record->FieldByName("КодЛицаРФ")->SetAsInteger(person_);
  Record->FieldByName("ДокумРФ")->SetAsInteger(document_);
  Copy(Record, kRegRFFields);
  if (auto* form = As<tCommonViewEditForm>(Card))
    TFHPresetRegNumberOnAdd::GetOrCreate(form)->ProcessPreset(2);
  // Set even when the address is null, whereas Copy above skips an unset "КодАдреса".
  Record->set_Attr(kKeptAddressAttr, preReg_->FieldByName("КодАдреса")->AsVariant());
}

void TCreateRegistryRecord::Finish() {
  const int32_t preRegistration = KeyOf(preReg_->FieldByName("КодПредРег"));
  // The pre-registration's scans live in REG_FILE now; left in PR_FILE they
  // would block its deletion.
  InTransaction(connection_, {"PREDREG", "IMP_REG", "PR_FILE"}, [&] {
    Owned<TDataSet> accepted(SelectByReqStr(connection_, "IMP_REG",
                                            GetSelectStr("КодПредРег", slEqual, preRegistration)));
    // The IMP_REG row is optional, and without one this step is skipped. The column depends on the
    // guest: "КодРегРФ" for a Russian registration, "КодРегистр" for a foreign one.
    if (!accepted->IsEmpty()) {
      accepted->First();
      accepted->Edit();
      accepted->FieldByName(KeyFieldName())->SetAsInteger(registration_);
      accepted->Post();
    }
    Owned<TDataSet> scans(SelectByReqStr(connection_, "PR_FILE",
                                         GetSelectStr("КодПредРег", slEqual, preRegistration)));
    // Deleting shrinks the dataset, so the loop goes back to the first row until none is left.
    // Stepping on with Next would skip rows.
    while (!scans->IsEmpty()) {
      scans->First();
      scans->Delete();
    }
    // This deletion shares the transaction, so if it fails, the changes to IMP_REG and PR_FILE are
    // rolled back too. Afterwards preReg_ no longer stands on this record and must not be read for
    // its values.
    preReg_->Delete();
  });
}
