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

// True for an empty text as well, so GetFieldStr puts no overflow mark on an empty piece.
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
    // The length bounds the search for the closing zero, as a text that fills its field may have
    // none. For a text of spaces only, find_last_not_of gives npos, and npos + 1 is 0, so
    // everything is erased.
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

}  // namespace

tFFElDS* tARField::CreateState(tRWFExec* Exec) { return new tFFElDS(Exec, this); }

// In the order Fill tries them: a class derived from two of them is the
// first one's.
enum class tFFElDS::tKind : uint8_t {
  // Stands for no field or for a class outside this list; Fill then leaves the text empty.
  kNone,
  kStr,
  kPartValue,
  kException,
  kNumber,
  kParam,
  kPicture,
  kCalc,
  kShName,
  kFlName,
  kValue,
  kGroupTotal,
  kReport,
  kPageBreak,
};

// Returns the field's number in the node's table, or 0 without a table. The lookup is repeated
// only when the table or the name differs from the last one, and a name that was not found is
// remembered too, with type indNone. sourceType_ and sourceLength_ belong to the last lookup, so
// read them only after this call.
int tFFElDS::SourceField(const tARFDBField& Source) {
  TObject* table = Source.SrcNode != nullptr ? Source.SrcNode->Table() : nullptr;
  if (table == nullptr) return 0;
  if (table != sourceTable_ || Source.SrcFName != sourceName_) {
    sourceField_ = mdbapi::FieldNum(table, Source.SrcFName);
    sourceTable_ = table;
    sourceName_ = Source.SrcFName;
    sourceType_ = indNone;
    sourceLength_ = 0;
    if (sourceField_ > 0) {
      sourceType_ = mdbapi::FieldType(table, sourceField_);
      sourceLength_ = static_cast<size_t>(mdbapi::FieldLength(table, sourceField_));
    }
  }
  return sourceField_;
}

// The chain of casts runs once for a field; the answer is kept with the pointer it was found for,
// so pointing Field elsewhere makes it run again. A nil Field fails every cast and gives kNone.
tFFElDS::tKind tFFElDS::Kind() {
  if (kindOf_ == Field && Field != nullptr) return static_cast<tKind>(kind_);
  tKind kind = tKind::kNone;
  if (dynamic_cast<tRFStr*>(Field) != nullptr) {
    kind = tKind::kStr;
  } else if (dynamic_cast<tRFPartValue*>(Field) != nullptr) {
    kind = tKind::kPartValue;
  } else if (dynamic_cast<tRFException*>(Field) != nullptr) {
    kind = tKind::kException;
  } else if (dynamic_cast<tRFNumber*>(Field) != nullptr) {
    kind = tKind::kNumber;
  } else if (dynamic_cast<tRFParam*>(Field) != nullptr) {
    kind = tKind::kParam;
  } else if (dynamic_cast<tRFPicture*>(Field) != nullptr) {
    kind = tKind::kPicture;
  } else if (dynamic_cast<tRFCalc*>(Field) != nullptr) {
    kind = tKind::kCalc;
  } else if (dynamic_cast<tRFShName*>(Field) != nullptr) {
    kind = tKind::kShName;
  } else if (dynamic_cast<tRFFlName*>(Field) != nullptr) {
    kind = tKind::kFlName;
  } else if (dynamic_cast<tRFValue*>(Field) != nullptr) {
    kind = tKind::kValue;
  } else if (dynamic_cast<tRFGroupTotal*>(Field) != nullptr) {
    kind = tKind::kGroupTotal;
  } else if (dynamic_cast<tRFReport*>(Field) != nullptr) {
    kind = tKind::kReport;
  } else if (dynamic_cast<tRFPageBreak*>(Field) != nullptr) {
    kind = tKind::kPageBreak;
  }
  kindOf_ = Field;
  kind_ = static_cast<uint8_t>(kind);
  return kind;
}

// Gets the field's data anew. FromData and Data must be cleared before Fill, since Fill sets
// FromData for some kinds only and may write a long text straight into Data, after which the Text
// added here is empty.
void tFFElDS::Refill() {
  FromData = false;
  Data.Clear();
  Fill();
  Data.Write(Text);
  Text.clear();
  // A field that feeds part values hands its whole data to Parts and keeps just the first piece
  // for itself. The part value fields draw on what is left, so this field must be refilled before
  // them.
  if (FeedsParts && !ShowsPicture) {
    Parts.Assign(Data.TakeRest());
    Data.Assign(Parts.TakePart(Field->VisLen));
  }
}

