// The reader and writer of the class library's binary component stream
// ("TPF0", layout in component_format.h).
//
// TWriter writes a root with its properties and children; references to
// components are written as names (kEvWriterGetPersistentName decides).
// TReader reads them back: it creates components by registered class name,
// sets properties, collects references as fix-ups and resolves them after
// the whole root was read (first in the reader's root, then through
// kEvReaderFindComponentInstance, then globally), and calls Loaded on every
// component read, once each.
//
// Global loading (BeginGlobalLoading .. EndGlobalLoading) keeps the Loaded
// calls of several reads until NotifyGlobalLoading. References not found
// when their root was read wait in the global fix-up list until
// GlobalFixupReferences finds their root.
//
// Every reader checks what it reads: a damaged stream (a short stream, a
// bad length, count, value kind or nesting deeper than kMaxStreamNesting)
// raises EReadError "Неверный формат данных в потоке", and a failed read
// frees every component it created. The reading state (fix-ups, global
// loading) is per thread; components stay on the thread that read them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/component_format.h"
#include "platform/classes/persistent.h"
#include "platform/classes/stream.h"

class TCollection;

inline constexpr char _SUnknownProperty[] = "Свойство %s не существует";
inline constexpr char _SReadOnlyProperty[] = "Свойство %s только для чтения";
inline constexpr char _SInvalidPropertyValue[] = "Неверное значение свойства %s";
inline constexpr char _SMethodNotFound[] = "Метод %s не найден";
inline constexpr char _SAncestorNotFound[] = "Предок для \"%s\" не найден";
inline constexpr char _SNotComponentClass[] = "Класс \"%s\" не является компонентом";
inline constexpr char _SStreamClassNotAllowed[] = "Класс \"%s\" не допускается в этом потоке";
inline constexpr char _SWideStringNotAnsi[] =
    "Строка потока содержит символ, который нельзя представить в кодировке Windows-1251";

// The data of kEvResolveReference.
struct TEvent_ResolveReference {
  std::string RootName;
  std::string Name;
  TPersistent* Instance = nullptr;  // the object whose property refers
  TComponent* InstanceRoot = nullptr;
  const TPropInfo* PropInfo = nullptr;
  TComponent* Result = nullptr;
};

struct TEvent_Reader_Error {
  std::string Message;
  bool Handled = false;
};

struct TEvent_Reader_FindComponentInstance {
  std::string Name;
  TComponent* Instance = nullptr;
};

using TReaderProc = Delegate<void(TReader* Reader)>;
using TWriterProc = Delegate<void(TWriter* Writer)>;
using TStreamProc = Delegate<void(TStream* Stream)>;
// Offered an error met while a property was read (the stream is in step):
// setting Handled skips that property.
using TReaderError = Delegate<void(TReader* Reader, const std::string& Message, bool& Handled)>;
using TFindComponentInstanceEvent =
    Delegate<void(TReader* Reader, const std::string& Name, TComponent*& Instance)>;

// A reference of a property to a component, waiting for its component.
struct TPropFixup {
  TPersistent* Instance;  // nullptr once the instance was freed
  TComponent* InstanceRoot;
  const TPropInfo* PropInfo;
  std::string RootName;  // empty for a reference inside InstanceRoot
  std::string Name;
};
using TFixupList = std::vector<TPropFixup>;
// Components waiting for Loaded; an entry becomes nullptr when its component
// is freed.
using TLoadedList = std::vector<TComponent*>;

class TFiler : public TSBaseClass {
  KALO_CLASS(TFiler, TSBaseClass)
 public:
  // Stream must outlive the filer; transfers go through a buffer of BufSize
  // bytes.
  TFiler(TStream* Stream, int BufSize);

  TStream* Stream() const { return stream_; }
  TComponent* Root() const { return root_; }
  // The root of the names read or written; also the component whose
  // published methods events name.
  void SetRoot(TComponent* Value) {
    root_ = Value;
    lookupRoot_ = Value;
  }
  TComponent* LookupRoot() const { return lookupRoot_; }
  // The root whose values are compared when writing a descendant.
  TPersistent* Ancestor() const { return ancestor_; }
  void SetAncestor(TPersistent* Value) { ancestor_ = Value; }

  // Called by TPersistent::DefineProperties for data that is not a published
  // property: a reader calls ReadProc when the property read has this name;
  // a writer writes the name and calls WriteProc when HasData.
  virtual void DefineProperty(const std::string& Name, TReaderProc ReadProc, TWriterProc WriteProc,
                              bool HasData) = 0;
  // The same for raw bytes (a binary value): the procedures read from or
  // fill a memory stream.
  virtual void DefineBinaryProperty(const std::string& Name, TStreamProc ReadProc,
                                    TStreamProc WriteProc, bool HasData) = 0;

 protected:
  TStream* stream_;
  std::vector<char> buffer_;
  int32_t bufPos_ = 0;
  int32_t bufEnd_ = 0;
  TComponent* root_ = nullptr;
  TComponent* lookupRoot_ = nullptr;
  TPersistent* ancestor_ = nullptr;
};

