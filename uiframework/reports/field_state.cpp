// The run-time state of a report field: its data by kind and the cutting
// of the data into display lines.
#include <algorithm>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dblayer/records/field_text.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/calc_context.h"
#include "uiframework/reports/field_output.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/reports/rwf_exec.h"

namespace {

bool OnlySpaces(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// A stored value as report text: texts (types 1 and 5) lose their trailing
// spaces and stay as stored, since the datasets keep them in the report's
// own code page 866; other types go through the formatters with the field's
// width and layout bits (a date of width 6 to 9 written 8 wide, any other
// value uncut: the line part cuts it).
std::string ValueText(const char* Address, DataType Type, size_t Length, const tARField& Field,
                      int Decimals) {
  if (Type == indASCII || Type == indMemo) {
    std::string text(Address, strnlen(Address, Length));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  uint16_t width = Field.VisLen;
  uint32_t flags = Field.VisFlag;
  if (Type == indDate && width >= 6 && width <= 9 && (flags & fvNoTrunc) == 0)
    width = 8;
  else
    flags |= fvNoTrunc;
  std::string out;
  aTypeToStr[Type](Address, width, flags, std::string(), Decimals, out);
  return out;
}

// The source field's number in its node's table (0: none).
int SourceField(const tARFDBField& Field) {
  TObject* table = Field.SrcNode != nullptr ? Field.SrcNode->Table() : nullptr;
  return table != nullptr ? mdbapi::FieldNum(table, Field.SrcFName) : 0;
}

}  // namespace

tFFElDS* tARField::CreateState(tRWFExec* Exec) { return new tFFElDS(Exec, this); }

void tFFElDS::Refill() {
  FromData = false;
  Data.Clear();
  Fill();
  Data.Write(Text);
  Text.clear();
  if (FeedsParts && !ShowsPicture) {
    Parts.Assign(Data.TakeRest());
    Data.Assign(Parts.TakePart(Field->VisLen));
  }
}

tFFElDS::~tFFElDS() {
  if (SubExec != nullptr) FreeObject(SubExec);
  ReleaseCompiled(Compiled);
  ReleaseCompiled(CondCompiled);
}

void tFFElDS::Reset() {
  Text.clear();
  Data.Clear();
  Whole = false;
  std::fill(Value.begin(), Value.end(), 0);
  Pending = false;
  Holds = nullptr;
  Parts.Clear();
}

void tFFElDS::Fill() {
  Text.clear();
  Picture.clear();
  Whole = false;
  if (auto* s = dynamic_cast<tRFStr*>(Field)) {
    Text = s->StrData;
  } else if (auto* part = dynamic_cast<tRFPartValue*>(Field)) {
    tPrnData& source = part->SrcField->State->Parts;
    Text = (Field->VisFlag & fvNoVTrunc) != 0 ? source.TakeRest() : source.TakePart(Field->VisLen);
    FromData = part->SrcField->State->FromData;
  } else if (auto* e = dynamic_cast<tRFException*>(Field)) {
    Text = e->StrData;
  } else if (auto* n = dynamic_cast<tRFNumber*>(Field)) {
    tFDItemDS* item = n->SrcNode != nullptr ? n->SrcNode->RunItem : nullptr;
    const int32_t number = item != nullptr ? static_cast<int32_t>(item->ItemNum()) : 0;
    std::memcpy(Value.data(), &number, std::min<size_t>(Value.size(), 4));
    Text = std::to_string(number);
  } else if (auto* p = dynamic_cast<tRFParam*>(Field)) {
    tIARecord* params = Exec->Report()->Nodes()->ParamRec();
    const int k = params != nullptr ? params->FieldFromName(p->StrData) : 0;
    // The parameters record is filled through a dataset: its texts are 866.
    Text = k > 0 ? mdbapi::FieldToStr(params, k) : std::string();
    FromData = true;
  } else if (auto* picture = dynamic_cast<tRFPicture*>(Field)) {
    Picture = PictureBytes(*picture);
  } else if (auto* c = dynamic_cast<tRFCalc*>(Field)) {
    Text = FormulaText(*c);
  } else if (auto* sh = dynamic_cast<tRFShName*>(Field)) {
    Text = os::AnsiToOem(sh->SrcFName);
  } else if (auto* fl = dynamic_cast<tRFFlName*>(Field)) {
    Text = fl->GetAsStr();
  } else if (auto* v = dynamic_cast<tRFValue*>(Field);
             v != nullptr && (ShowsText || ShowsPicture)) {
    FillBinData(*v);
    FromData = true;
  } else if (auto* v = dynamic_cast<tRFValue*>(Field)) {
    const int k = SourceField(*v);
    tFDItemDS* item = v->SrcNode != nullptr ? v->SrcNode->RunItem : nullptr;
    const char* address = k > 0 && item != nullptr ? item->FieldAddr(k) : nullptr;
    if (address != nullptr) {
      TObject* table = v->SrcNode->Table();
      Text = ValueText(address, mdbapi::FieldType(table, k),
                       static_cast<size_t>(mdbapi::FieldLength(table, k)), *v, v->VisDec);
    }
    FromData = true;
  } else if (auto* t = dynamic_cast<tRFGroupTotal*>(Field)) {
    tFDItemDS* item = t->SrcNode != nullptr ? t->SrcNode->RunItem : nullptr;
    tFDItemDS* group = t->GrpNode != nullptr ? t->GrpNode->RunItem : nullptr;
    if (item != nullptr && !Value.empty()) {
      std::fill(Value.begin(), Value.end(), 0);
      item->CalcAggrFunc(group, SourceField(*t), Value.data(), t->FuncType);
      Text = ValueText(Value.data(), static_cast<DataType>(Type), Value.size(), *t, t->VisDec);
    }
    FromData = true;
  } else if (dynamic_cast<tRFReport*>(Field) != nullptr) {
    Exec->RunSubReport(this);
  } else if (dynamic_cast<tRFPageBreak*>(Field) != nullptr) {
    Exec->Document()->NewPage();
  }
}

std::string tFFElDS::PictureBytes(const tRFPicture& Field) {
  const std::string path =
      ExtractFilePath(os::OemToAnsi(Exec->Report()->FileName)) + os::OemToAnsi(Field.StrData);
  try {
    Owned<TStream> stream = GetReadStreamByName(Exec->Connection, path);
    std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
    stream->Seek(0, soBeginning);
    stream->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  } catch (const Exception&) {
    return {};  // a picture that cannot be had prints nothing
  }
}

void tFFElDS::FillBinData(const tARFDBField& Field) {
  tFDItemDS* item = Field.SrcNode != nullptr ? Field.SrcNode->RunItem : nullptr;
  if (item == nullptr || item->Record == nullptr) return;
  Owned<TStream> stream(RwfExecGetBinDataStream(item->Record));
  if (stream == nullptr) return;
  stream->Seek(0, soBeginning);
  if (ShowsPicture) {
    Picture.resize(static_cast<size_t>(stream->GetSize()));
    stream->ReadBuffer(Picture.data(), static_cast<int32_t>(Picture.size()));
    return;
  }
  // A long text goes into the data piece by piece, never whole in memory.
  std::string chunk(65536, '\0');
  for (int32_t got; (got = stream->Read(chunk.data(), static_cast<int32_t>(chunk.size()))) > 0;)
    Data.Write(os::AnsiToOem(std::string_view(chunk.data(), static_cast<size_t>(got))));
}

std::string tFFElDS::FormulaText(const tRFCalc& Formula) {
  Variant value;
  try {
    value = Exec->GetCalcCtx()->Calc(TrimSp(Formula.StrData), &Compiled);
  } catch (const Exception& e) {
    int line = 0, number = 0;
    Exec->FieldPlace(Field, line, number);
    throw EError(Format(_SCalcError, number, line, e.Message().c_str()));
  }
  // A formula's result is never cut to the width.
  Whole = (Field->VisFlag & (fvNoTrunc | fvNoVTrunc)) == 0;
  if (value.IsClear()) return {};
  if (value.IsNumeric()) {
    if (value.ToDouble() == 0 && (Field->VisFlag & fvNull) == 0) return {};
    if (value.IsOrdinal()) return value.ToString();
    return FixedText(value.ToDouble(), Field->VisDec);
  }
  return os::AnsiToOem(value.ToString());
}

bool tFFElDS::PrintCondition() {
  if (Field->ExistDataIf.empty()) return true;
  Variant value;
  try {
    value = Exec->GetCalcCtx()->Calc(Field->ExistDataIf, &CondCompiled);
  } catch (const Exception& e) {
    int line = 0, number = 0;
    Exec->FieldPlace(Field, line, number);
    throw EError(Format(_SConditionError, number, line) + e.Message());
  }
  if (value.IsClear()) return false;
  if (value.IsNumeric()) return value.ToDouble() != 0;
  if (value.IsString()) return !value.ToString().empty();
  return value.ToBoolean();
}

std::string tFFElDS::GetFieldStr() {
  // An exception field stops the run with its message; an empty one quietly.
  if (dynamic_cast<tRFException*>(Field) != nullptr && Pending) {
    const std::string message = Data.TakeRest();
    if (message.empty()) throw EAbort(std::string());
    throw Exception(os::OemToAnsi(message));
  }
  const size_t width = Field->VisLen;
  const bool whole = width == 0 || Whole || (Field->VisFlag & fvNoTrunc) != 0 ||
                     (Field->PrintFlag & 0x01) != 0 || dynamic_cast<tRFReport*>(Field) != nullptr;
  std::string part = whole ? Data.TakeRest() : Data.TakePart(width);
  const bool vertical = (Field->VisFlag & fvNoVTrunc) != 0;
  if (!vertical && HasMore()) {
    if ((Field->VisFlag & fvOverflow) != 0 && !OnlySpaces(part)) {
      part.resize(std::max<size_t>(width, 1), ' ');
      part.back() = kOverflowMark;
    }
  }
  if (!vertical) Data.Skip();
  return part;
}

void tFFElDS::Consumed() {
  Pending = false;
  if (Holds != nullptr && Holds->FieldHolds > 0) --Holds->FieldHolds;
  Holds = nullptr;
  if (SubExec != nullptr) {
    tRWFExec* sub = SubExec;
    SubExec = nullptr;
    Exec->ReturnSubExec(SubName, sub);
  }
}