// A SubExec still held here was not given back through Consumed, so it is freed with the state.
tFFElDS::~tFFElDS() {
  if (SubExec != nullptr) FreeObject(SubExec);
  ReleaseCompiled(Compiled);
  ReleaseCompiled(CondCompiled);
}

// Makes the state ready for new data but keeps what is costly to get again: the compiled formulas,
// the kind and the source lookup. Value is zeroed and keeps its size. Holds is merely forgotten;
// lowering its count is done in Consumed.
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
  // Only FormulaText sets this again, so a result of another kind follows the field's width.
  Whole = false;
  switch (Kind()) {
    case tKind::kStr:
      Text = static_cast<tRFStr*>(Field)->StrData;
      break;
    case tKind::kPartValue: {
      auto* part = static_cast<tRFPartValue*>(Field);
      // Parts of the source is used up here: several part values over one source get successive
      // pieces in the order they are filled. With fvNoVTrunc the field takes all that remains.
      // SrcField and its State must exist.
      tPrnData& source = part->SrcField->State->Parts;
      Text =
          (Field->VisFlag & fvNoVTrunc) != 0 ? source.TakeRest() : source.TakePart(Field->VisLen);
      FromData = part->SrcField->State->FromData;
      break;
    }
    case tKind::kException:
      Text = static_cast<tRFException*>(Field)->StrData;
      break;
    case tKind::kNumber: {
      auto* n = static_cast<tRFNumber*>(Field);
      tFDItemDS* item = n->SrcNode != nullptr ? n->SrcNode->RunItem : nullptr;
      const int32_t number = item != nullptr ? static_cast<int32_t>(item->ItemNum()) : 0;
      // Copies at most four bytes and no more than Value holds, so an empty Value is left alone.
      // Without a running node the number is 0.
      std::memcpy(Value.data(), &number, std::min<size_t>(Value.size(), 4));
      Text = std::to_string(number);
      break;
    }
    case tKind::kParam: {
      auto* p = static_cast<tRFParam*>(Field);
      tIARecord* params = Exec->Report()->Nodes()->ParamRec();
      const int k = params != nullptr ? params->FieldFromName(p->StrData) : 0;
      // The parameters record is filled through a dataset: its texts are 866.
      Text = k > 0 ? mdbapi::FieldToStr(params, k) : std::string();
      FromData = true;
      break;
    }
    case tKind::kPicture:
      Picture = PictureBytes(*static_cast<tRFPicture*>(Field));
      break;
    case tKind::kCalc:
      Text = FormulaText(*static_cast<tRFCalc*>(Field));
      break;
    case tKind::kShName:
      // The name is held in the ANSI code page, while the report text is 866.
      Text = os::AnsiToOem(static_cast<tRFShName*>(Field)->SrcFName);
      break;
    case tKind::kFlName:
      Text = static_cast<tRFFlName*>(Field)->GetAsStr();
      break;
    case tKind::kValue: {
      auto* v = static_cast<tRFValue*>(Field);
      // Long texts and pictures bypass Text: FillBinData puts them into Data or Picture itself.
      if (ShowsText || ShowsPicture) {
        FillBinData(*v);
        FromData = true;
        break;
      }
      // Must come before ValueText, which uses the type and length this lookup stores. Without a
      // field, a running node or an address the text stays empty.
      const int k = SourceField(*v);
      tFDItemDS* item = v->SrcNode != nullptr ? v->SrcNode->RunItem : nullptr;
      const char* address = k > 0 && item != nullptr ? item->FieldAddr(k) : nullptr;
      if (address != nullptr) Text = ValueText(address, sourceType_, sourceLength_, *v, v->VisDec);
      FromData = true;
      break;
    }
    case tKind::kGroupTotal: {
      auto* t = static_cast<tRFGroupTotal*>(Field);
      tFDItemDS* item = t->SrcNode != nullptr ? t->SrcNode->RunItem : nullptr;
      tFDItemDS* group = t->GrpNode != nullptr ? t->GrpNode->RunItem : nullptr;
      // Value must have been sized beforehand; with no room for the result nothing is calculated.
      // It is zeroed so that no earlier total remains in it. The result is read by Type, not by
      // the type of the summed field.
      if (item != nullptr && !Value.empty()) {
        std::fill(Value.begin(), Value.end(), 0);
        item->CalcAggrFunc(group, SourceField(*t), Value.data(), t->FuncType);
        Text = ValueText(Value.data(), static_cast<DataType>(Type), Value.size(), *t, t->VisDec);
      }
      FromData = true;
      break;
    }
    case tKind::kReport:
      Exec->RunSubReport(this);
      break;
    case tKind::kPageBreak:
      // Takes effect on the document at the moment of filling and leaves no text to print.
      Exec->Document()->NewPage();
      break;
    case tKind::kNone:
      break;
  }
}

