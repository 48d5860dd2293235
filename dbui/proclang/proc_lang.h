// `TProcLang`, the stack machine that runs the compiled code of a module.
//
// Instruction words are 16 bits; the top 4 bits give the number of operand
// words that follow (0 to 3) and the whole word selects the command. Values
// lie unaligned on a byte stack that grows upwards, in the sizes of
// `TypeSize`; the data segment holds the module's global variables at byte
// offsets. Object references in values and variables are 32-bit handles into
// the machine's own object table, never addresses, so a module can neither
// forge a pointer nor reach an object that was freed.
//
// Every access a module can steer is checked: code words against the code
// segment (error 1), stack use against the stack memory (error 3), data
// offsets against the data segment (error 24), function numbers against the
// table (error 21). A failing check raises as any other error, and nothing
// outside the machine's memory is touched.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "dbui/proclang/pconst.h"
#include "lib/objects/sobject.h"

class tDebugInfo;
class TProcLang;

// A built-in function: works on the machine's stack (Part of the module
// interface: modules call it by its number).
using TProcFun = void (*)(TProcLang& machine);
inline constexpr int kFunLibSize = 190;
using TFunLib = std::array<TProcFun, kFunLibSize>;

// Flags of the machine.
inline constexpr uint16_t kPlCreatedByApp = 0x0001;
inline constexpr uint16_t kPlCheckStack = 0x0002;
inline constexpr uint16_t kPlTrace = 0x0004;
inline constexpr uint16_t kPlNoErrorRoutine = 0x0008;
inline constexpr uint16_t kPlForeignWindow = 0x0020;
inline constexpr uint16_t kPlLibrary = 0x0040;
inline constexpr uint16_t kPlIgnoreErrors = 0x0080;

// Error codes raised by the run-time (texts: ProcErrorText).
inline constexpr uint16_t kPeUnknownCommand = 1;
inline constexpr uint16_t kPeStackOverflow = 3;
inline constexpr uint16_t kPeBadParams = 4;
inline constexpr uint16_t kPeNotLoaded = 10;
inline constexpr uint16_t kPeProgressView = 14;
inline constexpr uint16_t kPeInit = 19;
inline constexpr uint16_t kPeNoFunction = 21;
inline constexpr uint16_t kPeDataSegment = 22;
inline constexpr uint16_t kPeCodeSegment = 23;
inline constexpr uint16_t kPeBadData = 24;
inline constexpr uint16_t kPeExportTable = 26;
inline constexpr uint16_t kPeBuiltIn = 27;
inline constexpr uint16_t kPeFirstStop = 512;
inline constexpr uint16_t kPeLastStop = 1024;
inline constexpr uint16_t kPeNoDialog = 224;

// The text of an error code (the string-table entry 784 + code); empty for
// codes without a text.
std::string ProcErrorText(int code);

// The machine's stack depth below which no instruction may push: the check
// of flag 0x0002 fires when fewer bytes than this remain.
inline constexpr uint32_t kStackReserve = 256;

// A variable passed by reference: its data offset and its type byte.
struct TVarRef {
  uint16_t Offset;
  uint8_t Type;
};

class TProcLang : public objlib::tSObject {
  KALO_CLASS(TProcLang, objlib::tSObject)
 public:
  // A stack of `stackSize` bytes (below 512: 1024) and a zero-filled data
  // segment of `dataSize` bytes; no code and no function table yet.
  TProcLang(uint16_t dataSize, uint16_t stackSize);
  ~TProcLang() override;
  TProcLang(const TProcLang&) = delete;
  TProcLang& operator=(const TProcLang&) = delete;

  // Stores the code and, as error offset, the word offset of the current
  // instruction, then raises: EProcUserException for 512 .. 1024,
  // EProcException(code, offset, text) for every other code.
  [[noreturn]] virtual void SetError(uint16_t code, const std::string& text);
  // Runs from word `start` until an instruction word 0 has run; nothing
  // when an error is pending. Nested calls behave as subroutine calls.
  virtual void Run(uint16_t start);
  // Executes the current instruction.
  virtual void Working();
  // After every instruction: with kPlCheckStack, error 3 once fewer than
  // kStackReserve bytes of stack remain.
  virtual void MInterrupt();
  // Before every instruction: with kPlTrace, a trace line to WriteText.
  virtual void NMInterrupt();
  virtual void HandleError() {}
  // Console output: at most 255 characters of a line at a time.
  virtual void WriteText(const std::string& text) = 0;

