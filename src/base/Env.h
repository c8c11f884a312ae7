#pragma once

/// Readers of the numeric environment variables, each with the messages its callers expect.

#include <cstdint>

/// "WIDTHxHEIGHT" (an upper-case X too) from the variable `name`; `width` and `height` change only on true.
bool get_size_from_env(const char* name, int& width, int& height);
/// The value read with base 0 (decimal, "0x" hexadecimal, leading-0 octal) when it is wholly a number,
/// else `fallback`; an empty value reads as 0.
int get_number_from_env(const char* name, int fallback);
/// strtoul with `base`; true only when the whole text was consumed (`out` is 0 on false).
bool ParseU32(const char* text, int base, uint32_t& out);
/// A number in base 0, else in base 16, logged with `label`; `fallback` when unset or unparsable.
uint32_t GetU32FromEnv(const char* name, uint32_t fallback, const char* label);
/// Whether the variable is set at all (an empty value counts).
bool IsEnvSet(const char* name);