std::string tFFElDS::PictureBytes(const tRFPicture& Field) {
  // StrData is taken relative to the folder of the report file; both names are turned from OEM to
  // ANSI before the stream is opened.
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
  // A picture is needed in one piece, so it is read whole at its stream size. Without a running
  // node, a record or a stream, neither Picture nor Data is touched.
  if (ShowsPicture) {
    Picture.resize(static_cast<size_t>(stream->GetSize()));
    stream->ReadBuffer(Picture.data(), static_cast<int32_t>(Picture.size()));
    return;
  }
  // A long text goes into the data piece by piece, never whole in memory.
  std::string chunk(65536, '\0');
  // Converting piece by piece is possible because both code pages use one byte a character, so the
  // edge of a chunk cannot split one. The loop ends at the first read that gives nothing.
  for (int32_t got; (got = stream->Read(chunk.data(), static_cast<int32_t>(chunk.size()))) > 0;)
    Data.Write(os::AnsiToOem(std::string_view(chunk.data(), static_cast<size_t>(got))));
}

std::string tFFElDS::FormulaText(const tRFCalc& Formula) {
  Variant value;
  try {
    // Compiled is handed over by address and lives until the destructor releases it. A failed
    // calculation comes out as an EError that names the field and line numbers.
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
    // Zero prints as nothing unless fvNull is set. The test is on the exact value: 0.001 with
    // VisDec 2 is not zero and still prints.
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
  // An empty result means no, and a number means yes unless it is 0. A string counts by its length
  // alone, so the text "0" means yes.
  if (value.IsClear()) return false;
  if (value.IsNumeric()) return value.ToDouble() != 0;
  if (value.IsString()) return !value.ToString().empty();
  return value.ToBoolean();
}

// Gives the piece of the field for the current line and moves Data on. With fvNoVTrunc the
// remainder waits for the next call.
std::string tFFElDS::GetFieldStr() {
  // An exception field stops the run with its message; an empty one quietly.
  if (Pending && Kind() == tKind::kException) {
    const std::string message = Data.TakeRest();
    if (message.empty()) throw EAbort(std::string());
    throw Exception(os::OemToAnsi(message));
  }
  const size_t width = Field->VisLen;
  // A width of 0 means no limit. Sub-reports are taken whole too, whatever their width.
  const bool whole = width == 0 || Whole || (Field->VisFlag & fvNoTrunc) != 0 ||
                     (Field->PrintFlag & 0x01) != 0 || Kind() == tKind::kReport;
  std::string part = whole ? Data.TakeRest() : Data.TakePart(width);
  const bool vertical = (Field->VisFlag & fvNoVTrunc) != 0;
  if (!vertical && HasMore()) {
    if ((Field->VisFlag & fvOverflow) != 0 && !OnlySpaces(part)) {
      // At width 10 the piece is filled up to 10 characters and the tenth becomes the mark, so
      // nine characters of data remain. The lower limit of 1 keeps back() valid.
      part.resize(std::max<size_t>(width, 1), ' ');
      part.back() = kOverflowMark;
    }
  }
  if (!vertical) Data.Skip();
  return part;
}

// Ends the field's part in the current data. FieldHolds is lowered at most once, as Holds is
// cleared right after, and a second call changes nothing.
void tFFElDS::Consumed() {
  Pending = false;
  if (Holds != nullptr && Holds->FieldHolds > 0) --Holds->FieldHolds;
  Holds = nullptr;
  if (SubExec != nullptr) {
    tRWFExec* sub = SubExec;
    // Cleared before the hand-over, so the destructor cannot free a run that has already been
    // given back.
    SubExec = nullptr;
    Exec->ReturnSubExec(SubName, sub);
  }
}
