#pragma once

/// The process-wide two-way table between DirectFB key symbols and their names ("HOME" is 0xF005).
///
/// Filled on the first lookup; main loop thread.

#include <cstdint>

/// Fills the table, once; the lookups do it themselves on their first call, so a caller needs it only to
/// pay for the filling ahead of time.
void BuildKeyNameTable();
/// The name of a key symbol, or "NULL"; the text lives as long as the process.
const char* KeySymbolToName(int code);
/// The key symbol of a name (exact, case-sensitive), or 0 for null or an unknown name.
int32_t KeyNameToSymbol(const char* name);
