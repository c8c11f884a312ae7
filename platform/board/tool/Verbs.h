#pragma once

#include <string>
#include <vector>

namespace board {

/// The verbs that drive a running board from outside. Each answers the program's exit status and, on
/// failure, has printed one line that says why.
int KeyVerb(const std::vector<std::string>& names);
int PointerVerb(bool click, const std::vector<std::string>& args);
int HomeVerb(const std::vector<std::string>& args);
int ScreenshotVerb(const std::vector<std::string>& args);
int StatsVerb(const std::vector<std::string>& args);

}  // namespace board
