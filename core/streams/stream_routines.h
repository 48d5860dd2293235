// Routines that act through a whole stack of stream wrappers (flush to disk,
// lock a byte range of the file underneath), text-line helpers, and a byte
// search in a stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/streams/stream_wrapper.h"

// Walks the stack from Stream: the first stream the predicate accepts is the
// result; after a rejected stream the walk goes on with its base when it is
// a TStreamWrapper, else it ends with nullptr.
TStream* FindInWrapperChain(TStream* Stream, const std::function<bool(TStream*)>& Predicate);

// Sends the flush message to every stream of the stack (buffered data goes
// down to the base) and makes the file under it durable. A system error is
// raised as EOSError. A stack that does not end in a handle stream only
// receives the messages.
void Flush(TStream* Stream);

// Lock or unlock a byte range of the file under the stack, the range given
// in the coordinates of Stream (each window adds its start). Lock waits out
// a busy range for the core's retry window. A system error (also a range
// still locked by another open) raises EOSError. Without a handle stream
// nothing is locked and nothing reported.
void Lock(TStream* Stream, int64_t Offset, int64_t Size);
void Unlock(TStream* Stream, int64_t Offset, int64_t Size);

// The text up to the next CR LF, which is consumed; a lone CR or LF stays in
// the line. At the end of the stream the text read so far (empty at the
// end). Read errors pass on.
std::string ReadLine(TStream* Stream);
// The bytes from the position to the end, which are consumed.
std::string ReadToEnd(TStream* Stream);
// S (nothing when empty) and then CR LF.
void WriteLine(TStream* Stream, const std::string& S);
// The bytes of S without a line end.
void Print(TStream* Stream, const std::string& S);

// The position of the first occurrence of the bytes of S from the stream's
// position on, ending before Bound (-1: the end of the stream); -1 when
// there is none. When found the stream stands at the match; otherwise at
// the position where the search began. An empty S matches at once. The
// second form works in the caller's buffer (at least 2 bytes longer than
// S; a shorter one is replaced by an own buffer).
int64_t FindString(TStream* Stream, const std::string& S, int64_t Bound);
int64_t FindString(TStream* Stream, const std::string& S, int64_t Bound, char* Buffer,
                   int32_t BufferSize);
