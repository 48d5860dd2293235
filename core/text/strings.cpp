// Small text routines: trimming, captions, buffer searches, line ends, words,
// joining, splitting, slicing and padding.
#include "core/text/strings.h"

#include <algorithm>
#include <cstring>

#include "platform/os/codepage.h"

char UpCase(char c) { return os::UpperChar866(c); }

const TCharSet WordChars = TCharSet::Of("_")
                               .AddRange('0', '9')
                               .AddRange('A', 'Z')
                               .AddRange('a', 'z')
                               .AddRange(0x80, 0xAF)
                               .AddRange(0xE0, 0xF1);

int TrimLen(const char* p, int len) {
  int n = 0;
  while (n < len && p[n] != 0) ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

std::string TrimSp(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string TrimRightSp(const std::string& s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

std::string CStrToCaption(const std::string& s) {
  std::string r;
  bool first = true;
  for (char c : s) {
    if (c != '~') {
      r += c;
    } else if (first) {
      r += '&';
      first = false;
    }
  }
  return r;
}

std::string CaptionToString(const std::string& s) {
  std::string r = s;
  const size_t pos = r.find('&');
  if (pos != std::string::npos) r.erase(pos, 1);
  return r;
}

std::string ReplaceAllCaptionToString(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c != '&') r += c;
  }
  return r;
}

std::string ConvertCStr(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c != '~') r += c;
  }
  return r;
}

std::string FilterString(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 32) r += c;
  }
  return r;
}

int CompareTender(const std::string& a, const std::string& b) {
  auto skipped = [](char c) { return c == ' ' || c == '&' || c == '~'; };
  size_t i = 0, j = 0;
  int matched = 0;
  while (true) {
    while (i < a.size() && skipped(a[i])) ++i;
    while (j < b.size() && skipped(b[j])) ++j;
    if (i >= a.size() || j >= b.size() || UpCase(a[i]) != UpCase(b[j])) break;
    matched = static_cast<int>(++i);
    ++j;
  }
  return matched;
}

namespace {

bool SameBytes(const char* a, const char* b, int len, bool foldCase) {
  if (!foldCase) return std::memcmp(a, b, len) == 0;
  for (int i = 0; i < len; ++i) {
    if (UpCase(a[i]) != UpCase(b[i])) return false;
  }
  return true;
}

int Search(const void* buf, int bufLen, const void* pattern, int patLen, bool foldCase, bool last) {
  if (patLen <= 0) return 0;
  if (patLen > bufLen) return -1;
  const char* b = static_cast<const char*>(buf);
  const char* p = static_cast<const char*>(pattern);
  const int lastStart = bufLen - patLen;
  for (int k = 0; k <= lastStart; ++k) {
    const int at = last ? lastStart - k : k;
    if (SameBytes(b + at, p, patLen, foldCase)) return at;
  }
  return -1;
}

}  // namespace

int SearchStr(const void* buf, int bufLen, const void* pattern, int patLen) {
  return Search(buf, bufLen, pattern, patLen, false, false);
}
int SearchText(const void* buf, int bufLen, const void* pattern, int patLen) {
  return Search(buf, bufLen, pattern, patLen, true, false);
}
int SearchRStr(const void* buf, int bufLen, const void* pattern, int patLen) {
  return Search(buf, bufLen, pattern, patLen, false, true);
}
int SearchRText(const void* buf, int bufLen, const void* pattern, int patLen) {
  return Search(buf, bufLen, pattern, patLen, true, true);
}

std::string CrLf(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) {
      r += "\r\n";
    } else if (c == '\n' && (i == 0 || s[i - 1] != '\r')) {
      r += "\r\n";
    } else {
      r += c;
    }
  }
  return r;
}

std::string ConvertMessageString(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\x03') {
      r += s[i];
    } else if (i > 0 && s[i - 1] == '\r') {
      r += '\n';
    }
  }
  return r;
}

int WordPosition(int n, const std::string& s, const TCharSet& delims) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!delims.Contains(s[i]) && (i == 0 || delims.Contains(s[i - 1])) && ++count == n) {
      return static_cast<int>(i + 1);
    }
  }
  return 0;
}

int WordCount(const std::string& s, const TCharSet& delims) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!delims.Contains(s[i]) && (i == 0 || delims.Contains(s[i - 1]))) ++count;
  }
  return count;
}

std::string ExtractWord(int n, const std::string& s, const TCharSet& delims) {
  const int pos = WordPosition(n, s, delims);
  if (pos == 0) return std::string();
  size_t end = pos - 1;
  while (end < s.size() && !delims.Contains(s[end])) ++end;
  return s.substr(pos - 1, end - (pos - 1));
}

int WordNum(const std::string& w, const std::string& s, const TCharSet& delims) {
  const int count = WordCount(s, delims);
  for (int n = 1; n <= count; ++n) {
    if (ExtractWord(n, s, delims) == w) return n;
  }
  return 0;
}

std::string Join(const std::vector<std::string>& items, const std::string& sep) {
  if (items.empty()) return std::string();
  std::string r = items[0];
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].empty()) continue;
    if (!r.empty()) r += sep;
    r += items[i];
  }
  return r;
}

std::vector<std::string> Split(const std::string& s, const std::string& delim, bool skipEmpty) {
  std::vector<std::string> parts;
  auto add = [&](std::string part) {
    if (!skipEmpty || !part.empty()) parts.push_back(std::move(part));
  };
  if (delim.empty()) {
    add(s);
    return parts;
  }
  size_t start = 0;
  for (size_t at = s.find(delim); at != std::string::npos; at = s.find(delim, start)) {
    add(s.substr(start, at - start));
    start = at + delim.size();
  }
  add(s.substr(start));
  return parts;
}

void ArrayAppend(std::vector<std::string>& a, const std::string& s) { a.push_back(s); }

std::string SliceString(const std::string& s, int from, int to) {
  const int length = static_cast<int>(s.size());
  if (from == 0) {
    from = 1;
  } else if (from < 0) {
    from = std::max(length + from + 1, 1);
  }
  if (to == 0) {
    to = length + 1;
  } else if (to < 0) {
    to = length + to + 1;
  }
  to = std::min(to, length + 1);
  if (from > length || to <= from) return std::string();
  return s.substr(from - 1, to - from);
}

std::string PadChar(const std::string& s, char c, int width) {
  const int length = static_cast<int>(s.size());
  if (length > width) return s;
  const int left = (width - length) / 2;
  return std::string(left, c) + s + std::string(width - length - left, c);
}

std::string PadCharLeft(const std::string& s, char c, int width) {
  const int length = static_cast<int>(s.size());
  return length >= width ? s : std::string(width - length, c) + s;
}

std::string PadCharRight(const std::string& s, char c, int width) {
  const int length = static_cast<int>(s.size());
  return length >= width ? s : s + std::string(width - length, c);
}
