// A small assembler for the tests of the procedural language: instruction
// words with their operands, inline strings, labels for jumps, and whole
// module and library images laid out as dbui/proclang/module_format.h
// describes, with the debug information of dbui/proclang/debug_info.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dbui/proclang/fun_lib.h"
#include "dbui/proclang/module_format.h"
#include "dbui/proclang/pconst.h"
#include "dbui/proclang/proc_lang.h"
#include "platform/rtl/coding.h"

namespace proclang_test {

// Instruction words used by the tests.
enum : uint16_t {
  kEnd = 0x0000,
  kPushByte = 0x1001,
  kPushStr = 0x1002,
  kCall = 0x1003,
  kJump = 0x1004,
  kJumpTrue = 0x1005,
  kJumpFalse = 0x1006,
  kIncByte = 0x1007,
  kIncWord = 0x1008,
  kIncLong = 0x1009,
  kPushWord = 0x100A,
  kClearFlags = 0x1012,
  kSetFlags = 0x1013,
  kRunSub = 0x1016,
  kLoad = 0x200B,
  kStore = 0x200C,
  kPushLong = 0x200D,
  kConv = 0x200E,
  kFun = 0x200F,
  kComp = 0x2010,
  kPushReal = 0x3011,
};

class Asm {
 public:
  // The word offset of the next instruction.
  uint16_t Here() const { return static_cast<uint16_t>(words_.size()); }
  Asm& W(uint16_t w) {
    words_.push_back(w);
    return *this;
  }
  Asm& Op(uint16_t w) { return W(w); }
  Asm& Op(uint16_t w, uint16_t a) { return W(w).W(a); }
  Asm& Op(uint16_t w, uint16_t a, uint16_t b) { return W(w).W(a).W(b); }
  Asm& Op(uint16_t w, uint16_t a, uint16_t b, uint16_t c) { return W(w).W(a).W(b).W(c); }
  Asm& End() { return W(kEnd); }
  Asm& Byte(uint8_t v) { return Op(kPushByte, v); }
  Asm& Word(uint16_t v) { return Op(kPushWord, v); }
  Asm& Long(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return Op(kPushLong, static_cast<uint16_t>(u), static_cast<uint16_t>(u >> 16));
  }
  Asm& Real(double v) {
    char b[6];
    EncodeReal48(b, v);
    auto w = [&](int i) {
      return static_cast<uint16_t>(static_cast<uint8_t>(b[2 * i]) |
                                   (static_cast<uint8_t>(b[2 * i + 1]) << 8));
    };
    return Op(kPushReal, w(0), w(1), w(2));
  }
  // 0x1002: the word count, then the length byte, characters and padding.
  Asm& Str(const std::string& s) {
    std::string bytes = std::string(1, static_cast<char>(s.size())) + s;
    if (bytes.size() % 2) bytes.push_back(0);
    W(kPushStr).W(static_cast<uint16_t>(bytes.size() / 2));
    for (size_t i = 0; i < bytes.size(); i += 2) {
      W(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                              (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    return *this;
  }
  // A variable reference (V): data offset and type byte.
  Asm& Var(uint16_t offset, uint8_t type) { return Word(offset).Byte(type); }
  Asm& Call(uint16_t fn) { return Op(kCall, fn); }
  // A jump to a label that may be placed later.
  Asm& JumpTo(uint16_t op, const std::string& label) {
    W(op);
    fixups_.emplace_back(Here(), label);
    return W(0);
  }
  // Pushes the word offset of a label (an entry point) as a word.
  Asm& Addr(const std::string& label) {
    W(kPushWord);
    fixups_.emplace_back(Here(), label);
    return W(0);
  }
  // A template field descriptor: data offset, type byte, converter flags.
  Asm& Field(uint16_t offset, uint8_t type, uint16_t flags) {
    return Long(offset).Byte(type).Word(flags);
  }
  Asm& Label(const std::string& name) {
    labels_[name] = Here();
    return *this;
  }
  uint16_t At(const std::string& label) const { return labels_.at(label); }

  // The code bytes with every label resolved.
  std::string Bytes() const {
    std::vector<uint16_t> w = words_;
    for (const auto& [at, label] : fixups_) w[at] = labels_.at(label);
    std::string out;
    for (uint16_t v : w) PutFixed16(&out, v);
    return out;
  }

 private:
  std::vector<uint16_t> words_;
  std::vector<std::pair<uint16_t, std::string>> fixups_;
  std::map<std::string, uint16_t> labels_;
};

// A module or library file image.
struct Image {
  std::string Signature = Ver3Stamp;
  uint16_t DataSize = 1024;
  std::string Code;
  int CodeSize = -1;  // -1: the size of Code
  uint16_t Main = 0;
  uint16_t Error = 0;
  bool Library = false;
  std::vector<TLibEntry> Entries;
  std::string Tail;  // version mark and debug information

  std::string Bytes() const {
    std::string out = Signature;
    PutFixed16(&out, DataSize);
    PutFixed16(&out, static_cast<uint16_t>(CodeSize < 0 ? Code.size() : CodeSize));
    PutFixed16(&out, Main);
    PutFixed16(&out, Error);
    if (Library) {
      PutFixed16(&out, static_cast<uint16_t>(Entries.size()));
      for (const TLibEntry& e : Entries) {
        PutFixed16(&out, e.Key);
        PutFixed16(&out, e.Offset);
      }
    }
    return out + Code + Tail;
  }
};

inline std::string VersionMark(uint8_t version, uint16_t length) {
  std::string out = "\xFA";
  out.push_back(static_cast<char>(version));
  PutFixed16(&out, length);
  return out + "\xFB";
}

// Debug information in its stored form.
struct DebugImage {
  std::vector<std::string> Names;                     // sorted, upper case
  std::vector<std::pair<uint16_t, uint16_t>> Groups;  // name index, count
  std::vector<std::pair<uint16_t, uint16_t>> Lines;   // offset, line

  std::string Bytes() const {
    std::string out;
    PutFixed16(&out, static_cast<uint16_t>(Names.size()));
    PutFixed16(&out, 5);
    PutFixed16(&out, 5);
    for (const std::string& n : Names) PutShortString(&out, n);
    PutFixed8(&out, 0);
    PutFixed16(&out, static_cast<uint16_t>(Groups.size()));
    for (auto [a, b] : Groups) {
      PutFixed16(&out, a);
      PutFixed16(&out, b);
    }
    PutFixed16(&out, static_cast<uint16_t>(Lines.size()));
    PutFixed16(&out, 20);
    PutFixed16(&out, 20);
    if (!Lines.empty()) PutFixed16(&out, 4);
    for (auto [a, b] : Lines) {
      PutFixed16(&out, a);
      PutFixed16(&out, b);
    }
    return out;
  }
};

// A machine for the tests: console output is collected, the system
// function table is bound, and code is set from an assembler.
class TestMachine : public TProcLang {
  KALO_CLASS(TestMachine, TProcLang)
 public:
  explicit TestMachine(uint16_t dataSize = 1024, uint16_t stackSize = 4096)
      : TProcLang(dataSize, stackSize) {
    SetRom(GetFunLibPtr());
  }
  void WriteText(const std::string& text) override { Output += text; }
  // Runs through the virtual Working and interrupts from now on.
  void Hook() { UseInterruptHooks(); }
  // With a budget, a run stops with error 11 after that many instructions
  // (it needs the hooked loop).
  void SetBudget(int n) {
    Budget = n;
    Hook();
  }
  void NMInterrupt() override {
    if (Budget >= 0 && --Budget < 0) SetError(11, "");
    TProcLang::NMInterrupt();
  }
  int Budget = -1;
  void Load(const Asm& a) {
    std::string b = a.Bytes();
    std::vector<uint8_t> code(b.begin(), b.end());
    code.resize(code.size() + kCodeSlack, 0);
    SetCode(std::move(code));
  }
  // Runs from word 0; the error code it ended with (0 when none).
  uint16_t RunCode(const Asm& a) {
    Load(a);
    try {
      Run(0);
    } catch (const EProcException&) {
    }
    return ErrorCode();
  }
  template <class T>
  T Top() {
    T v;
    std::memcpy(&v, PeekRaw(sizeof(T)), sizeof(T));
    return v;
  }
  std::string TopStr() {
    const uint8_t* p = PeekRaw(256);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  std::string Output;
};

}  // namespace proclang_test
