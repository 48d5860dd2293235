// The report's XML writer and reader (the form is laid out in frx_xml.h).
#include "platform/widgets/reportpack/frx_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/widget_classes.h"

namespace {

// Turns a report tree into XML text and back, working through the published properties of its
// objects. Writing walks the tree recursively and leaves out values that equal those of a fresh
// object of the same class, kept in TDefaults. Reading parses the text with libxml2, creates
// objects and sets their attributes as it goes, and puts references between components aside until
// the whole tree exists. Names are looked up through one index of case-folded names, which has to
// be rebuilt when objects appear other than through the reader. Text is Windows-1251 in the
// objects and UTF-8 in the XML, so it is converted on both ways.
bool IsComponentProp(const TPropInfo* prop) {
  return prop->PropType->ClassType != nullptr &&
         prop->PropType->ClassType->InheritsFrom(TComponent::StaticClass());
}

// ---------------------------------------------------------------- writing

void AppendEscaped(std::string& out, std::string_view text1251) {
  // XML 1.0 has no way to write these control characters, not even as a character reference, so
  // the write fails here instead of producing a report that cannot be read again.
  for (unsigned char c : text1251) {
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') {
      throw EConvertError(
          Format("Текст отчета содержит символ с кодом %d, недопустимый в XML", int(c)));
    }
  }
  // ASCII is the same in UTF-8: most values (numbers, names) need no copy.
  const bool ascii = std::all_of(text1251.begin(), text1251.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const std::string converted = ascii ? std::string() : os::Cp1251ToUtf8(text1251);
  for (char c : ascii ? text1251 : std::string_view(converted)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // Line breaks and tabs go out as character references because a parser turns literal ones in
      // an attribute value into spaces. "A&B\r\n" becomes "A&amp;B&#13;&#10;" and comes back
      // unchanged.
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value1251) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value1251);
  out += '"';
}