class TReader : public TFiler {
  KALO_CLASS(TReader, TFiler)
 public:
  explicit TReader(TStream* Stream, int BufSize = 4096);
  // Gives the bytes read ahead back to the stream, so that it stands right
  // after what was read.
  ~TReader() override;

  TComponent* Owner() const { return owner_; }
  void SetOwner(TComponent* Value) { owner_ = Value; }
  TComponent* Parent() const { return parent_; }
  void SetParent(TComponent* Value) { parent_ = Value; }

  TReaderError OnError;
  TFindComponentInstanceEvent OnFindComponentInstance;
  // When set, a class name it refuses raises EReadError _SStreamClassNotAllowed
  // before anything is created (streams from outside name only the classes
  // of their kind of document).
  std::function<bool(const std::string& ClassName)> ClassAllowed;

  // "TPF0", else EReadError.
  void ReadSignature();
  // The prefix flags and, with ffChildPos, the position (-1 without).
  void ReadPrefix(TFilerFlags& Flags, int& AChildPos);
  // Reads a whole stream: the signature and the root object, into Root when
  // given (its class name is not checked), else into a new component of the
  // stream's class. Resolves references, calls Loaded (or leaves that to
  // global loading) and runs GlobalFixupReferences. On failure every
  // component created is freed (Root is kept) and the error passes on.
  TComponent* ReadRootComponent(TComponent* Root);
  // Reads one object (a child) into Component or a new component owned by
  // Owner(); see ReadRootComponent for failures.
  TComponent* ReadComponent(TComponent* Component);
  // Reads the properties and children of Instance (TComponent::ReadState).
  void ReadData(TComponent* Instance);

  // The reference lists of a read that is not a whole root (children read
  // into an existing owner): begin, resolve (and call Loaded), end.
  void BeginReferences();
  void FixupReferences();
  void EndReferences();
  // Shares Master's fix-up and loaded lists (nil: lets them go). A reader
  // that has lists of its own already breaks the contract.
  void SetMasterReader(TReader* Master);
  bool HasFixups() const { return fixups_ != nullptr; }
  bool HasLoaded() const { return loaded_ != nullptr; }

  // Property records.
  void ReadProperty(TPersistent* Instance);
  void ReadCollection(TCollection* Collection);
  // The name of the property being read.
  const std::string& PropName() const { return propName_; }

  // Values; each raises EReadError for another value kind or a short stream.
  TValueType ReadValue();
  TValueType NextValue();
  void ReadListBegin();
  void ReadListEnd();
  bool EndOfList();
  int32_t ReadInteger();
  int64_t ReadInt64();
  // Any numeric kind: extended, single, currency, date or an integer.
  double ReadFloat();
  // String, long string, wide string or UTF-8 string, in 1251.
  std::string ReadString();
  // Any string kind as UTF-16: wide strings as stored, the others
  // converted from 1251.
  std::u16string ReadWideString();
  // Any string kind as UTF-16, UTF-8 strings included whatever their
  // characters (1251 strings converted).
  std::u16string ReadUnicodeString();
  // A bare 1-byte length and bytes (names).
  std::string ReadStr();
  // An identifier; false, true, nil and null read as "False", "True", "nil",
  // "Null".
  std::string ReadIdent();
  bool ReadBoolean();
  char ReadChar();
  // The members of a set by their names in Names: bit i for Names[i].
  uint64_t ReadSet(const std::vector<std::string>& Names);
  std::string ReadBinary();
  void SkipValue();
  // Exactly Count bytes.
  void Read(void* Buf, int32_t Count);

  void DefineProperty(const std::string& Name, TReaderProc ReadProc, TWriterProc WriteProc,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadProc, TStreamProc WriteProc,
                            bool HasData) override;

 protected:
  // Offers Message through kEvReaderError (default: OnError); true when
  // handled.
  virtual bool Error(const std::string& Message);
  virtual void ReadPropValue(TPersistent* Instance, const TPropInfo& Prop);

 private:
  friend struct TNestingGuard;
  void FillBuffer();
  int64_t Remaining();
  // Checks a stored length against what is left.
  int32_t CheckedLength(int64_t Length, int64_t UnitSize);
  [[noreturn]] void FormatError();
  void CheckValue(TValueType Value);
  // A component's name: empty or an identifier, else the stream is damaged.
  std::string ReadName();
  TComponent* CreateComponent(const std::string& ClassName);
  void ReadObjectReference(TPersistent* Instance, const TPropInfo& Prop);
  void ReadMethodValue(TPersistent* Instance, const TPropInfo& Prop);
  void DoFixupReferences();
  // Frees every component created by this reader, newest first.
  void FreeCreated();

  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
  std::string propName_;
  std::string definedName_;  // the last part of propName_
  bool propHandled_ = false;
  bool damaged_ = false;
  int depth_ = 0;
  // The lists: the reader's own, a master's or the global loaded list.
  std::unique_ptr<TFixupList> ownFixups_;
  std::unique_ptr<TLoadedList> ownLoaded_;
  TFixupList* fixups_ = nullptr;
  TLoadedList* loaded_ = nullptr;
  std::unique_ptr<TLoadedList> created_;
};

