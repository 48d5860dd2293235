// The run loop of the machine and its instructions.
//
// The loop keeps the instruction and stack pointers in locals: every write
// into the stack or data bytes may alias the machine's own fields, so
// reading them back after each store would cost a reload per access. The
// fields are brought up to date before anything that reads them: a built-in
// function, a generic command, a nested run, an interrupt or an error.
//
// The run loop goes through steps decoded once per code and data segment:
// the code bounds of every instruction and the data offsets written in the
// code are checked there, so an instruction runs without them; the few
// common sequences "c := a op b" and "if a rel b then jump" on long
// integers run as one step. A step that would fail, and a fused step whose
// stack room or interrupts are not certain, run as the single instructions
// do, so that errors, their offsets and every byte of memory come out as
// with one instruction at a time.
#include <array>
#include <cstring>

#include "dbui/proclang/proc_commands.h"
#include "dbui/proclang/proc_lang.h"

namespace {
// Nested runs (calls of module routines) recurse on the native stack; a
// module that calls itself without end stops with a stack error instead.
constexpr int kMaxRunDepth = 256;

// Copies of the common variable sizes compile to single moves.
inline void CopyBytes(uint8_t* dst, const uint8_t* src, uint32_t n) {
  switch (n) {
    case 1:
      *dst = *src;
      break;
    case 2:
      std::memcpy(dst, src, 2);
      break;
    case 4:
      std::memcpy(dst, src, 4);
      break;
    default:
      std::memcpy(dst, src, n);
  }
}
inline int32_t LoadI32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Dense numbers of the instruction words, so that dispatch is one indexed
// jump instead of a search through the sparse word values; 0 is unknown.
enum : uint8_t {
  kIUnknown = 0,
  kI0000 = 1,
  kI1001 = 2,
  kI1002 = 3,
  kI1003 = 4,
  kI1004 = 5,
  kI1005 = 6,
  kI1006 = 7,
  kI1007 = 8,
  kI1008 = 9,
  kI1009 = 10,
  kI100A = 11,
  kI1012 = 12,
  kI1013 = 13,
  kI1016 = 14,
  kI200B = 15,
  kI200C = 16,
  kI200D = 17,
  kI200E = 18,
  kI200F = 19,
  kI2010 = 20,
  kI3011 = 21,
  // Decoded steps only.
  kIFetchFail = 22,  // the instruction's words run past the code's end
  kIBadData = 23,    // its data offset lies outside the data segment
  kIArithVV = 24,    // c := a op b, long variables
  kIArithVK = 25,    // c := a op k
  kICmpJumpVV = 26,  // if (a rel b) = want then jump
  kICmpJumpVK = 27,  // if (a rel k) = want then jump
};
constexpr uint16_t kInstructionWords[] = {0x0000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006,
                                          0x1007, 0x1008, 0x1009, 0x100A, 0x1012, 0x1013, 0x1016,
                                          0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x2010, 0x3011};
constexpr std::array<uint8_t, 65536> MakeInstructionIndex() {
  std::array<uint8_t, 65536> index{};
  for (size_t i = 0; i < std::size(kInstructionWords); ++i) {
    index[kInstructionWords[i]] = static_cast<uint8_t>(i + 1);
  }
  return index;
}
constexpr std::array<uint8_t, 65536> kInstructionIndex = MakeInstructionIndex();
// Long operations that cannot fault, so fit for a fused step.
bool IsSafeLongBinary(uint16_t op) {
  return op == kOpSub || op == kOpMul || op == kOpAdd || op == kOpAnd || op == kOpOr;
}
// The first word of every fused sequence.
constexpr uint16_t kLoadWord = 0x200B;
// Flags that ask for an interrupt around every instruction.
constexpr uint16_t kPerInstructionFlags = kPlCheckStack | kPlTrace;
}  // namespace