std::string FloatText(double v) {
  char buf[64];
  // Gives the shortest text that reads back as the same double, with a point whatever the locale:
  // 0.1 is "0.1". The longest such text is far below 64 characters, so the result code needs no
  // check.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The text of a property that is not class-typed.
std::string ValueText(const TPropInfo* prop, const TObject* obj) {
  switch (prop->PropType->Kind) {
    case tkFloat:
      return FloatText(prop->GetFloat(obj));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return prop->GetStr(obj);
    case tkEnumeration: {
      // An ordinal outside the list of names is written as its number, which keeps the array
      // access in range.
      int64_t v = prop->GetOrd(obj);
      const auto& names = prop->PropType->EnumNames;
      return v >= 0 && v < static_cast<int64_t>(names.size()) ? names[size_t(v)]
                                                              : std::to_string(v);
    }
    default:
      return prop->GetOrd ? std::to_string(prop->GetOrd(obj)) : std::string();
  }
}

std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string PictureBytes(const TPicture* picture) {
  TMemoryStream stream;
  picture->SaveToStream(stream);
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  // Saving leaves the position at the end of the stream, so it has to go back to the start before
  // the bytes are read.
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Fresh objects of each class, to leave out what equals a new object; the
// texts of their values are taken once.
class TDefaults {
 public:
  // The object stays owned by this class and lives until it is destroyed. Values uses the object's
  // address as a key, so a default object must not be freed earlier.
  const TObject* Of(TClass cls) {
    auto& slot = objects_[cls];
    if (!slot) slot.reset(cls->CreateInstance());
    return slot.get();
  }
  // The values of a default object (one of Of's or an object inside one),
  // one a property of Props(cls) in its order, each taken when first asked.
  struct TValue {
    bool Known = false;
    bool Ordinal = false;
    int64_t Ord = 0;
    std::string Text;
  };
  // The key holds the class as well as the object, since the entries follow the order of
  // Props(cls). The reference stays good while nested objects add entries, because a std::map does
  // not move its elements.
  std::vector<TValue>& Values(const TObject* def, TClass cls) {
    auto [it, added] = values_.try_emplace({def, cls});
    if (added) it->second.resize(Props(cls).size());
    return it->second;
  }

  // Whether obj's value of the property (not class-typed) is the default
  // object def's, kept in value: their texts are equal. An ordinal's text
  // is its value's alone (an enumeration's names differ), so ordinals
  // compare as numbers; for the others *text is the default's text.
  static bool SameValue(const TPropInfo* prop, const TObject* obj, const TObject* def, TValue& value,
                        const std::string** text) {
    if (!value.Known) {
      value.Known = true;
      value.Ordinal = IsOrdinal(prop);
      if (value.Ordinal)
        value.Ord = prop->GetOrd(def);
      else
        value.Text = ValueText(prop, def);
    }
    if (value.Ordinal) return prop->GetOrd(obj) == value.Ord;
    *text = &value.Text;
    // False does not yet mean different here: the caller still has to compare its own text with
    // *text. For an ordinal that differs, *text is left alone, so the caller's null pointer tells
    // it to write the value.
    return false;
  }

  // GetPropList of the class, asked once a class.
  const std::vector<const TPropInfo*>& Props(TClass cls) {
    auto [it, added] = props_.try_emplace(cls);
    if (added) it->second = GetPropList(cls);
    return it->second;
  }

  static bool IsOrdinal(const TPropInfo* prop) {
    switch (prop->PropType->Kind) {
      case tkInteger:
      case tkChar:
      case tkEnumeration:
      case tkSet:
      case tkWChar:
      case tkInt64:
        // A property without an ordinal getter is compared by its text instead.
        return static_cast<bool>(prop->GetOrd);
      default:
        return false;
    }
  }

 private:
  struct Free {
    void operator()(TObject* o) const { FreeObject(o); }
  };
  std::map<TClass, std::unique_ptr<TObject, Free>> objects_;
  std::map<std::pair<const TObject*, TClass>, std::vector<TValue>> values_;
  std::map<TClass, std::vector<const TPropInfo*>> props_;
};

// The object as T when its class is T or derives from it; the class
// information answers without a dynamic_cast.
template <class T>
const T* AsClass(const TObject* obj) {
  // A null object gives null, so callers can pass the result of GetObject directly.
  return obj != nullptr && obj->ClassType()->InheritsFrom(T::StaticClass()) ? static_cast<const T*>(obj)
                                                                            : nullptr;
}
template <class T>
T* AsClass(TObject* obj) {
  return const_cast<T*>(AsClass<T>(static_cast<const TObject*>(obj)));
}

// Appends the stored properties of obj as attributes, leaving out values equal to def's. Without a
// def there is nothing to compare with and each stored value is written. Objects inside obj are
// handled by a recursive call that lengthens the prefix, so a property of a view's Frame is
// written as "Frame." and its own name.
void WriteProperties(std::string& out, TDefaults& defaults, const TObject* obj, const TObject* def,
                     const std::string& prefix) {
  const std::vector<const TPropInfo*>& props = defaults.Props(obj->ClassType());
  std::vector<TDefaults::TValue>* defValues = def != nullptr ? &defaults.Values(def, obj->ClassType()) : nullptr;
  for (size_t i = 0; i < props.size(); ++i) {
    const TPropInfo* prop = props[i];
    if (prop->PropType->Kind == tkMethod) continue;
    // The object's own name is written by AppendElement, or left out on purpose by ObjToXML. With
    // a prefix, "Name" is an ordinary property of an inner object and is kept.
    if (prefix.empty() && prop->Name.size() == 4 && SameText(prop->Name, "Name")) continue;
    if (!prop->IsStored(obj)) continue;
    if (prop->PropType->Kind != tkClass) {
      const std::string* defText = nullptr;
      if (defValues != nullptr && TDefaults::SameValue(prop, obj, def, (*defValues)[i], &defText)) continue;
      std::string text = ValueText(prop, obj);
      if (defText == nullptr || *defText != text) AppendAttribute(out, prefix + prop->Name, text);
      continue;
    }
    const TObject* value = prop->GetObject(obj);
    const TObject* defValue = def != nullptr ? prop->GetObject(def) : nullptr;
    const std::string name = prefix + prop->Name;
    // Another component is written by name only. It must be tested before the last branch, which
    // would write the properties of the referenced object as if they belonged to this one.
    if (IsComponentProp(prop)) {
      if (value != nullptr)
        AppendAttribute(out, name, static_cast<const TComponent*>(value)->Name());
    } else if (auto* lines = AsClass<TStrings>(value)) {
      auto* defLines = AsClass<TStrings>(defValue);
      // An emptied list is still written when the default has lines; otherwise reading would bring
      // the default lines back.
      if (defLines == nullptr || defLines->Text() != lines->Text())
        AppendAttribute(out, name + ".Text", lines->Text());
    } else if (auto* picture = AsClass<TPicture>(value)) {
      // A picture is not compared with the default's; it is left out only when it is empty.
      if (!picture->Empty()) AppendAttribute(out, name, HexOf(PictureBytes(picture)));
    } else if (value != nullptr) {
      WriteProperties(out, defaults, value, defValue, name + ".");
    }
  }
}

// ---------------------------------------------------------------- reading

std::string Utf8Attr(const xmlChar* s) {
  return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}

std::string To1251(const std::string& utf8) {
  std::string out;
  // A character that 1251 lacks is an error, so no text is changed silently by reading a report.
  if (!os::TryUtf8ToCp1251(utf8, &out)) {
    throw EfrxReadError("Текст отчета содержит символы, которых нет в кодировке Windows-1251");
  }
  return out;
}

// Report classes by name: only classes of the model (the report itself
// excepted) can be created from stored text.
TClass ModelClass(const std::string& name) {
  // By name, made again when more classes were listed (a library loaded).
  static std::mutex mutex;
  static std::unordered_map<std::string, TClass> byName;
  static size_t listed = 0;
  std::lock_guard<std::mutex> lock(mutex);
  const std::vector<TClass>& classes = ListedWidgetClasses();
  // The number of listed classes stands for the state of the list: the index is built on the first
  // call and again whenever that number differs.
  if (listed != classes.size()) {
    byName.clear();
    for (TClass cls : classes) byName.emplace(cls->name, cls);  // the first of a name wins
    listed = classes.size();
  }
  auto found = byName.find(name);
  if (found != byName.end()) {
    TClass cls = found->second;
    // The name comes from the text being read, so the class found has to be a report component,
    // not a report, and one that can be created. Anything else ends in the same error as an
    // unknown name.
    if (cls->InheritsFrom(TfrxComponent::StaticClass()) &&
        !cls->InheritsFrom(TfrxReport::StaticClass()) && cls->create != nullptr) {
      return cls;
    }
  }
  throw EfrxReadError(Format("Неизвестный класс \"%s\" в описании отчета", name.c_str()));
}

bool ParseInt(std::string_view text, int64_t* out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
  // The whole text must be a number: "-5" passes, while "12 ", "+5" and an empty text fail, as
  // does a value beyond 64 bits.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A reference that was read but not yet set, because the object it names may come later in the
// text. Object is not owned and has to live until Resolve.
struct TFixup {
  TObject* Object;
  const TPropInfo* Prop;
  std::string Name;
};

// Makes the key of the name index. Each access to names_ goes through it, so names differing only
// in case count as the same.
std::string Folded(const std::string& name) { return os::UpperCase1251(name); }

// Reads elements into objects for one report. The order is to index the names, read the elements
// and attributes, then call Resolve once. Without a report the index starts empty and holds just
// the names read.
class TXmlReader {
 public:
  // The names already in the report are indexed once: each look-up of the
  // reading is then constant, not a walk of the tree.
  explicit TXmlReader(TfrxReport* Report) : report_(Report) { IndexNames(); }

  void IndexNames() {
    names_.clear();
    if (report_ == nullptr) return;
    // The report's own name is taken too, so no object read can use it. Resolve skips this entry,
    // as a reference must not lead to the report itself.
    if (!report_->Name().empty()) names_[Folded(report_->Name())] = report_;
    for (TfrxComponent* c : report_->AllObjects()) {
      if (!c->Name().empty()) names_[Folded(c->Name())] = c;
    }
    // Other components the report owns (its datasets) keep their names too.
    for (int i = 0; i < report_->ComponentCount(); ++i) {
      TComponent* c = report_->Components(i);
      // The null marks a name as taken without giving an object, and emplace leaves an entry made
      // above as it is.
      if (dynamic_cast<TfrxComponent*>(c) == nullptr && !c->Name().empty())
        names_.emplace(Folded(c->Name()), nullptr);
    }
  }

  void SetInherit(bool Value) { inherit_ = Value; }

  // Creates the element's object inside Parent, reads its properties and
  // children. The name is applied unless NameOut is given.
  TfrxComponent* ReadElement(xmlNodePtr node, TfrxComponent* parent, int depth,
                             std::string* nameOut) {
    if (depth > kFrxMaxNesting) throw EfrxReadError("Слишком глубокая вложенность объектов отчета");
    TClass cls = ModelClass(Utf8Attr(node->name));
    std::string name = To1251(Prop(node, "Name"));
    TfrxComponent* obj = nullptr;
    // With a parent report loaded, an element of a known name and the same class changes the
    // existing object instead of creating one. If the class differs, a new object is created and
    // the duplicate check below raises the error.
    if (inherit_ && nameOut == nullptr && !name.empty()) {
      auto found = names_.find(Folded(name));
      if (found != names_.end() && found->second != nullptr && found->second->ClassType() == cls) {
        obj = found->second;
        // The file may place an inherited object elsewhere than the parent report did; the file's
        // place wins.
        if (obj->Parent() != parent) obj->SetParent(parent);
      }
    }
    bool created = obj == nullptr;
    // The count runs over the whole life of the reader, so it limits the total of the tree and not
    // the children of one element. Inherited objects do not count.
    if (created && ++created_ > kFrxMaxObjects)
      throw EfrxReadError(Format("Описание отчета содержит больше %d объектов", kFrxMaxObjects));
    if (created) {
      obj = static_cast<TfrxComponent*>(cls->CreateInstance());
      obj->SetParent(parent);
    }
    try {
      // The caller wants the name handed back, so the object stays unnamed. Its children are read
      // with a null NameOut and do get their names.
      if (nameOut != nullptr) {
        *nameOut = name;
      } else if (created && !name.empty()) {
        std::string key = Folded(name);
        // Names must be unique, as references are resolved by them.
        if (names_.count(key) != 0) throw EfrxReadError(Format(_SDuplicateName, name.c_str()));
        TfrxNameCheckScope indexed;
        obj->SetName(name);
        names_[key] = obj;
      }
      ReadAttributes(obj, node);
      for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        // The line breaks and indents between elements arrive as text nodes and are passed over.
        if (child->type != XML_ELEMENT_NODE) continue;
        ReadElement(child, obj, depth + 1, nullptr);
      }
    } catch (...) {
      // An inherited object belongs to the report and stays. A new one is freed with what is
      // inside it, and its names leave the index first: IsInside follows the Parent pointers,
      // which would be gone after FreeObject.
      if (created) {
        for (auto it = names_.begin(); it != names_.end();) {
          bool gone = it->second != nullptr && (it->second == obj || IsInside(it->second, obj));
          it = gone ? names_.erase(it) : std::next(it);
        }
        FreeObject(obj);
      }
      throw;
    }
    return obj;
  }

  void ReadAttributes(TObject* obj, xmlNodePtr node, const char* skip = nullptr) {
    for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
      std::string name = Utf8Attr(attr->name);
      // The name was dealt with by the caller and is not a property to set here; skip leaves out
      // one more attribute, such as the report's Version.
      if (name == "Name" || (skip != nullptr && name == skip)) continue;
      // Setting ParentReport would call OnLoadTemplate. ReportFromXML has already done that, and a
      // second load here would come after the index of names was made.
      if (name == "ParentReport" && dynamic_cast<TfrxReport*>(obj) != nullptr) continue;
      xmlNodePtr text = attr->children;
      // A value of one text node is its content; others are joined.
      if (text != nullptr && text->next == nullptr && text->type == XML_TEXT_NODE) {
        SetValue(obj, name, Utf8Attr(text->content));
        continue;
      }
      xmlChar* raw = xmlNodeListGetString(node->doc, attr->children, 1);
      std::string value = Utf8Attr(raw);
      // The string is freed before SetValue, which may throw. An empty attribute has no child
      // node, takes this path as well and gives "".
      xmlFree(raw);
      SetValue(obj, name, value);
    }
  }

  // Resolves the references read, by name in the report (report objects)
  // or among the report's own components (datasets it owns).
  void Resolve() {
    for (const TFixup& f : fixups_) {
      TClass target = f.Prop->PropType->ClassType;
      TComponent* found = nullptr;
      if (report_ != nullptr) {
        auto named = names_.find(Folded(f.Name));
        if (named != names_.end() && named->second != report_ && named->second != nullptr)
          found = named->second;
        // Only a property that can hold something other than a report object is looked up among
        // the owned components.
        if (found == nullptr && !target->InheritsFrom(TfrxComponent::StaticClass()))
          found = report_->FindComponent(f.Name);
      }
      if (found == nullptr) {
        if (target->InheritsFrom(TfrxComponent::StaticClass())) {
          throw EfrxReadError(
              Format("Объект отчета \"%s\", на который ссылается свойство \"%s\", не найден",
                     f.Name.c_str(), f.Prop->Name.c_str()));
        }
        continue;  // an outside dataset: the caller binds it
      }
      // The name may belong to an object of another kind, for example a text cell named in a
      // sub-report's Page.
      if (!found->ClassType()->InheritsFrom(target)) {
        throw EfrxReadError(Format("Объект \"%s\" не подходит для свойства \"%s\"", f.Name.c_str(),
                                   f.Prop->Name.c_str()));
      }
      // The published setter runs here, after the attributes were read. For a view's DataSet it
      // therefore also replaces DataSetName with the user name of the connector found.
      f.Prop->SetObject(f.Object, found);
    }
    fixups_.clear();
  }

  // Null both for an unknown name and for one held by a component outside the report objects.
  TfrxComponent* Named(const std::string& name) const {
    auto found = names_.find(Folded(name));
    return found != names_.end() ? found->second : nullptr;
  }

  // A missing attribute and an empty one both give "". The copy made by xmlGetProp belongs to the
  // caller and is freed here.
  static std::string Prop(xmlNodePtr node, const char* name) {
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string s = Utf8Attr(v);
    xmlFree(v);
    return s;
  }

 private:
  [[noreturn]] static void BadValue(const std::string& path, const std::string& value) {
    // At most 64 bytes of the value are quoted, since a picture's text can be very long. The
    // conversion used here does not throw, so the message about the bad value is not replaced by
    // one about its characters.
    throw EfrxReadError(Format("Неверное значение \"%s\" свойства \"%s\"",
                               To1251Lossy(value.substr(0, 64)).c_str(), path.c_str()));
  }
  static std::string To1251Lossy(const std::string& utf8) {
    std::string out;
    return os::TryUtf8ToCp1251(utf8, &out) ? out : std::string("?");
  }

  // Follows a dotted path from obj to the property it names and sets it. For "Memo.Text" the first
  // round takes "Memo", steps into the list and moves start to 5; the second finds a string list
  // with the segment "Text" and sets its lines.
  void SetValue(TObject* obj, const std::string& path, const std::string& value) {
    TObject* target = obj;
    size_t start = 0;
    for (;;) {
      size_t dot = path.find('.', start);
      std::string segment =
          path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (dot != std::string::npos && AsClass<TStrings>(target) == nullptr) {
        const TPropInfo* prop = GetPropInfo(target->ClassType(), segment);
        // Only objects that are part of obj can be entered. Stepping through a reference to a
        // component would let one element change another object.
        if (prop == nullptr || prop->PropType->Kind != tkClass || IsComponentProp(prop) ||
            prop->GetObject(target) == nullptr) {
          UnknownProperty(path, obj);
        }
        target = prop->GetObject(target);
        start = dot + 1;
        continue;
      }
      if (auto* lines = AsClass<TStrings>(target)) {
        if (dot != std::string::npos || segment != "Text") UnknownProperty(path, obj);
        lines->SetText(To1251(value));
        return;
      }
      const TPropInfo* prop = GetPropInfo(target->ClassType(), segment);
      // The object's own name is refused as well, because a name set here would bypass the index
      // and its duplicate check.
      if (prop == nullptr || !prop->Writable() || prop->PropType->Kind == tkMethod ||
          (target == obj && SameText(prop->Name, "Name"))) {
        UnknownProperty(path, obj);
      }
      // The full path goes along for the error messages, where the last segment alone would be
      // unclear.
      SetPropValue(target, prop, path, value);
      return;
    }
  }

  [[noreturn]] static void UnknownProperty(const std::string& path, TObject* obj) {
    throw EfrxReadError(Format("Неизвестное свойство \"%s\" объекта класса \"%s\"",
                               To1251Lossy(path.substr(0, 64)).c_str(), obj->ClassType()->name));
  }

  void SetPropValue(TObject* obj, const TPropInfo* prop, const std::string& path,
                    const std::string& value) {
    const TTypeInfo* type = prop->PropType;
    switch (type->Kind) {
      case tkFloat: {
        double v = 0;
        auto r = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole text has to be used up, so "1,5" fails at the comma. from_chars accepts "inf"
        // and "nan", which is why isfinite is tested as well.
        if (r.ec != std::errc() || r.ptr != value.data() + value.size() || !std::isfinite(v))
          BadValue(path, value);
        prop->SetFloat(obj, v);
        return;
      }
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString:
        prop->SetStr(obj, To1251(value));
        return;
      case tkEnumeration: {
        const auto& names = type->EnumNames;
        for (size_t i = 0; i < names.size(); ++i) {
          // The position of the name is the ordinal, with case ignored: "skEllipse" gives 2 for a
          // shape's kind.
          if (SameText(names[i], value)) {
            prop->SetOrd(obj, static_cast<int64_t>(i));
            return;
          }
        }
        BadValue(path, value);
      }
      case tkSet: {
        int64_t v = 0;
        // A set is stored as a bit mask with one bit for each name, so with three names 0 to 7 are
        // valid.
        if (!ParseInt(value, &v) || v < 0 || v >= (int64_t(1) << type->EnumNames.size()))
          BadValue(path, value);
        prop->SetOrd(obj, v);
        return;
      }
      case tkClass:
        if (IsComponentProp(prop)) {
          fixups_.push_back({obj, prop, To1251(value)});
          return;
        }
        if (auto* picture = dynamic_cast<TPicture*>(prop->GetObject(obj))) {
          ReadPicture(picture, path, value);
          return;
        }
        // Other inner objects have no text of their own; their values come one by one through
        // dotted paths.
        UnknownProperty(path, obj);
      case tkInt64: {
        int64_t v = 0;
        if (!ParseInt(value, &v)) BadValue(path, value);
        prop->SetOrd(obj, v);
        return;
      }
      default: {
        // Integers, characters and colours of the model are 32 bits or less.
        int64_t v = 0;
        // The range covers signed and unsigned 32-bit values together, so -1 and 4294967295 both
        // pass.
        if (!ParseInt(value, &v) || v < INT32_MIN || v > int64_t(UINT32_MAX) || !prop->SetOrd)
          BadValue(path, value);
        prop->SetOrd(obj, v);
        return;
      }
    }
  }

  static void ReadPicture(TPicture* picture, const std::string& path, const std::string& hex) {
    // Two digits make a byte, so an odd length is damaged. The size is checked before the buffer
    // is allocated.
    if (hex.size() % 2 != 0 || hex.size() / 2 > kFrxMaxPictureBytes) BadValue(path, hex);
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
      if (hi < 0 || lo < 0) BadValue(path, hex);
      // "4A" gives 4 * 16 + 10 = 74. Small letters are read too, though the writer uses capitals.
      bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
    picture->LoadFromStream(stream);
  }

  // The root itself does not count as inside, so ReadElement tests for it separately.
  static bool IsInside(const TfrxComponent* c, const TfrxComponent* root) {
    for (const TfrxComponent* p = c->Parent(); p != nullptr; p = p->Parent()) {
      if (p == root) return true;
    }
    return false;
  }

  TfrxReport* report_;
  bool inherit_ = false;
  std::vector<TFixup> fixups_;
  std::unordered_map<std::string, TfrxComponent*> names_;
  int created_ = 0;
};

// A document parsed without network, DTD or entity expansion.
class TXmlDoc {
 public:
  explicit TXmlDoc(std::string_view bytes) {
    // The check also comes before the cast of the size to int further down.
    if (bytes.size() > kFrxMaxXmlBytes) throw EfrxReadError("Описание отчета слишком велико");
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) throw std::bad_alloc();
    bool doctype = false;
    // The SAX handler is a plain C callback and cannot capture, so it reaches the flag through the
    // context. The flag is a local variable; the context is freed before it goes out of scope.
    ctxt->_private = &doctype;
    ctxt->sax->internalSubset = [](void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
      auto* c = static_cast<xmlParserCtxtPtr>(ctx);
      *static_cast<bool*>(c->_private) = true;
      // Parsing stops at the DOCTYPE, before entity declarations inside it are read.
      xmlStopParser(c);
    };
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    // The given encoding takes precedence over the one in the XML declaration.
    doc_ = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                             options);
    // Both values live in the context and have to be taken before it is freed.
    bool wellFormed = ctxt->wellFormed != 0;
    int line = ctxt->input != nullptr ? ctxt->input->line : 0;
    xmlFreeParserCtxt(ctxt);
    if (doctype || doc_ == nullptr || !wellFormed) {
      // A constructor that throws does not get its destructor run, so a partly built document is
      // freed here.
      if (doc_ != nullptr) xmlFreeDoc(doc_);
      doc_ = nullptr;
      throw EfrxReadError(
          doctype ? std::string("Описание отчета не может содержать DTD")
                  : Format("Описание отчета не является правильным XML (строка %d)", line));
    }
  }
  ~TXmlDoc() {
    if (doc_ != nullptr) xmlFreeDoc(doc_);
  }
  TXmlDoc(const TXmlDoc&) = delete;
  TXmlDoc& operator=(const TXmlDoc&) = delete;
  xmlNodePtr Root() const { return xmlDocGetRootElement(doc_); }

 private:
  xmlDocPtr doc_ = nullptr;
};

