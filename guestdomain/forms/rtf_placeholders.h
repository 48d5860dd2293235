// Help texts of this library are RTF resources with placeholders
// ("%%path%%", "%%files%%", ...) that are filled in before the text is
// shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Text as RTF characters: "\", "{" and "}" escaped, so that a name from the
// settings or the file system can never change the document's markup.
std::string RtfEscape(const std::string& Text);

// The RCDATA resource Name of the loaded modules with every placeholder of
// Values replaced by its RTF (already escaped) text. Raises EResNotFound
// when no module has the resource.
std::string FilledRtfResource(const std::string& Name,
                              const std::vector<std::pair<std::string, std::string>>& Values);
