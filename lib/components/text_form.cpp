// The text form of component streams (text_form.h).
#include "lib/components/text_form.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "lib/components/filer.h"
#include "lib/compress/component_zlib_stream.h"
#include "lib/streams/memory_stream.h"
#include "lib/streams/stream_errors.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

// --- binary to text ---

namespace {

// Converts component streams to indented text and back. The printing half first loads every record
// header, then walks the tree from record 0, jumping between the sections of a record by the
// offsets in its header. The compiling half parses the whole text into objects, numbers them, and
// only then writes records, because a name may refer to an object that comes later. Both halves
// identify an object by its position in the record list, and both bound their recursion with the
// same depth counter type.
constexpr int32_t kNoInPlace = 0x4000;

// Two spaces a level up to this level; deeper lines keep its indentation, so
// that deep nesting cannot make every line, and the text, huge.
constexpr int kMaxIndentLevel = 32;

// Level 3 gives 6 spaces; level 32 and every deeper one give 64.
std::string Indent(int level) {
  return std::string(static_cast<size_t>(std::min(level, kMaxIndentLevel)) * 2, ' ');
}

// One level of nesting for as long as it lives; `tooDeep` (which raises) is
// called instead when there are already kMaxNestingDepth levels.
class Nesting {
 public:
  template <class TooDeep>
  Nesting(int& depth, TooDeep tooDeep) : depth_(depth) {
    // Must come before the increment: when tooDeep throws, the object was never constructed and
    // its destructor does not run, so the counter must still be unchanged.
    if (depth_ >= kMaxNestingDepth) tooDeep();
    ++depth_;
  }
  ~Nesting() { --depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& depth_;
};

std::string Bracket(int32_t index, int32_t flags) {
  return Format(" [ Index : %.4s, Flags : $%.8x ]\r\n", std::to_string(index).c_str(),
                static_cast<unsigned>(flags));
}

// Control characters and quotes are written as # and their decimal code, outside the quotes. The
// text a'b becomes 'a'#39'b', and a line break alone becomes #13#10.
std::string QuoteString(const std::string& s) {
  if (s.empty()) return "''";
  std::string out;
  bool quoted = false;
  for (char c : s) {
    const bool coded = static_cast<unsigned char>(c) < 32 || c == '\'';
    // True exactly when the state has to flip: plain text outside quotes opens them, a coded
    // character inside closes them. Runs of the same sort pass without a quote between them.
    if (coded == quoted) {
      out += '\'';
      quoted = !quoted;
    }
    if (coded) {
      out += '#' + std::to_string(static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  if (quoted) out += '\'';
  return out;
}

// Always readable back as a float: an integral value keeps a ".0".
std::string FloatText(double v) {
  std::string s = Format("%.15g", v);
  for (char& c : s) {
    if (c == 'e') c = 'E';
  }
  // 7 prints as "7" and becomes "7.0", while 1e20 is already "1E+20" and stays. The letters n and
  // a keep the suffix off inf and nan.
  if (s.find_first_of(".Ena") == std::string::npos) s += ".0";
  return s;
}

// Prints one stream body. Direct access to body_ is mixed with calls on reader_, so this relies on
// the reader keeping no data read ahead of the stream position. Run moves the text out and is
// meant to be called once.
class BinaryPrinter {
 public:
  BinaryPrinter(tStream& input, tStream& body) : input_(input), body_(body) {
    reader_ = MakeOwned<tReader>(&body);
  }

  std::string Run() {
    reader_->ReadListBegin();
    while (!reader_->EndOfList()) ReadRecord();
    // Second pass, over all records, before anything is printed: Print must know whether an object
    // is a child of some component it has not reached yet. It cannot join the first pass, since
    // CheckedIndex needs the final number of records.
    for (const Record& r : records_) {
      Section(r, kHdrChildren);
      reader_->ReadListBegin();
      while (!reader_->EndOfList()) {
        children_.insert(CheckedIndex(reader_->ReadInteger()));
        reader_->ReadInteger();
      }
    }
    printed_.assign(records_.size(), false);
    // Only record 0 is started here; other records appear when a property or child list leads to
    // them. A stream without records gives empty text.
    if (!records_.empty()) Print(0, 0);
    return std::move(out_);
  }

 private:
  struct Record {
    int32_t start = 0;
    uint32_t header[kHdrWords] = {};
    std::string name, class1, class2;
    int32_t index = 0;
    int32_t flags = 0;
  };

  [[noreturn]] void Damaged() {
    input_.IOError(EReadError(_SInvalidStreamFormat));
    __builtin_unreachable();  // IOError raises in every stream
  }

  // Guards every index read from the stream before it is used on records_ or printed_. With three
  // records, 0 to 2 pass and -1 or 3 is reported as damage.
  int32_t CheckedIndex(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= records_.size()) Damaged();
    return index;
  }

  // Reads the header and the creation section only; the other sections stay in the stream until
  // Print seeks to them.
  void ReadRecord() {
    Record r;
    r.start = body_.Position();
    char raw[kRecordHeaderSize];
    body_.ReadBuffer(raw, kRecordHeaderSize);
    for (int i = 0; i < kHdrWords; ++i) r.header[i] = DecodeFixed32(raw + 4 * i);
    const uint32_t length = r.header[kHdrEnd];
    // The end word is the length of the whole record, header included, so it may not be below the
    // header size or reach past the stream. The section offsets are then checked against it, which
    // lets Section seek without checks of its own.
    if (length < kRecordHeaderSize || length > uint32_t(body_.Size() - r.start)) Damaged();
    for (int i = kHdrCreation; i < kHdrEnd; ++i) {
      if (r.header[i] < kRecordHeaderSize || r.header[i] > length) Damaged();
    }
    Section(r, kHdrCreation);
    r.name = reader_->ReadString();
    r.index = reader_->ReadInteger();
    r.class1 = reader_->ReadString();
    r.class2 = reader_->ReadString();
    r.flags = reader_->ReadInteger();
    // Moves by the stored length, because the reader stands just behind the creation section. A
    // record at 100 with length 60 puts the next one at 160.
    body_.SetPosition(r.start + static_cast<int32_t>(length));
    records_.push_back(std::move(r));
  }

  void Section(const Record& r, int word) {
    body_.SetPosition(r.start + static_cast<int32_t>(r.header[word]));
  }

  const std::string& NameOf(int32_t index) { return records_[CheckedIndex(index)].name; }

  // Prints a record as a block: properties, events, object properties, children. Callers pass an
  // index that is already checked.
  void Print(int32_t index, int level) {
    const Nesting nesting(depth_, [this] { Damaged(); });
    const Record r = records_[index];
    // Set before any nested Print, so an object that leads back to this one finds it printed and
    // writes its name instead of recursing forever.
    printed_[index] = true;
    out_ += Indent(level) + "object ";
    if (!r.name.empty()) out_ += r.name + ": ";
    out_ += r.class2.empty() ? r.class1 : r.class2 + " = class(" + r.class1 + ")";
    out_ += Bracket(r.index, r.flags);

    Section(r, kHdrProperties);
    reader_->ReadListBegin();
    while (!reader_->EndOfList()) {
      out_ += Indent(level + 1) + reader_->ReadStr() + " = ";
      PrintValue(level + 1);
      out_ += "\r\n";
    }

    Section(r, kHdrEvents);
    reader_->ReadListBegin();
    while (!reader_->EndOfList()) {
      out_ += Indent(level + 1) + reader_->ReadStr() + " = ";
      bool first = true;
      // An event is a run of target and method pairs closed by vaNil. The first handler shares the
      // line with the event name; later ones get a line each, one level deeper.
      while (reader_->NextValue() != vaNil) {
        const int32_t target = reader_->ReadInteger();
        const std::string method = reader_->ReadString();
        if (!first) out_ += Indent(level + 2);
        out_ += Format("%s.%s\r\n", NameOf(target).c_str(), method.c_str());
        first = false;
      }
      reader_->ReadValue();
      if (first) out_ += "\r\n";
    }

    struct Ref {
      std::string prop;
      int32_t index, flags;
    };
    // Object properties and children are read in full before any of them is printed. A nested
    // Print moves the shared stream position, so reading on after it would continue in another
    // record's section.
    std::vector<Ref> refs;
    Section(r, kHdrObjects);
    reader_->ReadListBegin();
    while (!reader_->EndOfList()) {
      std::string prop = reader_->ReadStr();
      // An object property holding nothing leaves no line in the text.
      if (reader_->NextValue() == vaNil) {
        reader_->ReadValue();
        continue;
      }
      const int32_t target = CheckedIndex(reader_->ReadInteger());
      refs.push_back({std::move(prop), target, reader_->ReadInteger()});
    }
    std::vector<std::pair<int32_t, int32_t>> kids;
    Section(r, kHdrChildren);
    reader_->ReadListBegin();
    while (!reader_->EndOfList()) {
      const int32_t child = CheckedIndex(reader_->ReadInteger());
      kids.emplace_back(child, reader_->ReadInteger());
    }

    for (const Ref& ref : refs) {
      // Such an object has its block under the component that lists it as a child, so the property
      // gives just its name. Without this test the block would be printed here and the child entry
      // would shrink to a reference.
      const bool someonesChild = (ref.flags & kChildPlaceBit) && children_.count(ref.index);
      if (!(ref.flags & kNoInPlace) && !printed_[ref.index] && !someonesChild) {
        out_ += Indent(level + 1) + ref.prop + " = \r\n";
        Print(ref.index, level + 2);
      } else {
        out_ += Indent(level + 1) + ref.prop + " = " + NameOf(ref.index) + "\r\n";
      }
    }
    for (const auto& [child, flags] : kids) {
      // A child already printed, for instance in place under a property, is reduced to the
      // one-line form. That form has no colon and carries an Index key, which is how ParseObject
      // tells it from a full object.
      if (!(flags & kNoInPlace) && !printed_[child]) {
        Print(child, level + 1);
      } else {
        out_ += Indent(level + 1) + "object " + NameOf(child) + Bracket(child, flags);
      }
    }
    out_ += Indent(level) + "end\r\n";
  }

  // Prints one value and leaves the reader behind it. The caller has written the indentation and
  // the name, and adds the line end; level is that of the line the value starts on. Lists and
  // collections recurse.
  void PrintValue(int level) {
    const Nesting nesting(depth_, [this] { Damaged(); });
    switch (reader_->NextValue()) {
      case vaList:
        reader_->ReadValue();
        out_ += "(";
        while (!reader_->EndOfList()) {
          out_ += "\r\n" + Indent(level + 1);
          PrintValue(level + 1);
        }
        reader_->ReadListEnd();
        out_ += ")";
        return;
      case vaInt8:
      case vaInt16:
      case vaInt32:
        out_ += std::to_string(reader_->ReadInteger());
        return;
      case vaExtended:
        out_ += FloatText(reader_->ReadFloat());
        return;
      case vaString:
      case vaLString:
        out_ += QuoteString(reader_->ReadString());
        return;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil:
        out_ += reader_->ReadIdent();
        return;
      case vaBinary: {
        reader_->ReadValue();
        char raw[4];
        body_.ReadBuffer(raw, 4);
        const uint32_t size = DecodeFixed32(raw);
        // Checked before the string is allocated, so a damaged size cannot ask for gigabytes or
        // read past the end.
        if (size > uint32_t(body_.Size() - body_.Position())) Damaged();
        std::string data(size, '\0');
        body_.ReadBuffer(data.data(), static_cast<int32_t>(size));
        out_ += "{";
        for (size_t at = 0; at < data.size(); at += 32) {
          // Data under 32 bytes stays on the property's line. Longer data starts on a new line
          // with 32 bytes to a line: 70 bytes give lines of 32, 32 and 6. A full line is 64
          // digits, exactly the size of hex.
          if (data.size() >= 32) out_ += "\r\n" + Indent(level + 1);
          const int n = static_cast<int>(std::min<size_t>(32, data.size() - at));
          char hex[64];
          BinToHex(data.data() + at, hex, n);
          out_.append(hex, static_cast<size_t>(2 * n));
        }
        out_ += "}";
        return;
      }
      case vaSet: {
        reader_->ReadValue();
        out_ += "[";
        bool first = true;
        // A set has no count; an empty name ends it, so the loop must also consume that name.
        for (std::string name = reader_->ReadStr(); !name.empty(); name = reader_->ReadStr()) {
          out_ += (first ? "" : ", ") + name;
          first = false;
        }
        out_ += "]";
        return;
      }
      case vaCollection:
        reader_->ReadValue();
        out_ += "<";
        while (!reader_->EndOfList()) {
          out_ += "\r\n" + Indent(level + 1) + "item";
          const tValueType v = reader_->NextValue();
          // The integer before an item's property list is optional and is printed in brackets only
          // when present.
          if (v == vaInt8 || v == vaInt16 || v == vaInt32) {
            out_ += " [" + std::to_string(reader_->ReadInteger()) + "]";
          }
          out_ += "\r\n";
          reader_->ReadListBegin();
          while (!reader_->EndOfList()) {
            out_ += Indent(level + 2) + reader_->ReadStr() + " = ";
            PrintValue(level + 2);
            out_ += "\r\n";
          }
          reader_->ReadListEnd();
          out_ += Indent(level + 1) + "end";
        }
        reader_->ReadListEnd();
        out_ += ">";
        return;
      default:
        Damaged();
    }
  }

  // Used for raising errors only. It differs from body_ when the stream was compressed and body_
  // is the unpacked copy.
  tStream& input_;
  tStream& body_;
  Owned<tReader> reader_;
  std::vector<Record> records_;
  std::set<int32_t> children_;
  std::vector<bool> printed_;
  std::string out_;
  int depth_ = 0;
};

}  // namespace

void ObjectBinaryToText(tStream& Input, tStream& Output) {
  char mark[4];
  if (Input.Read(mark, 4) != 4 || std::memcmp(mark, kComponentSignature, 4) != 0) {
    Input.IOError(EReadError(_SInvalidStreamFormat));
  }
  const int32_t afterSignature = Input.Position();
  std::string text;
  // The marker is optional. Without it these four bytes, or fewer at the end of the stream,
  // already belong to the records, so the other branch seeks back to afterSignature.
  if (Input.Read(mark, 4) == 4 && std::memcmp(mark, kCompressedMarker, 4) == 0) {
    auto body = MakeOwned<tMemoryStream>();
    {
      auto unpack = MakeOwned<szlib::TDecompressionStream>(&Input);
      char piece[65536];
      // Unpacks everything into memory first, because the printer seeks back and forth between
      // sections and compares lengths with the size of the body.
      for (int32_t n; (n = unpack->Read(piece, sizeof piece)) > 0;) body->WriteBuffer(piece, n);
    }
    body->SetPosition(0);
    text = BinaryPrinter(Input, *body).Run();
  } else {
    Input.SetPosition(afterSignature);
    text = BinaryPrinter(Input, Input).Run();
  }
  // Written only once the whole text exists, so a damaged stream raises before Output receives
  // anything.
  Output.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}

void ObjectResourceToText(tStream& Input, tStream& Output) {
  ReadResHeader(Input);
  ObjectBinaryToText(Input, Output);
}

// --- text to binary ---

namespace {

struct TextObject;

// One "name = value" line. An identifier stays undecided as kIdent during parsing, since the
// object it may name can come later in the text. The object pointers do not own; TextCompiler's
// all_ does.
struct TextProperty {
  enum Kind { kValue, kIdent, kEvent, kObject } kind = kValue;
  std::string name;
  int line = 0;
  std::string bytes;                                          // kValue: the encoded value
  std::string ident;                                          // kIdent, or kObject by name
  std::vector<std::pair<std::string, std::string>> handlers;  // kEvent: (target, method)
  TextObject* inPlace = nullptr;                              // kObject printed in place
};

// Exactly one of object and refName describes the child. A null object marks a reference, to be
// looked up by name after parsing.
struct TextChild {
  TextObject* object = nullptr;  // in place
  std::string refName;           // a one-line reference
  int32_t flags = kChildOwned;
  int line = 0;
};

// An index of -1 means the text gave none. The root and objects written in place under a property
// have no parent. The final record number is ref, which can differ from index and is set by
// AssignReferences.
struct TextObject {
  std::string name, class1, class2;
  int32_t index = -1;
  int32_t flags = 0;
  TextObject* parent = nullptr;  // the object whose children it is in place
  bool listed = false;           // named by a one-line child reference
  int32_t ref = 0;
  std::vector<TextProperty> props;
  std::vector<TextChild> children;
};

class TextCompiler {
 public:
  explicit TextCompiler(tStream& input) : parser_(MakeOwned<tParser>(&input)) {}

  void Run(tStream& output) {
    TextChild root = ParseObject(nullptr);
    if (root.object == nullptr) parser_->Error(_SInvalidProperty);
    AssignReferences();
    auto body = MakeOwned<tMemoryStream>();
    auto w = MakeOwned<tWriter>(body.get());
    w->WriteListBegin();
    // Must follow byRef_: a stored reference is the position of a record, so the object with ref 2
    // has to be the third record.
    for (TextObject* o : byRef_) WriteRecord(*w, *body, *o);
    w->WriteListEnd();
    output.WriteBuffer(kComponentSignature, 4);
    output.WriteBuffer(body->Memory(), body->Size());
  }

  // The name of the object with reference 0, which need not be the first in the text. Empty before
  // Run, which fills byRef_.
  std::string FirstName() const { return byRef_.empty() ? std::string() : byRef_[0]->name; }

 private:
  bool AtObject() const {
    return parser_->tokenSymbolIs("object") || parser_->tokenSymbolIs("inherited");
  }

  // Parses from "object" through the matching "end", or just the header for a reference. The
  // parent is null for the root and for an object under a property, and ObjectFlags later depends
  // on that.
  TextChild ParseObject(TextObject* parent) {
    const Nesting nesting(depth_, [this] { parser_->Error(_SNestingTooDeep); });
    tParser& p = *parser_;
    TextChild result;
    result.line = p.SourceLine();
    if (!AtObject()) p.CheckTokenSymbol("object");
    p.NextToken();
    p.CheckToken(toSymbol);
    const std::string first = p.tokenString();
    p.NextToken();
    auto o = std::make_unique<TextObject>();
    bool colon = false;
    // "A: B = class(C)" sets name A, class2 B and class1 C. "A: B" uses B for both classes, and a
    // lone "B" does the same with no name.
    if (p.Token() == ':') {
      colon = true;
      p.NextToken();
      p.CheckToken(toSymbol);
      o->name = first;
      o->class2 = p.tokenString();
      p.NextToken();
      if (p.Token() == '=') {
        p.NextToken();
        p.CheckTokenSymbol("class");
        p.NextToken();
        p.CheckToken('(');
        p.NextToken();
        p.CheckToken(toSymbol);
        o->class1 = p.tokenString();
        p.NextToken();
        p.CheckToken(')');
        p.NextToken();
      } else {
        o->class1 = o->class2;
      }
    } else {
      o->class1 = o->class2 = first;
    }
    bool indexKey = false;
    if (p.Token() == '[') {
      p.NextToken();
      // A bare number sets the index but not indexKey. So "object TPanel [3]" is a full object
      // numbered 3, while "object Panel1 [ Index : 3 ]" is a reference to Panel1.
      if (p.Token() == toInteger) {
        o->index = p.tokenInt();
        p.NextToken();
      }
      while (p.Token() == toSymbol) {
        const std::string key = p.tokenString();
        p.NextToken();
        p.CheckToken(':');
        p.NextToken();
        p.CheckToken(toInteger);
        if (SameText(key, "Index")) {
          o->index = p.tokenInt();
          indexKey = true;
        } else if (SameText(key, "Flags")) {
          o->flags = p.tokenInt();
        }
        p.NextToken();
        if (p.Token() == ',') p.NextToken();
      }
      p.CheckToken(']');
      p.NextToken();
    }
    // Returns before the object joins all_, so references are not counted when objects are
    // numbered and get no record. The bracket's flags become the flags of the child entry.
    if (!colon && indexKey) {
      result.refName = first;
      result.flags = o->flags;
      return result;
    }
    o->parent = parent;
    TextObject* obj = o.get();
    // Added before its properties and children are parsed, so a container precedes its contents in
    // order of appearance and the root is first. obj stays valid while the vector grows, because
    // the vector moves only the owning pointers.
    all_.push_back(std::move(o));

    std::optional<std::string> pending;
    // pending holds a property name that ParsePropertyValue had to read ahead; the current token
    // is then already its "=". It is tested first so that this token is not taken for the start of
    // a new name.
    while (pending || !(AtObject() || p.tokenSymbolIs("end"))) {
      TextProperty prop;
      prop.line = p.SourceLine();
      if (pending) {
        prop.name = *std::exchange(pending, std::nullopt);
      } else {
        prop.name = p.tokenComponentIdent();
        p.NextToken();
      }
      p.CheckToken('=');
      p.NextToken();
      ParsePropertyValue(prop, pending);
      obj->props.push_back(std::move(prop));
    }
    while (!p.tokenSymbolIs("end")) {
      // Reached after the properties, where only a child or "end" may follow. A property behind a
      // child raises here.
      if (!AtObject()) p.CheckTokenSymbol("end");
      obj->children.push_back(ParseObject(obj));
    }
    p.NextToken();
    result.object = obj;
    return result;
  }

  // Splits at the last dot, so the target itself may contain dots: "Frame1.Button1.Click" is
  // method Click of "Frame1.Button1". Callers pass only text with a dot in it.
  void AddHandler(TextProperty& prop, const std::string& dotted) {
    const size_t dot = dotted.rfind('.');
    prop.handlers.emplace_back(dotted.substr(0, dot), dotted.substr(dot + 1));
  }

  void ParsePropertyValue(TextProperty& prop, std::optional<std::string>& pending) {
    tParser& p = *parser_;
    if (AtObject()) {
      TextChild inPlace = ParseObject(nullptr);
      if (inPlace.object == nullptr) p.Error(_SInvalidProperty);
      prop.kind = TextProperty::kObject;
      prop.inPlace = inPlace.object;
      return;
    }
    // Anything that does not start with a symbol needs no names resolved, so it is encoded at once
    // into a stream of its own and later copied into the record unchanged.
    if (p.Token() != toSymbol) {
      auto bytes = MakeOwned<tMemoryStream>();
      auto w = MakeOwned<tWriter>(bytes.get());
      EncodeValue(*w, *bytes);
      prop.bytes.assign(static_cast<const char*>(bytes->Memory()), bytes->Size());
      return;
    }
    const std::string ident = p.tokenComponentIdent();
    p.NextToken();
    if (ident.find('.') == std::string::npos) {
      prop.kind = TextProperty::kIdent;
      prop.ident = ident;
      return;
    }
    // Handlers follow one a line until the next property, object or "end".
    prop.kind = TextProperty::kEvent;
    AddHandler(prop, ident);
    while (p.Token() == toSymbol && !AtObject() && !p.tokenSymbolIs("end")) {
      const std::string next = p.tokenComponentIdent();
      p.NextToken();
      // Whether a symbol is another handler or the next property shows only in the token after it.
      // In "OnClick = Form1.Go Tag = 7", Tag is read here, found to precede "=", and handed back
      // through pending.
      if (p.Token() == '=') {
        pending = next;
        return;
      }
      if (next.find('.') == std::string::npos) p.Error(_SInvalidProperty);
      AddHandler(prop, next);
    }
  }

  // Starts on the first token of a value and ends on the token after it: each case stops on its
  // last token and the final NextToken steps over it. w must write to out, since binary data goes
  // to out directly.
  void EncodeValue(tWriter& w, tStream& out) {
    const Nesting nesting(depth_, [this] { parser_->Error(_SNestingTooDeep); });
    tParser& p = *parser_;
    switch (p.Token()) {
      case toInteger:
        w.WriteInteger(p.tokenInt());
        break;
      case toFloat:
        w.WriteFloat(p.tokenFloat());
        break;
      case toString:
        w.WriteString(p.tokenString());
        break;
      case toSymbol:
        w.WriteIdent(p.tokenString());
        break;
      case '(':
        p.NextToken();
        w.WriteListBegin();
        while (p.Token() != ')') {
          if (p.Token() == toEOF) p.CheckToken(')');
          EncodeValue(w, out);
        }
        w.WriteListEnd();
        break;
      case '[':
        p.NextToken();
        w.WriteValue(vaSet);
        while (p.Token() != ']') {
          p.CheckToken(toSymbol);
          w.WriteStr(p.tokenString());
          p.NextToken();
          if (p.Token() == ',') p.NextToken();
        }
        w.WriteStr("");
        break;
      case '{': {
        auto data = MakeOwned<tMemoryStream>();
        p.HexToBinary(data.get());
        p.CheckToken('}');
        char size[4];
        EncodeFixed32(size, static_cast<uint32_t>(data->Size()));
        // The marker goes through the writer, then size and data straight to the stream, the
        // layout PrintValue reads. Three bytes of data give the marker, a 4-byte 3 and the bytes.
        w.WriteValue(vaBinary);
        out.WriteBuffer(size, 4);
        out.WriteBuffer(data->Memory(), data->Size());
        break;
      }
      case '<':
        p.NextToken();
        w.WriteValue(vaCollection);
        while (p.Token() != '>') {
          p.CheckTokenSymbol("item");
          p.NextToken();
          if (p.Token() == '[') {
            // Readers take only an integer here: anything else would make
            // a stream that cannot be read back.
            p.NextToken();
            p.CheckToken(toInteger);
            w.WriteInteger(p.tokenInt());
            p.NextToken();
            p.CheckToken(']');
            p.NextToken();
          }
          w.WriteListBegin();
          while (!p.tokenSymbolIs("end")) {
            w.WritePropName(p.tokenComponentIdent());
            p.NextToken();
            p.CheckToken('=');
            p.NextToken();
            EncodeValue(w, out);
          }
          w.WriteListEnd();
          p.NextToken();
        }
        w.WriteListEnd();
        break;
      default:
        p.Error(_SInvalidProperty);
    }
    p.NextToken();
  }

  // Bracket indexes give the reference order when they number the objects
  // 0..n-1; otherwise the order of appearance does.
  void AssignReferences() {
    std::vector<TextObject*> order(all_.size(), nullptr);
    bool numbered = true;
    for (const auto& o : all_) {
      // n distinct indexes within 0..n-1 fill every slot, so passing this test for all objects
      // leaves no null in order. Three objects with 2, 0, 1 are reordered; 0, 0, 1 or one missing
      // index keeps the order of appearance for all.
      if (o->index < 0 || size_t(o->index) >= order.size() || order[o->index] != nullptr) {
        numbered = false;
        break;
      }
      order[o->index] = o.get();
    }
    byRef_.clear();
    for (size_t i = 0; i < all_.size(); ++i) byRef_.push_back(numbered ? order[i] : all_[i].get());
    for (size_t i = 0; i < byRef_.size(); ++i) {
      byRef_[i]->ref = static_cast<int32_t>(i);
      // emplace keeps the first entry, so of two objects with one name the lower reference number
      // is found.
      names_.emplace(byRef_[i]->name, byRef_[i]);
    }
    for (const auto& o : all_) {
      for (const TextChild& c : o->children) {
        // Needs names_ complete, and must be done before any record is written because ObjectFlags
        // reads listed. A reference to an unknown name raises with the line it stands on.
        if (c.object == nullptr) Named(c.refName, c.line)->listed = true;
      }
    }
  }

  TextObject* Find(const std::string& name) const {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
  }

  TextObject* Named(const std::string& name, int line) const {
    TextObject* o = Find(name);
    if (o == nullptr) throw EParserError(Format(_SParseError, _SInvalidProperty, line));
    return o;
  }

  // The flags a writer gives an object property of `owner` that holds `target`.
  static int32_t ObjectFlags(const TextObject& owner, const TextObject& target) {
    if (target.parent == &owner) return kObjOwnedByWritten;
    if (target.parent == nullptr && !target.listed) return kObjUnowned;
    return kObjOther;
  }

  // The two writing loops both ask this, so a property lands in exactly one section. "Menu =
  // Menu1" is a reference if some object is named Menu1, otherwise a plain identifier value.
  bool IsObjectProperty(const TextProperty& prop) const {
    return prop.kind == TextProperty::kObject ||
           (prop.kind == TextProperty::kIdent && Find(prop.ident) != nullptr);
  }

  void WriteRecord(tWriter& w, tStream& body, const TextObject& o) {
    const int32_t start = body.Position();
    uint32_t header[kHdrWords] = {};
    char raw[kRecordHeaderSize] = {};
    // Reserves room for the header, whose offsets are known only after the sections are written.
    // mark stores each offset relative to start, which is right only if w passes its bytes on to
    // body at once.
    body.WriteBuffer(raw, kRecordHeaderSize);
    auto mark = [&](int word) { header[word] = static_cast<uint32_t>(body.Position() - start); };

    mark(kHdrCreation);
    w.WriteString(o.name);
    w.WriteInteger(o.ref);
    w.WriteString(o.class1);
    w.WriteString(o.class2);
    w.WriteInteger(o.flags);

    mark(kHdrProperties);
    w.WriteListBegin();
    for (const TextProperty& prop : o.props) {
      if (prop.kind == TextProperty::kEvent || IsObjectProperty(prop)) continue;
      w.WritePropName(prop.name);
      if (prop.kind == TextProperty::kIdent) {
        w.WriteIdent(prop.ident);
      } else {
        body.WriteBuffer(prop.bytes.data(), static_cast<int32_t>(prop.bytes.size()));
      }
    }
    w.WriteListEnd();

    mark(kHdrEvents);
    w.WriteListBegin();
    for (const TextProperty& prop : o.props) {
      if (prop.kind != TextProperty::kEvent) continue;
      w.WritePropName(prop.name);
      for (const auto& [target, method] : prop.handlers) {
        // Turns the target's name into its record number; an unknown target raises with the line
        // of the event. The vaNil after the loop ends the run of handlers.
        w.WriteInteger(Named(target, prop.line)->ref);
        w.WriteString(method);
      }
      w.WriteValue(vaNil);
    }
    w.WriteListEnd();

    mark(kHdrObjects);
    w.WriteListBegin();
    for (const TextProperty& prop : o.props) {
      if (!IsObjectProperty(prop)) continue;
      // Never null: IsObjectProperty has just found either an object in place or one with this
      // name.
      const TextObject* target = prop.inPlace != nullptr ? prop.inPlace : Find(prop.ident);
      w.WritePropName(prop.name);
      w.WriteInteger(target->ref);
      w.WriteInteger(ObjectFlags(o, *target));
    }
    w.WriteListEnd();

    mark(kHdrChildren);
    w.WriteListBegin();
    for (const TextChild& c : o.children) {
      const TextObject* child = c.object != nullptr ? c.object : Named(c.refName, c.line);
      w.WriteInteger(child->ref);
      w.WriteInteger(c.object != nullptr ? kChildOwned : c.flags);
    }
    w.WriteListEnd();

    mark(kHdrEnd);
    const int32_t end = body.Position();
    for (int i = 0; i < kHdrWords; ++i) EncodeFixed32(raw + 4 * i, header[i]);
    // Goes back to fill in the reserved header, then returns to the end. Without the second seek
    // the next record would overwrite this one's sections.
    body.SetPosition(start);
    body.WriteBuffer(raw, kRecordHeaderSize);
    body.SetPosition(end);
  }

  Owned<tParser> parser_;
  std::vector<std::unique_ptr<TextObject>> all_;  // in order of appearance
  std::vector<TextObject*> byRef_;
  std::map<std::string, TextObject*> names_;
  int depth_ = 0;
};

}  // namespace

void ObjectTextToBinary(tStream& Input, tStream& Output) {
  TextCompiler compiler(Input);
  compiler.Run(Output);
}

void ObjectTextToResource(tStream& Input, tStream& Output) {
  // Built in memory first, because the entry header in front of the data needs its size and the
  // first object's name. With a 3-byte name that header takes 1 + 2 + 3 + 1 + 2 + 4 = 13 bytes.
  auto binary = MakeOwned<tMemoryStream>();
  std::string name;
  {
    TextCompiler compiler(Input);
    compiler.Run(*binary);
    name = compiler.FirstName();
  }
  if (!name.empty() && static_cast<unsigned char>(name[0]) >= 240) name.erase(0, 1);
  std::string entry;
  PutFixed8(&entry, 0xFF);
  PutFixed16(&entry, 10);
  entry += os::UpperCase1251(name);
  PutFixed8(&entry, 0);
  PutFixed16(&entry, 0x1030);
  PutFixed32(&entry, static_cast<uint32_t>(binary->Size()));
  Output.WriteBuffer(entry.data(), static_cast<int32_t>(entry.size()));
  Output.WriteBuffer(binary->Memory(), binary->Size());
}