  void SetRom(const TFunLib* table) { rom_ = table; }
  // A subclass that overrides Working, NMInterrupt or MInterrupt calls this
  // (in its constructor): without it the run loop executes instructions
  // directly and calls the two interrupts only when their flags ask.
  void UseInterruptHooks() { hooks_ = true; }
  // Replaces the code segment; the instruction pointer goes to word 0.
  void SetCode(std::vector<uint8_t> code);
  // Frees and allocates a zero-filled data segment; false for size 0.
  bool AllocData(uint16_t size);
  void ClearData();
  // Empties the stack.
  void Restore() { sp_ = 0; }
  // The file and line of a code offset from the debug information; an
  // empty name and line 0 without one.
  void GetDebugInfo(uint16_t offset, std::string& name, uint16_t& line) const;
  // Owned by the machine from now on; nullptr drops the current one.
  void SetDebugInfo(tDebugInfo* info);
  tDebugInfo* DebugInfo() const { return debugInfo_; }

  // Set once the machine has logged that record locks were asked for and
  // none was taken (the data layer offers none).
  bool RecordLocksNoted = false;
  // Fields of tables the module was allowed to read (object handle and
  // field number): the schema's secret-field check runs once for each.
  std::unordered_set<uint64_t> ReadableFields;

  uint16_t Flags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  uint16_t ErrorCode() const { return errorCode_; }
  // Clears (0) or sets a pending error without raising.
  void SetErrorCode(uint16_t code) { errorCode_ = code; }
  uint16_t ErrorOffset() const { return errorOffset_; }
  void SetErrorOffset(uint16_t offset) { errorOffset_ = offset; }
  uint16_t StackSize() const { return static_cast<uint16_t>(stack_.size()); }
  uint32_t StackDepth() const { return sp_; }
  uint16_t DataSize() const { return static_cast<uint16_t>(data_.size()); }
  uint32_t CodeWords() const { return static_cast<uint32_t>(code_.size()); }
  // The word offset of the instruction being executed.
  uint32_t InstructionOffset() const { return ip_; }
  uint16_t CurrentInstruction() const { return curInstr_; }

  // --- Access for the built-in functions. Each raises its error code
  // rather than reach outside the machine's memory.

  // `size` bytes of the data segment at `offset` (error 24 beyond it).
  uint8_t* DataAt(uint32_t offset, uint32_t size) {
    if (static_cast<uint64_t>(offset) + size > data_.size()) Fail(kPeBadData);
    return data_.data() + offset;
  }
  // Stack pushes and pops (error 3 on overflow or underflow).
  uint8_t* PushRaw(uint32_t size) {
    if (static_cast<uint64_t>(sp_) + size > stackCap_) Fail(kPeStackOverflow);
    uint8_t* p = stackBase_ + sp_;
    sp_ += size;
    return p;
  }
  uint8_t* PopRaw(uint32_t size) {
    if (size > sp_) Fail(kPeStackOverflow);
    sp_ -= size;
    return stackBase_ + sp_;
  }
  // The `size` bytes just below the top, left in place.
  uint8_t* PeekRaw(uint32_t size) {
    if (size > sp_) Fail(kPeStackOverflow);
    return stackBase_ + sp_ - size;
  }
  template <class T>
  void Push(T value) {
    std::memcpy(PushRaw(sizeof(T)), &value, sizeof(T));
  }
  template <class T>
  T Pop() {
    T v;
    std::memcpy(&v, PopRaw(sizeof(T)), sizeof(T));
    return v;
  }
  // The size of a value of `type` (1 .. 23); error 4 for any other type.
  uint16_t ValueSize(uint8_t type) {
    if (type == 0 || type > kVtCount) Fail(kPeBadParams);
    return TypeSize[type];
  }
  // A 256-byte string slot: the text cut to 255 characters.
  void PushStr(const std::string& text);
  std::string PopStr();
  void PushReal(long double value);
  long double PopReal();
  void PushExtended(long double value);
  long double PopExtended();
  TVarRef PopVar();
  // The string variable at a data offset (its 256-byte slot).
  std::string VarStr(uint16_t offset);
  void SetVarStr(uint16_t offset, const std::string& text);

  // --- The object table. A handle is never 0; 0 is the empty reference.

