// The editor of a field comparison ("Сравнение полей"): its mode, its
// operands, its comparison and the difference it requires. The rules of
// the changes are in uiframework/requests/record_req_edits.h.
#include "dblayer/requests/record_req.h"

#include <cstring>
#include <vector>

#include "core/sys/message_box.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/arifm_op.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "uiframework/forms/input/enter_value.h"
#include "uiframework/forms/requests/diff_dialog.h"
#include "uiframework/forms/requests/field_pickers.h"
#include "uiframework/forms/requests/popup_list.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/forms/requests/user_req_editors.h"
#include "uiframework/requests/record_req_edits.h"
#include "uiframework/requests/tree_ops.h"

namespace {

using H = tRecordRequestHnd;

// The parts of the comparison that can be edited. Their places in the text depend on the mode, so
// PartOf translates a code into one of these; rpNone stands for a code with no part behind it.
enum tRecPart { rpMode, rpOperand1, rpOperand3, rpComparison, rpOperand2, rpOperand4, rpDiffKind,
                rpDiffValues, rpDiffValue, rpNone };

// Bits 1 to 8 set, bit 0 clear: the mask of an operand whose class is not restricted, such as the
// first one outside date-time mode.
constexpr TypeClassMask kEveryClass = 0x1FE;
// The row number is stored as the operation code and the current code preselects its row, so the
// order must stay that of the operation codes.
constexpr const char* kComparisons[] = {"равно",  "не равно", "меньше", "меньше или равно",
                                        "больше", "больше или равно"};
constexpr char kNonZero[] = "Необходимо ввести ненулевое значение";

// The first part has code 3. Code 5 gives i = 2, which is rpOperand3 in date-time mode but
// rpComparison otherwise, because the two time operands exist only in date-time mode. The last
// codes are 11 and 9; anything outside the range gives rpNone.
tRecPart PartOf(const H& h, int Code) {
  static constexpr tRecPart dateTime[] = {rpMode,       rpOperand1, rpOperand3,
                                          rpComparison, rpOperand2, rpOperand4,
                                          rpDiffKind,   rpDiffValues, rpDiffValue};
  static constexpr tRecPart other[] = {rpMode,     rpOperand1,   rpComparison, rpOperand2,
                                       rpDiffKind, rpDiffValues, rpDiffValue};
  const int i = Code - 3;
  if (h.CompareType == tcDateTime) return i >= 0 && i < 9 ? dateTime[i] : rpNone;
  return i >= 0 && i < 7 ? other[i] : rpNone;
}

// Returns a valid row or does not return: callers use the result as an index without a check,
// relying on RefuseEdit to leave the edit.
int Popup(TPoint Point, const std::vector<std::string>& Lines, int Selected) {
  TStringList list;
  for (const std::string& line : Lines) list.Add(line);
  const int chosen = ShowSelectItemForm(Point, &list, Selected);
  if (chosen < 0) RefuseEdit();
  return chosen;
}

void EditMode(H& h, TPoint Point) {
  const bool dateTime = h.CompareType == tcDateTime;
  // Row 1 is date-time, row 0 is field; the same order gives the preselected row.
  const bool chosen = Popup(Point, {"поле", "дата-время"}, dateTime ? 1 : 0) == 1;
  SetDateTimeMode(h, chosen);
}

// In date-time mode slots 1 and 2 hold dates and slots 3 and 4 times. Otherwise slots 1 and 2
// alone are used, and the second offers the classes comparable with the first.
void EditOperand(H& h, int Slot, TPoint Point, tReqEditor& Editor) {
  const bool dateTime = h.CompareType == tcDateTime;
  TypeClassMask mask = kEveryClass;
  if (Slot == 3 || Slot == 4)
    mask = tcm(tcTime);
  else if (dateTime)
    mask = tcm(tcDate);
  else if (Slot == 2)
    mask = ComparableClasses(GetTypeClass(h.OperandType(1)));
  TObject* table = h.Req->GetTable();
  const tTransferInfo* start = h.Operand(Slot);
  // The field at the end of the path is the one marked in the picker; -1 when the operand has no
  // path yet.
  const int field = start != nullptr && !start->Items.empty() ? start->Items.back().DstField : -1;
  PTransferInfo path =
      SelectFieldFromTree(Editor.GetDBConnection(), Point,
                          table != nullptr ? mdbapi::GetName(table) : "", field,
                          TypesOfClasses(mask), start, false, false, true, "");
  if (path == nullptr) RefuseEdit();
  // Outside date-time mode the first operand decides which classes the second may have, so its
  // change goes through ChangeFirstOperand. In date-time mode each slot has a fixed class and can
  // be set by itself.
  if (dateTime || Slot != 1)
    h.SetOperand(Slot, path);
  else
    ChangeFirstOperand(h, path);
}

// "Меньше на", "Больше не менее чем на", ...
std::string DifferenceTitle(const H& h) {
  // The wording depends on the direction and the kind: opLe with dtAtLeast gives "Меньше не менее
  // чем на".
  std::string title = h.Operation <= H::opLe ? "Меньше " : "Больше ";
  if (h.DifferenceType == H::dtAtLeast) return title + "не менее чем на";
  if (h.DifferenceType == H::dtAtMost) return title + "не более чем на";
  return title + "на";
}

void EditDifferenceKind(H& h, TPoint Point) {
  const TItemSet kinds = OfferedDifferenceKinds(h.Operation);
  if (kinds.none()) RefuseEdit();
  // Indexed by the kind code, so the order must follow the codes from dtNone to dtAtMost.
  const std::string lines[] = {"на произвольное значение",
                               CalendarDifference(h) ? "на значение/параметры" : "на значение/параметр",
                               "не менее чем...", "не более чем..."};
  std::vector<std::string> shown;
  // Maps a shown row back to its kind, since kinds not offered leave no gap in the list. With
  // kinds 0, 2 and 3 offered, row 1 is kind 2.
  std::vector<uint8_t> codes;
  for (uint8_t k = H::dtNone; k <= H::dtAtMost; ++k) {
    if (!kinds.test(k)) continue;
    shown.push_back(lines[k]);
    codes.push_back(k);
  }
  // Stays -1 when the current kind is not among those offered, and then no row is preselected.
  int selected = -1;
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == h.DifferenceType) selected = static_cast<int>(i);
  // An abandoned popup leaves through RefuseEdit before the assignment, so the old kind stays.
  h.DifferenceType = codes[static_cast<size_t>(Popup(Point, shown, selected))];
}

