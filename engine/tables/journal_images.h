// tJournalImages: the last record images of an open table's change journal
// that this process read or wrote, kept as stored (packed, enciphered), so
// that reading a record again costs no system call. A record card reads the
// record it edits when the edit starts, again to compare before the write,
// and once more after it (the image it has just written).
//
// Safe for the reasons tJournalKeys is (journal_keys.h): an image that this
// process has seen counted never changes while the table is open here.
// Other stations only append behind the committed counts, and emptying the
// journal needs the table for exclusive use; only this process shrinks it
// under itself (a failed write, a rollback, a head that counts fewer images,
// an emptying), and the table cuts the images back then. An image kept on
// another permanent part (records merged into the data file) is never
// served.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class tJournalImages {
 public:
  // The stored bytes of image `position` (1-based) kept on the permanent
  // part of `permanent` records, else nullptr. Valid until the next call.
  const std::string* Find(int32_t position, int32_t permanent) const;
  // Keeps the stored bytes of image `position`, replacing the oldest one.
  void Keep(int32_t position, int32_t permanent, const char* stored, int32_t length);
  // The journal now holds only its first `images` images.
  void CutBack(int32_t images);
  void Drop();

 private:
  static constexpr size_t kSlots = 16;
  struct tSlot {
    int32_t Position = 0;  // 0: empty
    int32_t Permanent = 0;
    std::string Stored;
  };
  std::array<tSlot, kSlots> slots_;
  size_t next_ = 0;
};
