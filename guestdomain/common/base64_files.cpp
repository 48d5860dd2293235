#include "guestdomain/common/base64_files.h"

#include <cerrno>
#include <memory>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "lib/checksum/base64.h"
#include "platform/os/file.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace {

// Multiples of the 3072-byte source blocks and their 4096 characters, so that
// the encoded blocks join into exactly the encoding of the whole file.
constexpr size_t kPlainBlock = 3072 * 16;
constexpr size_t kTextBlock = 4096 * 16;

void Check(int error) {
  if (error != 0) RaiseLastOSError(error);
}

std::unique_ptr<os::File> OpenSource(const std::string& Source) {
  std::unique_ptr<os::File> file;
  Check(os::CurrentFileSystem()->Open(Source, os::kOpenRead, 0, &file));
  return file;
}

// Runs Convert(source, temporary file) and puts the result in place of
// Target; the temporary file never outlives a failure.
template <class Convert>
void ConvertThroughTemp(const std::string& Source, const std::string& Target,
                        const std::string& TempDir, Convert convert) {
  const std::string temp = Base64TempFileName(Target, TempDir);
  const int gone = SDeleteFile(temp);
  if (gone != 0 && gone != ENOENT) Check(gone);
  std::unique_ptr<os::File> source = OpenSource(Source);
  std::unique_ptr<os::File> out;
  Check(os::CurrentFileSystem()->Open(temp, os::kOpenWrite | os::kOpenCreate | os::kOpenExclusive,
                                      0644, &out));
  try {
    convert(*source, *out);
    Check(out->Sync());
    Check(out->Close());
    ReplaceFileE(temp, Target);
  } catch (...) {
    out.reset();
    SDeleteFile(temp);
    throw;
  }
  os::CurrentFileSystem()->SyncDir(ParentOf(Target));
}

// Appends to the temporary file and starts the device writes of every
// finished stretch, so the final sync of a large file waits for little.
class Output {
 public:
  explicit Output(os::File& file) : file_(file) {}
  void Write(const std::string& text) {
    size_t done = 0;
    Check(file_.Write(text.data(), text.size(), &done));
    written_ += text.size();
    if (written_ - started_ >= kWritebackStretch) {
      file_.StartWriteback(started_, written_ - started_);
      started_ = written_;
    }
  }

 private:
  static constexpr uint64_t kWritebackStretch = 4u << 20;
  os::File& file_;
  uint64_t written_ = 0;
  uint64_t started_ = 0;
};

// The class of each byte in Base64 text.
enum class CharKind : uint8_t { kOther, kDigit, kPad, kSpace };

struct CharKinds {
  CharKind kind[256];
  constexpr CharKinds() : kind() {
    for (int c = 0; c < 256; ++c) kind[c] = CharKind::kOther;
    for (int c = 'A'; c <= 'Z'; ++c) kind[c] = CharKind::kDigit;
    for (int c = 'a'; c <= 'z'; ++c) kind[c] = CharKind::kDigit;
    for (int c = '0'; c <= '9'; ++c) kind[c] = CharKind::kDigit;
    kind[int('+')] = kind[int('/')] = CharKind::kDigit;
    kind[int('=')] = CharKind::kPad;
    for (char c : {' ', '\t', '\r', '\n', '\f', '\v'}) kind[uint8_t(c)] = CharKind::kSpace;
  }
};
constexpr CharKinds kKinds;

// Checks Base64 text that arrives in blocks and hands out whole groups of
// four characters; an incomplete group waits for the next block.
class GroupCollector {
 public:
  // Appends the block's significant characters to `groups`' carry; false on
  // a character that does not belong there.
  bool Add(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const CharKind kind = kKinds.kind[uint8_t(text[i])];
      if (kind == CharKind::kSpace) continue;
      if (kind == CharKind::kOther || ended_) return false;
      if (kind == CharKind::kPad) {
        // "xx==" or "xxx=": padding only in the last two places of a group.
        const size_t at = pending_.size() % 4;
        if (at < 2 || (padded_ && at != 3)) return false;
        padded_ = true;
        if (at == 3) ended_ = true;
      } else if (padded_) {
        return false;
      }
      pending_ += text[i];
    }
    return true;
  }
  // The complete groups collected so far (removed from the carry).
  std::string TakeGroups() {
    const size_t whole = pending_.size() / 4 * 4;
    std::string groups = pending_.substr(0, whole);
    pending_.erase(0, whole);
    return groups;
  }
  // The text ended on a group boundary.
  bool Complete() const { return pending_.empty(); }

 private:
  std::string pending_;
  bool padded_ = false;
  bool ended_ = false;  // the padding closed the text
};

}  // namespace

std::string Base64TempFileName(const std::string& Target, const std::string& TempDir) {
  const std::string folder = TempDir.empty() ? ExtractFilePath(Target) : AddBackSlash(TempDir);
  return folder + ExtractFileName(Target) + ".tmp";
}

void FileToBase64(const std::string& Source, const std::string& Target,
                  const std::string& TempDir) {
  ConvertThroughTemp(Source, Target, TempDir, [](os::File& in, os::File& file) {
    Output out(file);
    std::string plain(kPlainBlock, '\0');
    std::string text;
    for (;;) {
      size_t got = 0;
      Check(in.Read(plain.data(), plain.size(), &got));
      if (got == 0) break;
      Base64Encode(std::string_view(plain.data(), got), text, kBase64NoLineBreaks);
      out.Write(text);
    }
  });
}

void FileFromBase64(const std::string& Source, const std::string& Target,
                    const std::string& TempDir) {
  ConvertThroughTemp(Source, Target, TempDir, [&Source](os::File& in, os::File& file) {
    Output out(file);
    const auto notBase64 = [&Source] {
      return EError(Format("Файл %s не является текстом Base64.", Source.c_str()));
    };
    std::string text(kTextBlock, '\0');
    std::string plain;
    GroupCollector groups;
    for (;;) {
      size_t got = 0;
      Check(in.Read(text.data(), text.size(), &got));
      if (got == 0) break;
      if (!groups.Add(text.data(), got)) throw notBase64();
      Base64Decode(groups.TakeGroups(), plain);
      out.Write(plain);
    }
    if (!groups.Complete()) throw notBase64();
  });
}