// Runs Body; any failure but a lack of memory becomes EfrxReadError with
// the same message.
template <class F>
void AsReadError(F&& Body) {
  try {
    Body();
  } catch (EfrxReadError&) {
    // This type also derives from Exception, so it must be caught before the general handler,
    // which would wrap it again.
    throw;
  } catch (std::bad_alloc&) {
    throw;
  } catch (Exception& e) {
    throw EfrxReadError(e.Message());
  }
}

}  // namespace

namespace {

// Appends the element of Obj and its children; Defaults serves the whole
// tree, one fresh object a class.
void AppendElement(std::string& out, TDefaults& Defaults, TfrxComponent* Obj, int Level) {
  const std::string indent(size_t(Level) * 2, ' ');
  out += indent;
  out += '<';
  out += Obj->ClassName();
  auto* report = dynamic_cast<TfrxReport*>(Obj);
  if (report != nullptr) out += " Version=\"" + std::to_string(kFrxXmlVersion) + "\"";
  if (!Obj->Name().empty()) AppendAttribute(out, "Name", Obj->Name());
  WriteProperties(out, Defaults, Obj, Defaults.Of(Obj->ClassType()), "");
  // An object with neither children nor connectors becomes a single closed tag.
  bool datasets = report != nullptr && report->DataSets()->Count() > 0;
  if (Obj->Objects().empty() && !datasets) {
    out += "/>\r\n";
    return;
  }
  out += ">\r\n";
  if (datasets) {
    out += indent + "  <Datasets>\r\n";
    for (int i = 0; i < report->DataSets()->Count(); ++i) {
      const TfrxDataSetItem& item = report->DataSets()->Items(i);
      out += indent + "    <item";
      // This is the component's name, by which the reader finds the connector again; the user name
      // stands beside it.
      AppendAttribute(out, "DataSet", item.DataSet->Name());
      AppendAttribute(out, "DataSetName", item.DataSetName);
      out += "/>\r\n";
    }
    out += indent + "  </Datasets>\r\n";
  }
  for (TfrxComponent* child : Obj->Objects()) AppendElement(out, Defaults, child, Level + 1);
  out += indent + "</" + Obj->ClassName() + ">\r\n";
}

}  // namespace