// The class of the difference value in the modes without a calendar.
TypeClass ValueClass(const H& h) { return static_cast<TypeClass>(h.CompareType); }

// Chooses where the difference comes from: a constant, a query parameter or a global parameter. A
// calendar difference has its own dialog that edits h directly. Without a difference there is
// nothing to choose.
void EditDifferenceValues(H& h, TPoint Point, tReqEditor& Editor) {
  if (h.DifferenceType == H::dtNone) RefuseEdit();
  if (CalendarDifference(h)) {
    tDiffDialogHandler dialog(h, DifferenceTitle(h), Editor.Flags());
    if (!dialog.ShowForm()) RefuseEdit();
    return;
  }
  const TItemSet types = TypesOfClasses(h.SlotMask(1));
  const std::vector<tGlobalParam> globals = GlobalParams(Editor, types);
  static constexpr LimitStyle kStyles[] = {lmValue, lmParam, lmGParam};
  // kStyles is indexed by the ParamType code. The last argument tells whether a global parameter
  // can be offered at all; globals.front() below needs a list that is not empty.
  const LimitStyle kind = SelectValueKind(Point, kStyles[h.ParamType[0]], !globals.empty());
  // Cleared only after the popup has answered, so abandoning it keeps the old source. A constant
  // needs no more than this; the two other kinds fill in the name and type below.
  h.ParamName[0].clear();
  h.ParamType[0] = H::ptConst;
  if (kind == lmParam) {
    const TypeClass cls = ValueClass(h);
    // A real parameter takes the size of the number operand's field.
    const tTransferInfo* number = h.Operand(1);
    const uint32_t size =
        cls == tcReal && number != nullptr && !number->Items.empty()
            ? mdbapi::FieldSpec(mdbapi::DescrOf(number->Items.back().Table), number->Items.back().DstField)
            : 0;
    h.ParamName[0] = FirstOrNewParam(Editor, types, WidestTypeOfClass(cls), size);
    h.ParamType[0] = H::ptParamRec;
  } else if (kind == lmGParam) {
    h.ParamName[0] = globals.front().Name;
    h.ParamType[0] = H::ptGlobal;
  }
}

