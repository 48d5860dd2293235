// Line templates of the print document: `FuncMakeStr` fills the fields of a
// template with values of the data segment, `ProcPrintStr` prints the
// filled lines, as many as its text arguments need.
//
// A field is a run of "*", optionally followed by "." and more "*" (the
// decimals). Each value is converted by the data layer's converter of its
// data type with the field's width; a longer text widens the template at
// the field. Fields are always searched from the start of the working text,
// so a value that contains "*" is taken as the next field.
//
// A reference argument names a stream of the module (FuncOpenFile): its
// field shows the next line of the stream from the stream's position, and
// ProcPrintStr goes on printing lines until every such stream is read to
// its end.
#include <cstring>
#include <vector>

#include "dblayer/records/type_to_str.h"
#include "dbui/proclang/fun_sys.h"
#include "dbui/proclang/print_doc.h"
#include "lib/objects/stream_adapters.h"

namespace {
constexpr size_t kDescriptorSize = 7;
// Converter flags of text arguments printed over several lines.
constexpr uint16_t kTextMultiLine = 0x01;
constexpr uint16_t kTextFirstLineOnly = 0x10;
constexpr uint32_t kTextFlagsMask = 0x206F;

// One field value: either a value of the data segment or, for text
// arguments printed over several lines, the rest of its text.
struct TField {
  uint32_t Offset;
  uint8_t Type;
  uint16_t Flags;  // with the show-zero bit already inverted
  bool Text = false;
  std::string Buffer;
  const char* Cursor = nullptr;
  bool Emptied = false;
};

// The descriptors below the count byte, in push order; the template lies
// below them. All are popped.
std::vector<TField> PopFields(TProcLang& m, std::string& tmpl) {
  uint8_t n = m.Pop<uint8_t>();
  const uint8_t* p = m.PopRaw(static_cast<uint32_t>(n) * kDescriptorSize);
  std::vector<TField> fields(n);
  for (size_t k = 0; k < n; ++k, p += kDescriptorSize) {
    fields[k].Offset = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    fields[k].Type = p[4];
    fields[k].Flags = static_cast<uint16_t>((p[5] | (p[6] << 8)) ^ kFmtShowZero);
    m.ValueSize(fields[k].Type);
  }
  tmpl = m.PopStr();
  return fields;
}

bool IsStream(const TField& f) { return CTA[f.Type] == indNone; }

// The module's stream named by a reference argument: nil for handle 0,
// error 4 for a freed handle or an object that is no byte stream.
objlib::tStream* StreamOf(TProcLang& m, const TField& f) {
  uint32_t handle;
  std::memcpy(&handle, m.DataAt(f.Offset, 4), 4);
  auto* stream = m.ObjectAs<objlib::tStream>(handle);
  if (stream != nullptr && stream->ElementSize() != 1) m.SetError(kPeBadParams, "");
  return stream;
}

std::string Convert(TProcLang& m, TField& f, uint16_t width, int decimals) {
  std::string out;
  if (f.Emptied) return std::string(width, ' ');
  if (f.Text) return MemoToStr(f.Cursor, width, f.Flags, "", 0);
  DataType type = CTA[f.Type];
  if (type == indNone) {
    objlib::tStream* stream = StreamOf(m, f);
    if (stream == nullptr) {
      Stream2st(nullptr, width, f.Flags, "", decimals, out);
    } else {
      // The converter reads the class library's streams.
      objlib::tClassesByObjectsStream adapter(stream, false);
      Stream2st(&adapter, width, f.Flags, "", decimals, out);
    }
    return out;
  }
  aTypeToStr[type](m.DataAt(f.Offset, TypeSize[f.Type]), width, f.Flags, "", decimals, out);
  return out;
}

std::string Fill(TProcLang& m, const std::string& tmpl, std::vector<TField>& fields) {
  std::string work = tmpl;
  for (TField& f : fields) {
    size_t star = work.find('*');
    if (star == std::string::npos) break;
    size_t end = star;
    while (end < work.size() && work[end] == '*') ++end;
    int decimals = 0;
    if (end < work.size() && work[end] == '.') {
      size_t d = ++end;
      while (end < work.size() && work[end] == '*') ++end;
      decimals = static_cast<int>(end - d);
    }
    auto width = static_cast<uint16_t>(end - star);
    std::string text = Convert(m, f, width, decimals);
    if (text.size() < width) text.append(width - text.size(), ' ');
    work.replace(star, width, text);
    if (star + text.size() >= work.size()) break;
  }
  return work;
}

// Text arguments become texts read line by line over several lines.
void PrepareTexts(TProcLang& m, std::vector<TField>& fields) {
  for (TField& f : fields) {
    if (!(f.Flags & (kTextMultiLine | kTextFirstLineOnly)) || IsStream(f) ||
        CTA[f.Type] == indMemo) {
      continue;
    }
    uint32_t flags = (f.Flags & kTextFlagsMask) | kFmtNoCut;
    aTypeToStr[CTA[f.Type]](m.DataAt(f.Offset, TypeSize[f.Type]), 1, flags, "", 0, f.Buffer);
    f.Text = true;
    f.Cursor = f.Buffer.c_str();
  }
}

// Where each argument stands: its text cursor, or its stream's position.
std::vector<intptr_t> Positions(TProcLang& m, const std::vector<TField>& fields) {
  std::vector<intptr_t> at;
  for (const TField& f : fields) {
    if (IsStream(f)) {
      objlib::tStream* stream = StreamOf(m, f);
      at.push_back(stream == nullptr ? -1 : stream->GetPos());
    } else {
      at.push_back(reinterpret_cast<intptr_t>(f.Cursor));
    }
  }
  return at;
}

bool TextsLeft(TProcLang& m, const std::vector<TField>& fields) {
  for (const TField& f : fields) {
    if (f.Text && (f.Flags & kTextMultiLine) && f.Cursor != nullptr && *f.Cursor != 0) return true;
    if (IsStream(f)) {
      objlib::tStream* stream = StreamOf(m, f);
      if (stream != nullptr && stream->GetPos() < stream->GetSize()) return true;
    }
  }
  return false;
}
}  // namespace

void FuncMakeStr(TProcLang& m) {
  std::string tmpl;
  std::vector<TField> fields = PopFields(m, tmpl);
  m.PushStr(Fill(m, tmpl, fields));
}

void ProcPrintStr(TProcLang& m) {
  std::string tmpl;
  std::vector<TField> fields = PopFields(m, tmpl);
  auto* doc = m.ObjectAs<TProcDocument>(m.Slot(kDocSlot));
  if (doc == nullptr) m.SetError(kPeBadParams, "");
  PrepareTexts(m, fields);
  bool continuity = doc->Continuity();
  if (!continuity) doc->SetContinuity(true);
  bool first = true;
  while (first || TextsLeft(m, fields)) {
    std::vector<intptr_t> before = Positions(m, fields);
    doc->SetStrToCluster(Fill(m, tmpl, fields));
    if (first) {
      // Streams are read on to their ends whatever their flags.
      for (TField& f : fields) {
        f.Emptied = !IsStream(f) && !(f.Flags & (kTextMultiLine | kTextFirstLineOnly));
      }
    }
    first = false;
    if (doc->ErrorCode() != 0) break;
    // A text or stream whose field is not in the template is never read
    // on: stop rather than print the same line for ever.
    if (Positions(m, fields) == before) break;
  }
  if (!continuity) doc->SetContinuity(false);
  if (doc->ErrorCode() != 0) m.SetErrorCode(doc->ErrorCode());
}