void TProcLang::Run(uint16_t start) {
  if (errorCode_ != 0) return;
  if (runDepth_ >= kMaxRunDepth) SetError(kPeStackOverflow, "");
  struct Saved {
    TProcLang* m;
    uint16_t instr, count;
    uint32_t ip;
    bool executing;
    ~Saved() {
      m->curInstr_ = instr;
      m->opCount_ = count;
      m->ip_ = ip;
      m->executing_ = executing;
      --m->runDepth_;
    }
  } saved{this, curInstr_, opCount_, ip_, executing_};
  ++runDepth_;
  ip_ = start;
  MInterrupt();
  RunLoop();
}

void TProcLang::RunLoop() {
  for (;;) {
    try {
      if (hooks_) {
        HookedLoop();
      } else {
        if (!decoded_) Decode();
        Interpret<false>();
      }
      return;
    } catch (const EProcException&) {
      if (!executing_ || !(flags_ & kPlIgnoreErrors)) throw;
      errorCode_ = 0;
    } catch (const Exception& e) {
      if (!executing_ || !RemovableException(e)) throw;
      HandleFailure(&e.Message());
    } catch (const std::exception& e) {
      if (!executing_) throw;
      std::string text = e.what();
      HandleFailure(&text);
    }
    // The failed instruction is dropped and the run goes on after it.
    executing_ = false;
    bool end = curInstr_ == 0;
    ip_ += opCount_ + 1;
    MInterrupt();
    if (end) return;
  }
}

void TProcLang::HookedLoop() {
  for (;;) {
    if (ip_ >= code_.size()) Fail(kPeUnknownCommand);
    curInstr_ = code_[ip_];
    opCount_ = curInstr_ >> 12;
    if (ip_ + opCount_ >= code_.size()) Fail(kPeUnknownCommand);
    NMInterrupt();
    executing_ = true;
    Working();
    if (errorCode_ != 0) HandleFailure(nullptr);
    executing_ = false;
    bool end = curInstr_ == 0;
    ip_ += opCount_ + 1;
    MInterrupt();
    if (end) return;
  }
}

void TProcLang::Working() { Interpret<true>(); }

void TProcLang::Decode() {
  const auto words = static_cast<uint32_t>(code_.size());
  const auto dataSize = static_cast<uint64_t>(data_.size());
  steps_.assign(words + 1, Step{});
  steps_[words].Kind = kIFetchFail;
  const uint16_t* code = code_.data();
  auto inData = [&](uint32_t offset, uint32_t n) { return offset + uint64_t{n} <= dataSize; };
  for (uint32_t i = 0; i < words; ++i) {
    Step& s = steps_[i];
    s.W = code[i];
    if (i + (s.W >> 12) >= words) {
      s.Kind = kIFetchFail;
      continue;
    }
    s.Kind = kInstructionIndex[s.W];
    const uint16_t* op = code + i;
    const bool bad = (s.Kind == kI1007 && !inData(op[1], 1)) ||
                     (s.Kind == kI1008 && !inData(op[1], 2)) ||
                     (s.Kind == kI1009 && !inData(op[1], 4)) ||
                     ((s.Kind == kI200B || s.Kind == kI200C) && !inData(op[1], op[2]));
    if (bad) s.Kind = kIBadData;
  }
  // Fusing looks only forward, at steps not fused yet; the steps inside a
  // fused sequence keep their own kinds for jumps that land there.
  auto longVar = [&](uint32_t i, uint8_t kind) {
    return steps_[i].Kind == kind && code[i + 2] == 4;
  };
  for (uint32_t i = 0; i + 9 < words; ++i) {
    if (!longVar(i, kI200B)) continue;
    Step& s = steps_[i];
    const bool varB = longVar(i + 3, kI200B);
    if (!varB && steps_[i + 3].Kind != kI200D) continue;
    const uint16_t op = code[i + 7];
    const bool longType = code[i + 8] == kVtLongInt;
    const uint8_t last = steps_[i + 9].Kind;
    if (steps_[i + 6].Kind == kI200F && longType && IsSafeLongBinary(op) && longVar(i + 9, kI200C)) {
      s.Kind = varB ? kIArithVV : kIArithVK;
      s.Op = static_cast<uint8_t>(op);
    } else if (steps_[i + 6].Kind == kI2010 && longType && op >= kCmpEq && op <= kCmpLt &&
               (last == kI1005 || last == kI1006) && code[i + 10] < words) {
      s.Kind = varB ? kICmpJumpVV : kICmpJumpVK;
      for (int c = -1; c <= 1; ++c) s.Op |= static_cast<uint8_t>(Relation(op, c) << (c + 1));
      // 0x1005 jumps on true, 0x1006 on false.
      s.Jumps = last == kI1005 ? s.Op : static_cast<uint8_t>(~s.Op & 7);
    } else {
      continue;
    }
    s.A = code[i + 1];
    s.B = code[i + 4];
    s.K = code[i + 4] | (static_cast<uint32_t>(code[i + 5]) << 16);
    s.C = code[i + 10];
  }
  decoded_ = true;
}

