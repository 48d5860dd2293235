// The reader and writer of component streams (format in stream_format.h).
//
// tWriter writes a component and everything it reaches (owned children,
// components held by published object properties) as one record per
// component, referring to components by their index in a reference list.
// tReader reads the records back in four passes (creation and plain
// properties; events; object references; children), so references between
// components resolve in any order, then calls Loaded on every component.
//
// Both work over a tStream that must outlive them; the body is built in, or
// decompressed into, memory. The reference lists live for one read or write.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/components/component.h"
#include "lib/components/list.h"
#include "lib/components/stream_format.h"
#include "platform/classes/class_errors.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/typinfo.h"

class tStream;

enum tCompressOption : uint8_t { coSizeBased = 0, coNone = 1, coDefault = 2 };

using tReaderProc = Delegate<void(tReader* reader)>;
using tWriterProc = Delegate<void(tWriter* writer)>;
using tStreamProc = Delegate<void(tStream* stream)>;
// Offered an exception raised while a property was read; setting `handled`
// skips that property and goes on with the next.
using tReaderError = Delegate<void(tReader* reader, const std::string& message, bool& handled)>;
// Offered an exception raised inside a component record; true skips the rest
// of that record and goes on with the next.
using tLoaderExceptionHandler = Delegate<bool(tReader* reader, const Exception& e)>;
extern tLoaderExceptionHandler ComponentLoaderExceptionHandler;

// Event properties that hold several handlers (the object linker) are stored
// handler by handler. The linker installs these two hooks; without them an
// event property holds one plain handler.
// Every handler of `prop` on `source`.
using tEventHandlersHook = std::vector<TMethod> (*)(TObject* source, const TPropInfo& prop);
// Links `handler`'s published method `methodName` to `source`'s event
// `propName`; may raise (the reader ignores a failed link).
using tEventLinkHook = void (*)(TObject* source, TObject* handler, const std::string& propName,
                                const std::string& methodName);
extern tEventHandlersHook EventHandlersHook;
extern tEventLinkHook EventLinkHook;

class tFiler : public TObject {
  KALO_CLASS(tFiler, TObject)
 public:
  // `stream` must outlive the filer.
  explicit tFiler(tStream* stream) : stream_(stream) {}

  tStream* Stream() const { return stream_; }
  tSComponent* Root() const { return root_; }

  // Called by tPersistent::DefineProperties for data that is not a published
  // property. A reader calls `readProc` when the record being read has that
  // name (ignoring case); a writer writes the name and calls `writeProc` when
  // `hasData`.
  virtual void DefineProperty(const std::string& name, tReaderProc readProc, tWriterProc writeProc,
                              bool hasData) = 0;
  // The same for raw bytes, stored as vaBinary: the procedures get a memory
  // stream to read from / fill.
  virtual void DefineBinaryProperty(const std::string& name, tStreamProc readProc,
                                    tStreamProc writeProc, bool hasData) = 0;
  virtual void BeginReferences() {}
  virtual void EndReferences() {}

 protected:
  tStream* stream_;
  tSComponent* root_ = nullptr;
};

class tReader : public tFiler {
  KALO_CLASS(tReader, tFiler)
 public:
  explicit tReader(tStream* stream) : tFiler(stream) {}
  ~tReader() override;

  tReaderError OnError;

  // Raises EReadError "Неверный формат данных в потоке" (through the
  // stream's IOError) unless "SFF0" follows.
  void ReadSignature();
  // Reads the body after the signature. With `root`, the first record is
  // read into it (its class must be registered); otherwise every component
  // is created. Returns the loaded components by reference index (a Temporal
  // named list that the caller owns; the components are not the list's). On
  // an exception that no handler takes, every component created so far is
  // freed (never `root`) and the exception passes on.
  Owned<tList> ReadComponentList(tSComponent* root = nullptr);
  // ReadComponentList; the first component read, or nullptr. Only the first
  // is handed back, so a component that nothing would free (no owner, held
  // by no owning list, reached only through object properties) becomes an
  // owned child of the first component; when there is no first component,
  // such components are freed.
  tSComponent* ReadComponent(tSComponent* root);
  // Reads the property records of `instance` up to the end of the list.
  void ReadProperties(tPersistent* instance);
  // Forgets `obj` in the loaded list (it is being freed).
  void RemoveFromLoaded(TObject* obj);
  // The name of the property record being read.
  const std::string& PropName() const { return propName_; }

  // Values. Each raises EReadError "Неверный формат данных в потоке" when
  // the value is of another kind, and EStreamError when the stream ends.
  tValueType ReadValue();
  tValueType NextValue();
  void ReadListBegin();
  void ReadListEnd();
  bool EndOfList();
  int32_t ReadInteger();
  // vaExtended, or an integer kind.
  double ReadFloat();
  // vaString, vaLString or vaIdent.
  std::string ReadString();
  // A bare 1-byte length and bytes (property names).
  std::string ReadStr();
  // vaIdent, or "False", "True", "nil" for vaFalse, vaTrue, vaNil.
  std::string ReadIdent();
  char ReadChar();
  bool ReadBoolean();
  // Bit i set for each element named like EnumNames[i] of `type` (i < 32).
  uint32_t ReadSet(const TTypeInfo* type);
  void SkipValue();

  void DefineProperty(const std::string& name, tReaderProc readProc, tWriterProc writeProc,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, tStreamProc readProc, tStreamProc writeProc,
                            bool hasData) override;

