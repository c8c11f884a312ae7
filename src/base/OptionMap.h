#pragma once

#include <map>
#include <string>

/// The options of a command line: name (the whole rest of an item after "-") to value (empty without one).
using OptionMap = std::map<std::string, std::string>;

/// Fills `options` from argv. An item "-name" names an option and the next item that is not an option is
/// its value; items beginning with "--" (the "--dfb" options of DirectFB among them) and a lone "-" are never
/// options. A repeated option keeps its last value.
void Parse(OptionMap& options, int argc, const char* const* argv);
bool GetOption(const OptionMap& options, const std::string& name);
/// Copies the value and answers true when the option is present; leaves `value` alone otherwise.
bool GetOptionVal(const OptionMap& options, const std::string& name, std::string& value);