// A pending error after an instruction (text nullptr) or a foreign
// exception out of it: dropped with kPlIgnoreErrors, raised otherwise.
void TProcLang::HandleFailure(const std::string* text) {
  if (flags_ & kPlIgnoreErrors) {
    errorCode_ = 0;
    return;
  }
  if (text == nullptr) SetError(errorCode_, "");
  SetError(kPeBuiltIn, text->substr(0, 255));
}

void TProcLang::MInterrupt() {
  if ((flags_ & kPlCheckStack) && sp_ + kStackReserve > stack_.size()) {
    SetError(kPeStackOverflow, "");
  }
}

void TProcLang::NMInterrupt() {
  if (flags_ & kPlTrace) {
    WriteText("Cur ea : " + std::to_string(ip_) + " Stack " + std::to_string(sp_) + "\r\n");
  }
}

void TProcLang::CallFunction(uint16_t number) {
  if (rom_ == nullptr || number >= rom_->size() || (*rom_)[number] == nullptr) {
    SetError(kPeNoFunction, "");
  }
  (*rom_)[number](*this);
}

// In a single instruction ip_, curInstr_ and opCount_ are current
// throughout; the decoded loop writes them, with executing_, only before
// what reads them: an error, a call out or an interrupt. sp_ is written back
// before every call out.
#define KALO_SYNC()                              \
  if constexpr (!kSingle) {                      \
    ip_ = ip;                                    \
    curInstr_ = w;                               \
    opCount_ = static_cast<uint16_t>(count);     \
    executing_ = true;                           \
  }
#define KALO_FAIL(code) \
  do {                  \
    KALO_SYNC();        \
    sp_ = sp;           \
    Fail(code);         \
  } while (0)
// Decoded steps had their data offsets checked already.
#define KALO_NEED_DATA(offset, n) \
  if (kSingle && static_cast<uint64_t>(offset) + (n) > dataSize) KALO_FAIL(kPeBadData)
#define KALO_NEED_PUSH(n) \
  if (static_cast<uint64_t>(sp) + (n) > cap) KALO_FAIL(kPeStackOverflow)
#define KALO_NEED_POP(n) \
  if ((n) > sp) KALO_FAIL(kPeStackOverflow)
#define KALO_CALL_OUT(call)                         \
  do {                                              \
    KALO_SYNC();                                    \
    sp_ = sp;                                       \
    call;                                           \
    sp = sp_;                                       \
    flags = flags_;                                 \
    if constexpr (!kSingle) executing_ = false;     \
  } while (0)
// An interrupt between two instructions of the decoded loop.
#define KALO_INTERRUPT(call) \
  do {                       \
    ip_ = ip;                \
    sp_ = sp;                \
    call;                    \
    sp = sp_;                \
    flags = flags_;          \
  } while (0)
// A jump lands on `target` after the advance past the jump.
#define KALO_JUMP(target)                                \
  do {                                                   \
    if ((target) >= words) KALO_FAIL(kPeUnknownCommand); \
    ip = static_cast<uint32_t>(target) - (count + 1u);   \
  } while (0)