// The typed difference in the dialog "Field"; a time may not be 0.
void EnterDifference(H& h, tReqEditor& Editor) {
  const TypeClass cls = ValueClass(h);
  // The value dialog works on a record, so the difference is carried in a record of one field
  // whose type follows the value class.
  tMemRecord record(1, "Field", "");
  if (cls == tcInteger)
    record.AddField(indLongInt, 15, "Field", DifferenceTitle(h), "");
  else if (cls == tcReal)
    record.AddField(indExtended, 30, "Field", DifferenceTitle(h), "");
  else if (cls == tcTime)
    record.AddField(indTime, 15, "Field", DifferenceTitle(h), "");
  else
    RefuseEdit();
  if (cls == tcReal) record.SetDecimal(1, 20);
  record.AllocateRecord();
  // Holds the field's raw bytes both ways: an extended number for a real, a 32-bit integer for an
  // integer or a time.
  char bytes[16] = {};
  if (cls == tcReal) {
    const double value = static_cast<double>(h.vReal);
    ArifmOp::NumericConvert(&value, indDouble, bytes, indExtended);
  } else {
    EncodeFixed32(bytes, static_cast<uint32_t>(cls == tcTime ? h.vTime : h.vInt()));
  }
  record.SetField(1, bytes);
  // Repeats until the value is above zero or the dialog is cancelled. h is written only on
  // acceptance, so cancelling keeps the old difference.
  while (true) {
    tEnterValueHandler dialog(Editor.GetDBConnection(), DifferenceTitle(h), 1, &record);
    if (!dialog.ShowForm()) RefuseEdit();
    // Cleared each round, so nothing from an earlier value can remain in the buffer.
    std::memset(bytes, 0, sizeof bytes);
    dialog.GetRecord()->GetField(1, bytes);
    if (cls == tcReal) {
      const long double value = ArifmOp::Ext(bytes, indExtended);
      if (value <= 0) {
        MessageBox(os::AnsiToOem(kNonZero), kMbKindWarning | kMbOk);
        // The refused value goes back into the record, from which the next dialog is built.
        record.SetField(1, bytes);
        continue;
      }
      h.vReal = value;
      return;
    }
    // Read as signed, so that a negative entry is caught by the test below and does not pass as a
    // huge number.
    const auto value = static_cast<int32_t>(DecodeFixed32(bytes));
    if (value <= 0) {
      MessageBox(os::AnsiToOem(kNonZero), kMbKindWarning | kMbOk);
      record.SetField(1, bytes);
      continue;
    }
    (cls == tcTime ? h.vTime : h.vInt()) = value;
    return;
  }
}

// Edits the value within the source that EditDifferenceValues set: a constant is typed, a
// parameter is picked by name. Calendar differences are refused because their values belong to
// that method's dialog.
void EditDifferenceValue(H& h, TPoint Point, tReqEditor& Editor) {
  if (h.DifferenceType == H::dtNone || CalendarDifference(h)) RefuseEdit();
  const TItemSet types = TypesOfClasses(h.SlotMask(1));
  if (h.ParamType[0] == H::ptConst) {
    EnterDifference(h, Editor);
  } else if (h.ParamType[0] == H::ptParamRec) {
    tRootReq* root = Editor.GetRootRequest();
    // Without a root request there is no parameter record to pass; an empty name counts as no
    // choice.
    const std::string name = SelectRecordField(
        Point, root != nullptr ? root->ParamRec() : nullptr, h.ParamName[0], types, 0);
    if (name.empty()) RefuseEdit();
    h.ParamName[0] = name;
  } else {
    h.ParamName[0] = SelectGlobalParam(Point, GlobalParams(Editor, types), h.ParamName[0]).Name;
  }
}

}  // namespace

// Returns false only for a code that names no part. An edit the user abandons does not come back
// as false but leaves through RefuseEdit.
bool EditRecRequest(tRecordRequestHnd& h, int Code, TPoint Point, tReqEditor& Editor) {
  switch (PartOf(h, Code)) {
    case rpMode:
      EditMode(h, Point);
      return true;
    case rpOperand1:
      EditOperand(h, 1, Point, Editor);
      return true;
    case rpOperand2:
      EditOperand(h, 2, Point, Editor);
      return true;
    case rpOperand3:
      EditOperand(h, 3, Point, Editor);
      return true;
    case rpOperand4:
      EditOperand(h, 4, Point, Editor);
      return true;
    case rpComparison:
      // Set through SetRecordComparison and not stored directly, because the difference kinds that
      // may be offered depend on the operation.
      SetRecordComparison(h, static_cast<uint8_t>(
                                 Popup(Point, {std::begin(kComparisons), std::end(kComparisons)},
                                       h.Operation)));
      return true;
    case rpDiffKind:
      EditDifferenceKind(h, Point);
      return true;
    case rpDiffValues:
      EditDifferenceValues(h, Point, Editor);
      return true;
    case rpDiffValue:
      EditDifferenceValue(h, Point, Editor);
      return true;
    default:
      return false;
  }
}
