// The value types of the typed registry: each registered under a one-byte
// code (what the binary registry file stores), a nine-character type id
// (what the registry interface passes around) and a display name, with the
// conversions of a value's bytes to text and back.
//
// The eight types of the system are registered once, on first use of this
// unit, in this order: Integer, Float, Boolean, ASCII, Text, Binary,
// Component, Node. The list owns them until the process ends. Main thread
// only, like the bus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "core/registry/reg_exception.h"

// Type ids.
inline constexpr std::string_view kRegTypeInteger = "F2LYZ2A2Q";
inline constexpr std::string_view kRegTypeFloat = "FFDD58SCI";
inline constexpr std::string_view kRegTypeBoolean = "FS4RBFAMA";
inline constexpr std::string_view kRegTypeAscii = "G4W5HLSW2";
inline constexpr std::string_view kRegTypeText = "I7T2GMEGJ";
inline constexpr std::string_view kRegTypeBinary = "GHNJNSB5U";
inline constexpr std::string_view kRegTypeComponent = "3KRSFZIX3";
inline constexpr std::string_view kRegTypeNode = "K9OX06ZNM";

class tRegType : public TSBaseClass {
  KALO_CLASS(tRegType, TSBaseClass)
 public:
  tRegType(std::string Id, uint8_t Code, std::string Name)
      : code_(Code), id_(std::move(Id)), name_(std::move(Name)) {}

  uint8_t Code() const { return code_; }
  const std::string& Id() const { return id_; }
  const std::string& Name() const { return name_; }

  // The text form of Size bytes at Data. A value shorter than its type's
  // width (a damaged record) reads as if zero-filled, never past Size.
  virtual std::string DataToString(const void* Data, int32_t Size) = 0;
  // Converts Text into Buffer (BufferSize bytes usable; the text types need
  // one more for their terminating zero) and sets Size to the bytes stored.
  virtual void StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                            const std::string& Text) = 0;
  // Converts Text into a new buffer allocated with std::malloc; the caller
  // frees it with std::free.
  virtual void StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) = 0;

 private:
  uint8_t code_;
  std::string id_;
  std::string name_;
};

// How RegisterRegType creates a type: the class's constructor (Id, Code, Name).
using tRegTypeClass = tRegType* (*)(std::string Id, uint8_t Code, std::string Name);
template <class T>
tRegTypeClass RegTypeClassOf() {
  return [](std::string Id, uint8_t Code, std::string Name) -> tRegType* {
    return new T(std::move(Id), Code, std::move(Name));
  };
}

class tRtInteger : public tRegType {
  KALO_CLASS(tRtInteger, tRegType)
 public:
  using tRegType::tRegType;
  std::string DataToString(const void* Data, int32_t Size) override;
  void StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                    const std::string& Text) override;
  void StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) override;
};

class tRtFloat : public tRegType {
  KALO_CLASS(tRtFloat, tRegType)
 public:
  using tRegType::tRegType;
  std::string DataToString(const void* Data, int32_t Size) override;
  void StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                    const std::string& Text) override;
  void StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) override;
};

class tRtBoolean : public tRegType {
  KALO_CLASS(tRtBoolean, tRegType)
 public:
  using tRegType::tRegType;
  std::string DataToString(const void* Data, int32_t Size) override;
  // Text is compared with "True" and "False" without case; anything else
  // raises ERegException.
  void StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                    const std::string& Text) override;
  void StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) override;
};

// ASCII and Text keep the characters; their text form is the text itself,
// read up to the first zero byte.
class tRtAscii : public tRegType {
  KALO_CLASS(tRtAscii, tRegType)
 public:
  using tRegType::tRegType;
  std::string DataToString(const void* Data, int32_t Size) override;
  void StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                    const std::string& Text) override;
  void StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) override;
};

class tRtText : public tRtAscii {
  KALO_CLASS(tRtText, tRtAscii)
 public:
  using tRtAscii::tRtAscii;
};

// Any bytes; the text form is two upper-case hexadecimal digits per byte.
class tRtBinary : public tRegType {
  KALO_CLASS(tRtBinary, tRegType)
 public:
  using tRegType::tRegType;
  std::string DataToString(const void* Data, int32_t Size) override;
  // Needs BufferSize >= Length(Text) div 2 + 1 (else ERegException). Pairs
  // of hexadecimal digits become bytes; TAB, LF, CR and space between pairs
  // are skipped; anything else, or a lone last digit, ends the conversion.
  void StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                    const std::string& Text) override;
  void StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) override;
};

class tRtComponent : public tRtBinary {
  KALO_CLASS(tRtComponent, tRtBinary)
 public:
  using tRtBinary::tRtBinary;
};

// A node of the registry, not a value: it has no conversions (they raise).
class tRtNode : public tRegType {
  KALO_CLASS(tRtNode, tRegType)
 public:
  using tRegType::tRegType;
  std::string DataToString(const void* Data, int32_t Size) override;
  void StringToData(void* Buffer, int32_t BufferSize, int32_t& Size,
                    const std::string& Text) override;
  void StringToNewData(void*& Buffer, int32_t& Size, const std::string& Text) override;
};

// Registers a type after checking, in this order, that no registered type
// has the same code, the same id (exact) or the same name (without case);
// each clash raises ERegException. Returns the new type (owned by the list).
tRegType* RegisterRegType(const std::string& Id, uint8_t Code, const std::string& Name,
                          tRegTypeClass Class);

// The registered type or nullptr; ids compare exactly, names without case.
tRegType* FindRegTypeByCode(uint8_t Code);
tRegType* FindRegTypeById(std::string_view Id);
tRegType* FindRegTypeByName(std::string_view Name);

// Raise ERegException for an unknown id or code.
uint8_t TypeId2Code(std::string_view Id);
std::string Code2TypeId(uint8_t Code);
