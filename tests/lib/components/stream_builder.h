// Component streams built by hand from the record layout of
// lib/components/stream_format.h, for the tests of the reader and of the
// text form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "lib/components/stream_format.h"
#include "lib/streams/memory_stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"

namespace stream_builder {

inline std::string Bytes(tMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), s.Size());
}

inline Owned<tMemoryStream> StreamOf(const std::string& bytes) {
  auto s = MakeOwned<tMemoryStream>();
  s->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}

// Bytes given as numbers (value kinds, lengths, payload).
inline std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A property name: one length byte and the text.
inline std::string Name(const std::string& s) { return static_cast<char>(s.size()) + s; }

// A string value as the writer puts it (below 256 bytes).
inline std::string StrValue(const std::string& s) {
  return std::string(1, static_cast<char>(vaString)) + static_cast<char>(s.size()) + s;
}

// An integer value in the smallest kind that holds it, as the writer puts it.
inline std::string IntValue(int32_t v) {
  std::string out;
  if (v >= INT8_MIN && v <= INT8_MAX) {
    out = B({vaInt8, v});
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    out = B({vaInt16});
    PutFixed16(&out, static_cast<uint16_t>(v));
  } else {
    out = B({vaInt32});
    PutFixed32(&out, static_cast<uint32_t>(v));
  }
  return out;
}

inline const std::string kNull(1, '\0');
inline const std::string kEmptyList = std::string(1, '\x01') + kNull;

// One record: the creation section, the given property section body, empty
// event and object sections, then the children section with the given
// (index, flags) pairs (flags always as a 16-bit value).
inline std::string Record(const std::string& cls, int index, const std::string& properties,
                          std::initializer_list<std::pair<int, int>> children = {}) {
  std::string creation = StrValue(cls + std::to_string(index)) + IntValue(index) + StrValue(cls) +
                         StrValue(cls) + IntValue(0);
  std::string props = std::string(1, '\x01') + properties + kNull;
  std::string kids(1, '\x01');
  for (auto [child, flags] : children) {
    kids += IntValue(child) + B({vaInt16});
    PutFixed16(&kids, static_cast<uint16_t>(flags));
  }
  kids += kNull;
  uint32_t p = kRecordHeaderSize + creation.size();
  uint32_t e = p + props.size();
  std::string rec;
  for (uint32_t w :
       {uint32_t(kRecordHeaderSize), p, e, e + 2, e + 4, e + 4 + uint32_t(kids.size()), 0u}) {
    PutFixed32(&rec, w);
  }
  return rec + creation + props + kEmptyList + kEmptyList + kids;
}

// "SFF0" and the body with these records.
inline std::string Body(const std::vector<std::string>& records) {
  std::string body = "SFF0\x01";
  for (const std::string& r : records) body += r;
  return body + kNull;
}

// `depth` components, each the owned child of the one before.
inline std::string Chain(const std::string& cls, int depth) {
  std::vector<std::string> records;
  records.reserve(depth);
  for (int i = 0; i < depth; ++i) {
    if (i + 1 < depth) {
      records.push_back(Record(cls, i, "", {{i + 1, kChildOwned}}));
    } else {
      records.push_back(Record(cls, i, ""));
    }
  }
  return Body(records);
}

// Runs `use` on every cut of `bytes` (each must raise an Exception), then on
// `bytes` with each byte flipped in turn (a result or an Exception, never a
// crash or a leak under the sanitizers).
template <class Use>
void CutAndFlipEachByte(const std::string& bytes, Use use) {
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut at " << cut);
    EXPECT_THROW(use(bytes.substr(0, cut)), Exception);
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
    try {
      use(damaged);
    } catch (const Exception&) {
    }
  }
}

}  // namespace stream_builder
