// Record packers: between a table's records in memory (3-byte number, then
// every field at its declared length) and their stored forms, and single
// element values read straight from a stored record.
//
// A record is described by its details 0..F in record order: detail 0 is the
// 3-byte record number, details 1..F the fields. A detail of type 0 (a text
// padded with blanks) is a "text"; every other detail is of fixed size.
//
// Texts are stored the same way by every packer below:
//   the text up to its first zero byte and without its trailing blanks,
//   followed by one zero byte when that is shorter than the field
//   ("ABC" + 7 blanks in 10 bytes: 'A' 'B' 'C' 0; 10 letters: the 10
//   letters; all blanks: a single 0).
// A stored text ends at its zero byte or at the field's length; the field is
// filled with blanks after it.
//
// Plain (tRecUnPacker): the record as it is, record length bytes.
//
// Format 0 and 1 (tKDTRecUnPacker): the details in order, fixed ones copied,
// texts as above. With a cipher (the table has a data key and the
// permanent part is of format 0, or the packer is in whole-record mode) every
// byte from offset 3 on is XORed with key byte (offset mod 8) of the key made
// from the data key, the record number and the record length; the record
// number itself stays plain. A text's zero byte is enciphered too, so a
// deciphering reader finds it as a cipher byte equal to the key byte.
// In whole-record mode (the journal's record images) nothing is trimmed: the
// whole record, enciphered after its number.
//
// Format 2 (tKDTNewRecUnPacker):
//   bitmap  ceil(C / 8) bytes, C = the details that take part in default
//           compression; the k-th such detail owns bit (k mod 8) of byte
//           (k div 8); a set bit: the value equals the defaults record's and
//           is not stored
//   then every detail not left out, in order: fixed ones copied, texts as
//   above. Never enciphered here (the file stream enciphers the whole
//   record area).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/cipher.h"
#include "platform/rtl/object.h"

class tTab;

// What a packer needs of a table.
struct tPackDetail {
  int16_t Type = 0;  // field type; the record number is fixed (not 0)
  int32_t Length = 0;
  bool Compressed = false;  // format 2: takes part in default compression
};
struct tPackSpec {
  std::vector<tPackDetail> Details;  // 0..F, detail 0 the record number
  int32_t RecLength = 0;             // with the number
  int32_t Format = 1;                // of the permanent part
  tPSWD DataKey{};                   // all zero: no key
  std::string Defaults;              // format 2: RecLength bytes, plain
};

// The description of `table`'s records for its packers.
tPackSpec PackSpecOf(const tTab& table);

// The plain packer; the base of the others.
class tRecUnPacker : public TObject {
  KALO_CLASS(tRecUnPacker, TObject)
 public:
  tRecUnPacker() = default;
  // Takes the description of `table` (PackSpecOf).
  void SetOwnTab(const tTab& table) { SetSpec(PackSpecOf(table)); }
  virtual void SetSpec(const tPackSpec& spec);
  // The current record for Get: its stored form, `length` bytes readable
  // (not copied; must stay valid while Get is used).
  virtual void SetRec(const char* record, int32_t length);
  // value := the bytes of detail `detail` (0..F) of the current record,
  // its length long. False when the stored record ends before it (value is
  // then filled with blanks for a text, zeros otherwise) or `detail` is
  // outside 0..F.
  virtual bool Get(int32_t detail, char* value);
  // Rebuilds one record from the stored bytes [src, srcEnd) into `record`
  // (RecLength bytes). Returns the bytes used, 0 when the source ends inside
  // the record.
  virtual int32_t UnPack(const char* src, const char* srcEnd, char* record);
  // The byte ranges [from, to) of the record that the caller of UnPack
  // reads; UnPack may then leave the texts outside them unwritten (it still
  // walks them, so a record that ends early is found as before). Empty:
  // every byte, as after SetSpec.
  void SetNeeded(const std::vector<std::pair<int32_t, int32_t>>& ranges);
  // Stores `record` into `packed` (MaxRecSize bytes of room); returns the
  // bytes written.
  virtual int32_t Pack(const char* record, char* packed);
  // The most bytes a stored record takes.
  virtual int32_t MaxRecSize() const { return spec_.RecLength; }