// The handler of the step at ip, repeated at the end of every instruction
// so that each has its own indirect jump to predict.
#define KALO_DISPATCH() \
  st = steps + ip;      \
  goto* labels[st->Kind]
// At a handler: the instruction word, its operand count and its operands;
// constants where the handler knows its word, so that the end-of-run test
// and the advance fold away.
#define KALO_AT(word)   \
  w = (word);           \
  count = (word) >> 12; \
  op = code + ip
#define KALO_AT_STEP()      \
  if constexpr (!kSingle) { \
    w = st->W;              \
    count = w >> 12;        \
    op = code + ip;         \
  }
// The trace line before the step at ip, unless its words are not all there.
#define KALO_TRACE()                                                  \
  if ((flags & kPlTrace) && steps[ip].Kind != kIFetchFail) {          \
    curInstr_ = steps[ip].W;                                          \
    opCount_ = curInstr_ >> 12;                                       \
    KALO_INTERRUPT(NMInterrupt());                                    \
  }
// After an instruction: the advance, the stack check, the end of the run
// and the next step.
#define KALO_NEXT()                                       \
  if constexpr (kSingle) {                                \
    goto L_exit;                                          \
  } else {                                                \
    ip += count + 1;                                      \
    if (flags & kPerInstructionFlags) [[unlikely]] {      \
      if (flags & kPlCheckStack) KALO_INTERRUPT(MInterrupt()); \
      if (w == 0) goto L_exit;                            \
      KALO_TRACE();                                       \
    } else if (w == 0) {                                  \
      goto L_exit;                                        \
    }                                                     \
    KALO_DISPATCH();                                      \
  }