std::string TfrxXMLSerializer::ObjToXML(TfrxComponent* Obj) {
  TDefaults defaults;
  std::string out;
  // Gives attributes only, each with a leading space, without a tag, the object's name or its
  // children.
  WriteProperties(out, defaults, Obj, defaults.Of(Obj->ClassType()), "");
  return out;
}

std::string TfrxXMLSerializer::ObjToXMLElement(TfrxComponent* Obj, int Level) {
  TDefaults defaults;
  std::string out;
  AppendElement(out, defaults, Obj, Level);
  return out;
}

TfrxComponent* TfrxXMLSerializer::ReadComponentStr(TfrxComponent* Parent, std::string_view Text,
                                                   std::string* Name) {
  TfrxComponent* result = nullptr;
  AsReadError([&] {
    TXmlDoc doc(Text);
    TXmlReader reader(owner_);
    std::string name;
    result = reader.ReadElement(doc.Root(), Parent, 1, &name);
    try {
      reader.Resolve();
    } catch (...) {
      // ReadElement cleans up only its own failures. Once it has returned, the new object has to
      // be freed here if a reference cannot be resolved.
      FreeObject(result);
      throw;
    }
    if (Name != nullptr) *Name = name;
  });
  return result;
}

// Cuts the next complete element out of Text and moves *Pos behind it, so repeated calls walk
// through elements that follow one another. For " <a><b/></a><c/>" from 0 it returns "<a><b/></a>"
// with *Pos at 12, then "<c/>" with 16, then "". After an error *Pos is unchanged. Tags are
// counted but their names are not compared, so the result is not proved to be well-formed XML.
std::string NextXMLElement(std::string_view Text, size_t* Pos) {
  size_t i = *Pos;
  while (i < Text.size() &&
         (Text[i] == ' ' || Text[i] == '\t' || Text[i] == '\r' || Text[i] == '\n'))
    ++i;
  if (i >= Text.size()) {
    *Pos = Text.size();
    return "";
  }
  const size_t start = i;
  auto cut = [] { return EfrxReadError("Описание объекта отчета оборвано или повреждено"); };
  if (Text[i] != '<' || i + 1 >= Text.size() || Text[i + 1] == '/' || Text[i + 1] == '!' ||
      Text[i + 1] == '?')
    throw cut();
  int depth = 0;
  while (i < Text.size()) {
    if (Text[i] != '<') {
      ++i;
      continue;
    }
    if (Text.compare(i, 4, "<!--") == 0) {
      size_t end = Text.find("-->", i + 4);
      if (end == std::string_view::npos) throw cut();
      i = end + 3;
      continue;
    }
    // CDATA sections, declarations and processing instructions may hold "<" and ">" that are not
    // tags and would upset the count, so they are refused.
    if (i + 1 < Text.size() && (Text[i + 1] == '!' || Text[i + 1] == '?')) throw cut();
    bool closing = i + 1 < Text.size() && Text[i + 1] == '/';
    // The tag's end, outside quoted attribute values.
    char quote = 0;
    size_t j = i + 1;
    for (; j < Text.size(); ++j) {
      char c = Text[j];
      if (quote != 0) {
        // A ">" inside quotes does not end the tag, as in <a b="x>y">. Only the kind of quote that
        // opened the value closes it.
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (j >= Text.size()) throw cut();
    if (closing) {
      // A tag ending in "/>" opens and closes at once and leaves the depth alone.
      --depth;
    } else if (Text[j - 1] != '/') {
      if (++depth > kFrxMaxNesting)
        throw EfrxReadError("Слишком глубокая вложенность объектов отчета");
    }
    i = j + 1;
    if (depth < 0) throw cut();
    // Back at zero, the element that began at start is complete, either by its closing tag or
    // because it was a single closed tag.
    if (depth == 0) {
      *Pos = i;
      return std::string(Text.substr(start, i - start));
    }
  }
  throw cut();
}

std::string ReportToXML(TfrxReport* Report) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" +
         TfrxXMLSerializer(Report).ObjToXMLElement(Report, 0);
}

void ReportFromXML(TfrxReport* Report, std::string_view Xml) {
  // The report is emptied before the text is looked at, so its former content is lost even when
  // the text turns out to be bad.
  Report->Clear();
  try {
    AsReadError([&] {
      TXmlDoc doc(Xml);
      xmlNodePtr root = doc.Root();
      if (root == nullptr || Utf8Attr(root->name) != "TfrxReport")
        throw EfrxReadError("Описание отчета должно начинаться с элемента TfrxReport");
      std::string version = TXmlReader::Prop(root, "Version");
      // A missing version is accepted; any other than the current one is refused.
      if (!version.empty() && version != std::to_string(kFrxXmlVersion))
        throw EfrxReadError(
            Format("Неизвестная версия описания отчета \"%s\"", To1251(version).c_str()));
      // The name is set before the reader is made, so that its index holds it; ReadAttributes
      // leaves it out.
      Report->SetName(To1251(TXmlReader::Prop(root, "Name")));
      TXmlReader reader(Report);
      // The parent's content comes first; what the file holds then changes
      // the objects of the same names and adds its own.
      std::string parent = To1251(TXmlReader::Prop(root, "ParentReport"));
      if (!parent.empty()) {
        Report->SetParentReport(parent);
        // The parent's objects appeared after the reader was made, so they have to be indexed
        // before elements can match them.
        reader.IndexNames();
        reader.SetInherit(true);
      }
      // Read after the parent, so the file's own options win over inherited ones.
      reader.ReadAttributes(Report, root, "Version");
      // The list stands before the elements of the report, so its names are only collected here
      // and looked up once everything has been read.
      std::vector<std::pair<std::string, std::string>> used;
      for (xmlNodePtr child = root->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        // This is not a class of the model, so it must be caught before ReadElement, which would
        // refuse it.
        if (Utf8Attr(child->name) == "Datasets") {
          for (xmlNodePtr item = child->children; item != nullptr; item = item->next) {
            if (item->type != XML_ELEMENT_NODE) continue;
            if (Utf8Attr(item->name) != "item")
              throw EfrxReadError("Неверный список источников данных отчета");
            used.emplace_back(To1251(TXmlReader::Prop(item, "DataSet")),
                              To1251(TXmlReader::Prop(item, "DataSetName")));
          }
          continue;
        }
        reader.ReadElement(child, Report, 1, nullptr);
      }
      reader.Resolve();
      for (const auto& [name, userName] : used) {
        auto* ds = dynamic_cast<TfrxDataSet*>(reader.Named(name));
        if (ds == nullptr)
          throw EfrxReadError(Format("Источник данных \"%s\" отчета не найден", name.c_str()));
        Report->DataSets()->Add(ds);
      }
    });
  } catch (...) {
    // Objects read before the failure are removed, so the caller gets an empty report and not half
    // of one.
    Report->Clear();
    throw;
  }
}
