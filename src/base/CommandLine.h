#pragma once

#include <string>
#include <vector>

/// One line of text from a command line, each non-empty argument shell-quoted and joined by single blanks.
/// An argument holding a line break would split the line in the command stack files: it is refused, and the
/// result is empty.
std::string EncodeCommandLine(const std::vector<std::string>& arguments);

/// Splits a line with shell rules (quotes and backslashes honoured, nothing expanded). False, with
/// `arguments` unchanged, for a malformed line (an unbalanced quote) and for an empty one.
bool DecodeCommandLine(const std::string& line, std::vector<std::string>& arguments);