template <bool kSingle>
void TProcLang::Interpret() {
  // In the order of the dense instruction numbers.
  static const void* const kLabels[] = {
      &&L_unknown, &&L_0000,      &&L_1001,    &&L_1002,    &&L_1003,      &&L_1004,
      &&L_1005,    &&L_1006,      &&L_1007,    &&L_1008,    &&L_1009,      &&L_100A,
      &&L_1012,    &&L_1013,      &&L_1016,    &&L_200B,    &&L_200C,      &&L_200D,
      &&L_200E,    &&L_200F,      &&L_2010,    &&L_3011,    &&L_fetchFail, &&L_badData,
      &&L_arithVV, &&L_arithVK,   &&L_cmpJumpVV, &&L_cmpJumpVK};
  const void* const* const labels = kLabels;
  const uint16_t* const code = code_.data();
  const auto words = static_cast<uint32_t>(code_.size());
  uint8_t* const data = data_.data();
  const auto dataSize = static_cast<uint32_t>(data_.size());
  uint8_t* const stack = stackBase_;
  const uint32_t cap = stackCap_;
  const Step* const steps = kSingle ? nullptr : steps_.data();
  const Step* st = nullptr;
  uint32_t ip = ip_;
  uint32_t sp = sp_;
  uint16_t flags = flags_;  // changed only by 0x1012, 0x1013 and calls out
  uint16_t w;
  uint32_t count;
  const uint16_t* op;
  int32_t first, operandB;  // the operands of a fused step
  if constexpr (kSingle) {
    w = curInstr_;
    count = opCount_;
    op = code + ip;
  } else {
    // The first fetch sees executing_ as the caller left it.
    if (ip >= words) {
      ip_ = ip;
      Fail(kPeUnknownCommand);
    }
    if (steps[ip].Kind != kIFetchFail) {
      KALO_TRACE();
      executing_ = false;
    }
    KALO_DISPATCH();
  }
  switch (kInstructionIndex[w]) {
    case kI0000:
    L_0000:
      KALO_AT(0x0000);
      KALO_NEXT();
    case kI1001:
    L_1001:
      KALO_AT(0x1001);
      KALO_NEED_PUSH(1);
      stack[sp++] = static_cast<uint8_t>(op[1]);
      KALO_NEXT();
    case kI1002:
    L_1002 : {
      KALO_AT(0x1002);
      const uint32_t n = op[1];
      if (n == 0 || ip + 1ull + n >= words) KALO_FAIL(kPeUnknownCommand);
      const auto* bytes = reinterpret_cast<const uint8_t*>(op + 2);
      // The length byte must not claim characters beyond the inline words.
      if (bytes[0] + 1u > n * 2u) KALO_FAIL(kPeUnknownCommand);
      KALO_NEED_PUSH(256);
      std::memset(stack + sp, 0, 256);
      std::memcpy(stack + sp, bytes, bytes[0] + 1u);
      sp += 256;
      count += n;
      opCount_ = static_cast<uint16_t>(count);
      KALO_NEXT();
    }
    case kI1003:
    L_1003:
      KALO_AT(0x1003);
      KALO_CALL_OUT(CallFunction(op[1]));
      // Only built-in functions leave an error pending without raising.
      if (errorCode_ != 0) KALO_CALL_OUT(HandleFailure(nullptr));
      KALO_NEXT();
    case kI1004:
    L_1004:
      KALO_AT(0x1004);
      KALO_JUMP(op[1]);
      KALO_NEXT();
    case kI1005:
    L_1005:
      KALO_AT(0x1005);
      goto L_jumpIf;
    case kI1006:
    L_1006:
      KALO_AT(0x1006);
    L_jumpIf : {
      KALO_NEED_POP(1);
      const uint8_t b = stack[--sp];
      if (b == (w == 0x1005 ? 1 : 0)) KALO_JUMP(op[1]);
      KALO_NEXT();
    }
    case kI1007:
    L_1007:
      KALO_AT(0x1007);
      KALO_NEED_DATA(op[1], 1);
      ++data[op[1]];
      KALO_NEXT();
    case kI1008:
    L_1008 : {
      KALO_AT(0x1008);
      KALO_NEED_DATA(op[1], 2);
      uint16_t v;
      std::memcpy(&v, data + op[1], 2);
      ++v;
      std::memcpy(data + op[1], &v, 2);
      KALO_NEXT();
    }
    case kI1009:
    L_1009:
      KALO_AT(0x1009);
      KALO_NEED_DATA(op[1], 4);
      StoreU32(data + op[1], static_cast<uint32_t>(LoadI32(data + op[1])) + 1u);
      KALO_NEXT();
    case kI100A:
    L_100A:
      KALO_AT(0x100A);
      KALO_NEED_PUSH(2);
      std::memcpy(stack + sp, &op[1], 2);
      sp += 2;
      KALO_NEXT();
    case kI1012:
    L_1012:
      KALO_AT(0x1012);
      flags = flags_ &= static_cast<uint16_t>(~op[1]);
      KALO_NEXT();
    case kI1013:
    L_1013:
      KALO_AT(0x1013);
      flags = flags_ |= op[1];
      KALO_NEXT();
    case kI1016:
    L_1016:
      KALO_AT(0x1016);
      if (op[1] >= words) KALO_FAIL(kPeUnknownCommand);
      KALO_CALL_OUT(Run(op[1]));
      KALO_NEXT();
    case kI200B:
    L_200B:
      KALO_AT(0x200B);
      KALO_NEED_DATA(op[1], op[2]);
      KALO_NEED_PUSH(op[2]);
      CopyBytes(stack + sp, data + op[1], op[2]);
      sp += op[2];
      KALO_NEXT();
    case kI200C:
    L_200C:
      KALO_AT(0x200C);
      KALO_NEED_DATA(op[1], op[2]);
      KALO_NEED_POP(op[2]);
      sp -= op[2];
      CopyBytes(data + op[1], stack + sp, op[2]);
      KALO_NEXT();
    case kI200D:
    L_200D:
      KALO_AT(0x200D);
      KALO_NEED_PUSH(4);
      StoreU32(stack + sp, op[1] | (static_cast<uint32_t>(op[2]) << 16));
      sp += 4;
      KALO_NEXT();
    case kI200E:
    L_200E:
      KALO_AT(0x200E);
      KALO_CALL_OUT(CmdConv(op[1], op[2]));
      KALO_NEXT();
    case kI200F:
    L_200F:
      KALO_AT(0x200F);
      if (op[2] == kVtLongInt && IsLongBinary(op[1]) && sp >= 8) {
        // Computed first: a division fault leaves both operands in place,
        // and the machine's fields as the instruction found them.
        KALO_SYNC();
        sp_ = sp;
        const uint32_t r = LongBinary(op[1], LoadI32(stack + sp - 8), LoadI32(stack + sp - 4));
        if constexpr (!kSingle) executing_ = false;
        sp -= 4;
        StoreU32(stack + sp - 4, r);
      } else {
        KALO_CALL_OUT(CmdFun(op[1], op[2]));
      }
      KALO_NEXT();
    case kI2010:
    L_2010:
      KALO_AT(0x2010);
      if (op[2] == kVtLongInt && op[1] >= kCmpEq && op[1] <= kCmpLt && sp >= 8) {
        sp -= 8;
        stack[sp] = Relation(op[1], Compare3(LoadI32(stack + sp), LoadI32(stack + sp + 4)));
        ++sp;
      } else {
        KALO_CALL_OUT(CmdComp(op[1], op[2]));
      }
      KALO_NEXT();
    case kI3011:
    L_3011:
      KALO_AT(0x3011);
      KALO_NEED_PUSH(6);
      std::memcpy(stack + sp, &op[1], 6);
      sp += 6;
      KALO_NEXT();
    default:
    L_unknown:
      KALO_AT_STEP();
      KALO_FAIL(kPeUnknownCommand);
  }
  // Decoded steps only.
L_fetchFail:
  KALO_AT_STEP();
  ip_ = ip;
  sp_ = sp;
  if (ip < words) {
    curInstr_ = w;
    opCount_ = static_cast<uint16_t>(count);
  }
  Fail(kPeUnknownCommand);
L_badData:
  KALO_AT_STEP();
  KALO_FAIL(kPeBadData);
  // A fused step, or its first single instruction where the step cannot
  // run as one. It leaves on the stack above its top what the single
  // instructions leave there, so that no byte differs.
#define KALO_FUSED(vv, vk, step)                                        \
  vv:                                                                   \
  operandB = LoadI32(data + st->B);                                     \
  goto step;                                                            \
  vk:                                                                   \
  operandB = static_cast<int32_t>(st->K);                               \
  step:                                                                 \
  if ((flags & kPerInstructionFlags) || sp + 8ull > cap) goto L_200B;   \
  w = kLoadWord;                                                        \
  first = LoadI32(data + st->A);                                        \
  StoreU32(stack + sp, static_cast<uint32_t>(first));                   \
  StoreU32(stack + sp + 4, static_cast<uint32_t>(operandB))
  KALO_FUSED(L_arithVV, L_arithVK, L_arith);
  {
    // Addition, the common case, without the operation's jump table.
    const uint32_t r = st->Op == kOpAdd
                           ? static_cast<uint32_t>(first) + static_cast<uint32_t>(operandB)
                           : LongBinary(st->Op, first, operandB);
    StoreU32(stack + sp, r);
    StoreU32(data + st->C, r);
    count = 11;
    KALO_NEXT();
  }
  KALO_FUSED(L_cmpJumpVV, L_cmpJumpVK, L_cmpJump);
  {
    const int outcome = (first > operandB) - (first < operandB) + 1;
    stack[sp] = (st->Op >> outcome) & 1;
    count = 10;
    if ((st->Jumps >> outcome) & 1) KALO_JUMP(st->C);
    KALO_NEXT();
  }
#undef KALO_FUSED
L_exit:
  sp_ = sp;
  ip_ = ip;
}

#undef KALO_SYNC
#undef KALO_DISPATCH
#undef KALO_AT
#undef KALO_AT_STEP
#undef KALO_TRACE
#undef KALO_INTERRUPT
#undef KALO_NEXT
#undef KALO_FAIL
#undef KALO_NEED_DATA
#undef KALO_NEED_PUSH
#undef KALO_NEED_POP
#undef KALO_CALL_OUT
#undef KALO_JUMP