  const tPackSpec& Spec() const { return spec_; }

 protected:
  int32_t DetailCount() const { return static_cast<int32_t>(spec_.Details.size()); }
  bool IsText(int32_t detail) const { return spec_.Details[static_cast<size_t>(detail)].Type == 0; }
  int32_t LengthOf(int32_t detail) const {
    return spec_.Details[static_cast<size_t>(detail)].Length;
  }
  // Offset of each detail in the record.
  std::vector<int32_t> offsets_;
  // Whether UnPack writes each detail (SetNeeded); empty: all.
  std::vector<bool> needed_;
  bool Needed(int32_t detail) const {
    return needed_.empty() || needed_[static_cast<size_t>(detail)];
  }
  tPackSpec spec_;
  const char* rec_ = nullptr;
  int32_t recLen_ = 0;
};

// Permanent parts of format 0 and 1, and (whole-record mode) journal images.
class tKDTRecUnPacker : public tRecUnPacker {
  KALO_CLASS(tKDTRecUnPacker, tRecUnPacker)
 public:
  explicit tKDTRecUnPacker(bool wholeRecord) : whole_(wholeRecord) {}
  void SetSpec(const tPackSpec& spec) override;
  void SetRec(const char* record, int32_t length) override;
  bool Get(int32_t detail, char* value) override;
  int32_t UnPack(const char* src, const char* srcEnd, char* record) override;
  int32_t Pack(const char* record, char* packed) override;
  int32_t MaxRecSize() const override { return spec_.RecLength; }

  bool Whole() const { return whole_; }
  bool Enciphered() const { return ciphered_; }

 private:
  // A detail stored at its full length (every detail in whole-record mode).
  bool Fixed(int32_t detail) const { return whole_ || !IsText(detail); }
  // Key for the record numbered `number`.
  void KeyFor(int32_t number, PASS& key) const;
  // Reads detail `detail` of the stored record [src, end) at `pos` into
  // `out` (nullptr: skip); advances pos. False when the source ends first.
  bool Take(int32_t detail, const char* src, const char* end, int32_t& pos, const PASS* key,
            char* out) const;

  bool whole_;
  bool ciphered_ = false;
  PASS cipher_{};
  // Layout: a positive entry is a run of fixed details, a negative one a
  // text of that length; the detail each entry starts with.
  std::vector<int32_t> layout_;
  std::vector<int32_t> layoutDetail_;
  // Get's walk: the next detail and its position in the stored record.
  int32_t walkDetail_ = 0;
  int32_t walkPos_ = 0;
  PASS recKey_{};
};

// Permanent parts of format 2.
class tKDTNewRecUnPacker : public tRecUnPacker {
  KALO_CLASS(tKDTNewRecUnPacker, tRecUnPacker)
 public:
  tKDTNewRecUnPacker() = default;
  void SetSpec(const tPackSpec& spec) override;
  void SetRec(const char* record, int32_t length) override;
  bool Get(int32_t detail, char* value) override;
  int32_t UnPack(const char* src, const char* srcEnd, char* record) override;
  int32_t Pack(const char* record, char* packed) override;
  int32_t MaxRecSize() const override;

  int32_t BitmapSize() const { return bitmapSize_; }

 private:
  // Reads detail `detail` as UnPack and Get do: a compressed one whose bit is
  // set from the defaults, else from [src, end) at `pos` (advanced). `bit`
  // counts the compressed details passed. False when the source ends first.
  bool Take(int32_t detail, const char* src, const char* end, int32_t& pos, int32_t& bit,
            char* out) const;

  int32_t bitmapSize_ = 0;
  // Get's walk: the next detail, its position and the bitmap bit it uses.
  int32_t walkDetail_ = 0;
  int32_t walkPos_ = 0;
  int32_t walkBit_ = 0;
};