class TWriter : public TFiler {
  KALO_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TStream* Stream, int BufSize = 4096);
  // Writes what is buffered (a failure is logged: call FlushBuffer to see it).
  ~TWriter() override;

  // Writes the buffered bytes to the stream.
  void FlushBuffer();
  void WriteSignature();
  // The signature and Root with everything it holds. WriteDescendent
  // compares with Ancestor (nil: none) and writes only what differs.
  void WriteRootComponent(TComponent* Root);
  void WriteDescendent(TComponent* Root, TComponent* Ancestor);
  // One object: prefix, names, properties, children. A component marked
  // ContentLoaded (other than the root) is left out unless the writer carries
  // kAttrWriteLoadedContent.
  void WriteComponent(TComponent* Component);
  void WritePrefix(TFilerFlags Flags, int AChildPos);
  // The properties, the end of the list, the children and the end of the
  // list of Instance (TComponent::WriteState).
  void WriteData(TComponent* Instance);
  // Published and defined properties, compared with Ancestor().
  void WriteProperties(TPersistent* Instance);
  void WriteCollection(TCollection* Value);
  // The name under which a reference to Component is written: raises
  // kEvWriterGetPersistentName (empty: no reference).
  std::string GetComponentValue(TComponent* Component);

  void WriteValue(TValueType Value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteInteger(int64_t Value);
  // As an 80-bit extended: every bit of `Value` is kept.
  void WriteFloat(long double Value);
  void WriteSingle(float Value);
  // The amount in ten-thousandths.
  void WriteCurrency(int64_t Amount);
  void WriteDate(double Value);
  void WriteString(const std::string& Value);
  void WriteWideString(const std::u16string& Value);
  // 1251 text as Unicode: UTF-8 when that is shorter than UTF-16, else
  // UTF-16 (what wide string properties are written as).
  void WriteUnicodeString(const std::string& Value);
  // Unicode text: a string when every character is ASCII, else as
  // WriteUnicodeString chooses.
  void WriteUnicodeText(const std::u16string& Value);
  void WriteStr(const std::string& Value);
  void WriteIdent(const std::string& Ident);
  void WriteBoolean(bool Value);
  void WriteChar(char Value);
  void WriteBinary(const std::string& Bytes);
  void WritePropName(const std::string& Name);
  void Write(const void* Buf, int32_t Count);

  void DefineProperty(const std::string& Name, TReaderProc ReadProc, TWriterProc WriteProc,
                      bool HasData) override;
  void DefineBinaryProperty(const std::string& Name, TStreamProc ReadProc, TStreamProc WriteProc,
                            bool HasData) override;

 private:
  void WriteProperty(TPersistent* Instance, const TPropInfo& Prop);
  bool WriteLoadedContent();

  void WriteObjectProperty(TPersistent* Instance, const TPropInfo& Prop);
  void WriteUtf8OrUtf16(const std::string& utf8, const std::u16string& utf16);

  // Puts back the writer's path, ancestor and roots, and the csWriting of
  // the component being written, when a nested part is done.
  struct SavedState {
    explicit SavedState(TWriter* writer, TComponent* writing = nullptr);
    ~SavedState();
    TWriter* w;
    std::string path;
    TPersistent* ancestor;
    TComponent* root;
    TComponent* lookupRoot;
    TComponent* component;
  };

  std::string propPath_;
  TComponent* rootAncestor_ = nullptr;
  int depth_ = 0;
};

// The default of kEvGetPersistentName: the name a writer gives a reference
// to Component (see TWriter::GetComponentValue).
std::string DefaultPersistentName(TComponent* Component, TWriter* Writer);

// Global loading on the calling thread; calls nest (each Begin opens a list
// of its own).
void BeginGlobalLoading();
// Calls Loaded, once each, on the components of the innermost list.
void NotifyGlobalLoading();
void EndGlobalLoading();
// Resolves the global fix-ups whose root can be found now: first through
// kEvResolveReference, then by FindGlobalComponent of the root name.
void GlobalFixupReferences();
// The references still waiting, for diagnostics and tests.
int GlobalFixupCount();

// Calls Loaded on each component of List once, at the place of its last
// occurrence (earlier duplicates become nullptr first).
void CallLoaded(TLoadedList& List);

// Forgets a freed object in every list of the streaming layer (fix-ups,
// loaded and created lists); called by ~TPersistent.
void ForgetStreamedObject(TPersistent* Obj);

// Streams as component holders: the whole stream with the signature.
// ReadComponentFromStream reads into Instance when given, else creates the
// stream's class.
void WriteComponentToStream(TStream* Stream, TComponent* Instance);
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Instance);