  // Enters `object` (owned: freed by FreeHandle or with the machine).
  uint32_t AddObject(TObject* object, bool owned);
  // The object of a handle: nullptr for 0; error 4 for a handle that names
  // no live object.
  TObject* ObjectOf(uint32_t handle);
  // The object of a handle as a T: nullptr for 0 and for an object of
  // another class; error 4 for a handle that names no live object. An
  // entry remembers the class it was last asked as, so that a module using
  // one object over and over pays for the cast once.
  template <class T>
  T* ObjectIs(uint32_t handle) {
    static const char asked = 0;
    if (handle == 0) return nullptr;
    ObjEntry& e = EntryOf(handle);
    if (e.CastTag != &asked) {
      e.Cast = dynamic_cast<T*>(e.Object);
      e.CastTag = &asked;
    }
    return static_cast<T*>(e.Cast);
  }
  // The same, with error 4 for an object of another class.
  template <class T>
  T* ObjectAs(uint32_t handle) {
    T* t = ObjectIs<T>(handle);
    if (t == nullptr && handle != 0) SetError(kPeBadParams, "");
    return t;
  }
  // Frees an owned object and retires its handle; nothing for 0 or for a
  // handle already retired.
  void FreeHandle(uint32_t handle);
  // An owned entry whose object is a TProcWrapper names the object it
  // wraps from now on; the wrapper is freed. Other entries stay as they
  // are; error 4 for a handle that names no live object.
  void UnwrapObject(uint32_t handle);
  // Object slot k (0 .. 63) of the data segment.
  uint32_t Slot(int k);
  void SetSlot(int k, uint32_t handle);

  // Calls built-in function `number` (error 21 when the table has none).
  void CallFunction(uint16_t number);

  // The totals object whose accumulation or finish is running (0: none).
  uint32_t CurrentTotals() const { return currentTotals_; }
  void SetCurrentTotals(uint32_t handle) { currentTotals_ = handle; }

  // The bound window: owned by the machine unless kPlForeignWindow is set.
  void SetBoundWindow(TObject* window) { boundWindow_ = window; }
  TObject* BoundWindow() const { return boundWindow_; }
  // Frees the bound window unless it belongs to somebody else; either way
  // the machine forgets it.
  void UnBindWindow();

 protected:
  // Operand word i (1 .. 3) of the current instruction; bounds were checked
  // when it was fetched.
  uint16_t Op(int i) const { return code_[ip_ + i]; }
  void CmdFun(uint16_t op, uint16_t type);
  void CmdComp(uint16_t op, uint16_t type);
  void CmdConv(uint16_t from, uint16_t to);

 private:
  struct ObjEntry {
    TObject* Object = nullptr;
    bool Owned = false;
    uint16_t Generation = 0;
    const void* CastTag = nullptr;  // the class Cast is of (ObjectAs)
    void* Cast = nullptr;
  };
  // One code word as the start of an instruction, decoded once for the
  // code and data segment as they are (see Decode).
  struct Step {
    uint16_t W;    // the instruction word
    uint8_t Kind;  // the handler: checks that can only fail are decided here
    // A fused sequence's operation; for a comparison, bit c + 1 is set
    // when the relation holds for the comparison's outcome c (-1, 0, 1).
    uint8_t Op;
    uint16_t A;     // its data offsets: the first operand,
    uint16_t B;     // the second (a variable),
    uint16_t C;     // and the result (or the jump target)
    uint8_t Jumps;  // a comparison: bit c + 1 set when the jump is taken
    uint32_t K;     // the second operand when it is a constant
  };
  // The live entry of a handle other than 0; error 4 for any other.
  ObjEntry& EntryOf(uint32_t handle);
  void RunLoop();
  // Fills steps_: for every word offset (a jump may land on any), what
  // running an instruction from there does, with the code and data bounds
  // that do not depend on the run checked once; one entry more for the end.
  void Decode();
  // Executes instructions until a word 0 has run, keeping the instruction
  // and stack pointers in registers. kSingle: only the instruction already
  // fetched into curInstr_ and opCount_, every check made as it runs;
  // otherwise from ip_ through the decoded steps.
  template <bool kSingle>
  void Interpret();
  // The loop through the virtual Working and interrupts.
  void HookedLoop();
  void HandleFailure(const std::string* text);
  [[noreturn]] void Fail(uint16_t code);

  const TFunLib* rom_ = nullptr;
  std::vector<uint16_t> code_;
  std::vector<Step> steps_;
  bool decoded_ = false;  // steps_ fits code_ and the data segment's size
  std::vector<uint8_t> data_;
  std::vector<uint8_t> stack_;
  uint8_t* stackBase_;  // stack_.data(): the stack never changes its size
  uint32_t stackCap_;
  uint32_t ip_ = 0;  // word index into code_
  uint32_t sp_ = 0;  // first free byte of stack_
  uint16_t flags_ = 0;
  uint16_t errorCode_ = 0;
  uint16_t errorOffset_ = 0;
  uint16_t curInstr_ = 0;
  uint16_t opCount_ = 0;
  int runDepth_ = 0;
  bool hooks_ = false;
  // Inside an instruction: only its failures are dropped with
  // kPlIgnoreErrors, never those of the interrupts around it.
  bool executing_ = false;
  tDebugInfo* debugInfo_ = nullptr;
  TObject* boundWindow_ = nullptr;
  uint32_t currentTotals_ = 0;
  std::vector<ObjEntry> objects_;
  std::vector<uint16_t> freeSlots_;
};
