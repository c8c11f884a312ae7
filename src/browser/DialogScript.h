#pragma once

/// A call of a page function with text arguments, as a script no longer than a limit: each argument is a
/// string literal in double quotes with everything that could end it escaped, and when the call is too
/// long the longest arguments lose characters from their ends, never half a character.

#include <cstddef>
#include <string>
#include <vector>

class DialogScript {
public:
    static constexpr size_t kMaxLength = 1055;

    /// `function("a", "b");`, or empty when not even empty arguments fit.
    static std::string Call(const std::string& function, const std::vector<std::string>& args,
                            size_t limit = kMaxLength);
};
