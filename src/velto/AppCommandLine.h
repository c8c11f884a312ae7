#pragma once

/// What the supervisor and the application process agree on about one line of the command stack.

#include <string>
#include <vector>

/// The line that starts an application process: the program, its DirectFB argument, then "-t" type and
/// "-u" url, each left out when empty.
std::string EncodeAppCommandLine(const std::string& program, const std::string& dfbArgument,
                                 const std::string& type, const std::string& url);

/// "ap", "ap:ui" or "ap|ui" (the first ":", else the first "|"): the native application and the widget's
/// argument. False for an empty text and for an empty application name.
bool SplitWidgetArg(const std::string& text, std::string& ap, std::string& ui);

/// The argv of a child started from a popped `line`. A child is always an application process on the
/// supervisor's display: "-s" (with its value) is dropped, and the line's own "--dfb" items give way to the
/// supervisor's `dfbArgument`, placed after argv[0]. An argv[0] that would read as an option becomes
/// `program`. Each item dropped is logged.
std::vector<std::string> ChildArguments(const std::vector<std::string>& line, const std::string& program,
                                        const std::string& dfbArgument);
