// Small services of the application shell: replacing marker pairs in texts,
// the defaults of text print output, and the limit on the log's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a command whose work the program does not have yet tells the user.
inline constexpr char _SFunctionInProgress[] = "Эта функциональность сейчас находится в реализации";

// Text with every Pairs[0] replaced by Pairs[1], then every Pairs[2] by
// Pairs[3], and so on, each pass over the previous result (case-sensitive;
// an empty marker is skipped). An unpaired last element is ignored.
std::string ReplaceStrPairs(const std::string& Text, const std::vector<std::string>& Pairs);

// Defaults of text print output, read by the procedural language's output.
enum FormFeedType : uint8_t { fdNone, fdBefore, fdAfter };
extern bool FileOverridge;            // output files are overwritten by default
extern uint8_t DefaultSizePage;       // lines per printed page (66)
extern FormFeedType DefaultFormFeed;  // where a form feed goes (fdAfter)

// The log's size limit in kilobytes; 0 (no limit) until the configuration
// default "РазмерЛогФ" sets it.
uint32_t LogSizeLimit();

// Starts the limit once: listens to the configuration's updates (taking
// "РазмерЛогФ" when it exists) and wraps the run time's logging procedure so
// that every line logged is followed by shortening the log to the limit.
// A second call does nothing. DoneLogSizeChecking (the library's end) puts
// the previous procedure back and stops listening.
void InitLogSizeChecking();
void DoneLogSizeChecking();
