// The readable text form of component streams ("SFF0", stream_format.h);
// the text is read with the tokenizer of text_parser.h.
//
// ObjectBinaryToText prints a stream as an indented tree:
//
//   object TForm0: TForm = class(TForm) [ Index : 0, Flags : $00000000 ]
//     Caption = 'Гости'
//     Tag = 7
//     OnChange = TButton1.hnd_Click
//     object TButton1: TButton = class(TButton) [ Index : 1, Flags : $00000000 ]
//     end
//   end
//
// (properties, then event handlers as target.method, object properties by
// name or in place, then children in place, or as a one-line reference
// "object <name> [ Index : <i>, Flags : $<child flags> ]" when they are
// another component's). ObjectTextToBinary reads that text back into the same
// record layout that tReader reads, so a stream survives the trip to text and
// back: bracket indexes give the reference order, nesting gives the children,
// a plain identifier that names an object of the text is an object reference
// and a dotted one an event handler. A header without ":" followed by an
// "Index" bracket is such a one-line child reference.
#pragma once

#include <cstdint>
#include <string>

#include "lib/components/text_parser.h"
#include "lib/streams/stream.h"

// Text nested deeper than readers follow (kMaxNestingDepth).
inline constexpr char _SNestingTooDeep[] = "Слишком глубокая вложенность";

// A component stream at Input's position as text at Output's position. Raises
// EReadError "Неверный формат данных в потоке" (through Input's IOError) for
// a missing signature, a damaged record, or values or components nested
// deeper than kMaxNestingDepth. Indentation stops growing past 32 levels.
void ObjectBinaryToText(tStream& Input, tStream& Output);
// The same for the resource form (ReadResHeader first).
void ObjectResourceToText(tStream& Input, tStream& Output);
// Object text as a component stream (records as tReader reads them). Raises
// EParserError for text that does not parse, and "Слишком глубокая
// вложенность" for objects and values nested deeper than kMaxNestingDepth.
void ObjectTextToBinary(tStream& Input, tStream& Output);
// ObjectTextToBinary behind a 16-bit resource entry (0xFF, type 10, the upper
// case name of the first object, 0, flags 0x1030, data size).
void ObjectTextToResource(tStream& Input, tStream& Output);