 protected:
  // Offers `e` to OnError; true when handled.
  virtual bool Error(const Exception& e);
  // Creation section of record `record` (0-based, in stream order): makes
  // its component (or takes the given root for the first) and enters it in
  // the loaded list.
  virtual tSComponent* ReadAndCreate(size_t record);
  // One property record of `instance`.
  virtual void ReadProperty(tPersistent* instance);
  virtual void ReadPropValue(tPersistent* instance, const TPropInfo& prop);
  // Header, creation and property section of the record at the position.
  virtual void ReadComponentOnly(size_t record);
  // Event section, object section, children section of a read record.
  virtual void ReadMethods(size_t record);
  virtual void ReadSubObjects(size_t record);
  virtual void AddSubObjects(size_t record);
  // Enters `c` in the loaded list at `index` under `name`.
  virtual void SetName(tSComponent* c, int32_t index, const std::string& name);

 private:
  struct Record {
    int32_t start = 0;
    uint32_t header[kHdrWords] = {};
    tSComponent* component = nullptr;
    std::string name;
  };
  void ReadBody();
  void ReadHeader(Record& rec);
  void SeekSection(const Record& rec, int word);
  // Runs one pass over a record; an exception is offered to
  // ComponentLoaderExceptionHandler.
  template <class F>
  void InRecord(size_t record, F pass);
  void SkipBytes(uint32_t count);
  void FreeLoaded();
  // Frees `objects`; one freed on the way by another leaves the list first.
  static void FreeAll(std::vector<TObject*> objects);
  tSComponent* Loaded(int32_t index) const;
  // The component that frees `c`: its owner, or the owning list it was
  // placed into by this read.
  tSComponent* ContainerOf(const tSComponent* c) const;
  // The outermost container above `c` (c itself when it has none).
  const tSComponent* TopOf(const tSComponent* c);
  void ReadEventValue(tPersistent* instance, const TPropInfo& prop);
  int32_t CheckedLength(uint32_t length);
  [[noreturn]] void FormatError();

  std::string propName_;
  int depth_ = 0;  // nesting of skipped lists
  bool canHandle_ = true;
  bool propHandled_ = false;
  tSComponent* givenRoot_ = nullptr;
  Owned<tList> loaded_;
  std::vector<Record> records_;
  std::map<const tSComponent*, tSComponent*> heldBy_;  // placed into owning lists
  // Shortcuts of TopOf: a component to one of its containers further up.
  std::unordered_map<const tSComponent*, const tSComponent*> towardsTop_;
};

class tWriter : public tFiler {
  KALO_CLASS(tWriter, tFiler)
 public:
  explicit tWriter(tStream* stream) : tFiler(stream) {}

  // Whether components of unregistered classes are written too (off: such a
  // component is left out with everything below it).
  bool WriteAllClasses = false;
  tCompressOption Compress = coSizeBased;

  void WriteSignature();
  // Writes the body for `c` (after WriteSignature): built in memory, then
  // compressed by the Compress option or copied.
  void WriteComponent(tSComponent* c);
  // Stored published properties (no objects, no events) sorted by name, then
  // the defined properties of `instance`.
  void WriteProperties(tPersistent* instance);

  void WriteValue(tValueType value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  // The smallest of vaInt8, vaInt16, vaInt32.
  void WriteInteger(int32_t value);
  void WriteFloat(double value);
  // vaString below 256 bytes, else vaLString.
  void WriteString(const std::string& s);
  // A bare 1-byte length and bytes; raises EWriteError for more than 255.
  void WriteStr(const std::string& s);
  // vaFalse/vaTrue/vaNil for "False"/"True"/"nil" (any case), else vaIdent.
  void WriteIdent(const std::string& ident);
  void WriteChar(char c);
  void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
  // vaBinary with the bytes that `writeData` puts into a memory stream.
  void WriteBinary(tStreamProc writeData);
  void WritePropName(const std::string& name) { WriteStr(name); }

  void DefineProperty(const std::string& name, tReaderProc readProc, tWriterProc writeProc,
                      bool hasData) override;
  void DefineBinaryProperty(const std::string& name, tStreamProc readProc, tStreamProc writeProc,
                            bool hasData) override;

 protected:
  virtual void WriteProperty(tPersistent* instance, const TPropInfo& prop);
  // The record of `c`.
  virtual void WriteComponentOnly(tSComponent* c);
  // Event section, object section, children section of `c`.
  virtual void WriteMethods(tSComponent* c);
  virtual void WriteSubObjects(tSComponent* c);
  virtual void WriteChildren(tSComponent* c);

 private:
  void AddReference(tSComponent* c);
  int32_t IndexOfReference(const void* obj) const;
  bool IsWrittenChild(const tSComponent* parent, const tSComponent* child) const;
  void WriteBody();

  std::vector<tSComponent*> references_;
  std::map<const void*, int32_t> referenceIndex_;
  std::unordered_set<const tSComponent*> subComponents_;
};

// Whole component streams on a tStream.
// "SFF0" and the body of `c`.
void WriteComponent(tStream& stream, tSComponent* c, tCompressOption compress = coSizeBased,
                    bool allClasses = false);
// Checks the signature and reads the body; see tReader::ReadComponent.
tSComponent* ReadComponent(tStream& stream, tSComponent* root);
// The resource form (stream_format.h), written without unregistered classes.
void WriteComponentRes(tStream& stream, const std::string& name, tSComponent* c,
                       tCompressOption compress = coSizeBased);
// Moves the stream to the data of the second resource entry; raises EReadError
// "Неверный формат данных в потоке" when that lies beyond the stream.
void ReadResHeader(tStream& stream);
tSComponent* ReadComponentRes(tStream& stream, tSComponent* root);
