#pragma once

/// What the supervisor and the application process agree on about one line of the command stack.

#include <string>

/// The line that starts an application process: the program, its DirectFB argument, then "-t" type and
/// "-u" url, each left out when empty.
std::string EncodeAppCommandLine(const std::string& program, const std::string& dfbArgument,
                                 const std::string& type, const std::string& url);

/// "ap", "ap:ui" or "ap|ui" (the first ":", else the first "|"): the native application and the widget's
/// argument. False for an empty text and for an empty application name.
bool SplitWidgetArg(const std::string& text, std::string& ap, std::string& ui);
