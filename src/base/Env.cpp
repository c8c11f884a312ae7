#include "base/Env.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "base/Log.h"

VELTO_LOG_MODULE("device");

bool get_size_from_env(const char* name, int& width, int& height) {
    const char* value = getenv(name);
    if (value == nullptr) {
        VLOG_OUT("ERROR!!%s is not set!\n", name);
        return false;
    }
    VLOG_OUT("Got Environment Vairable [%s=\"%s\"]\n", name, value);
    char* end = nullptr;
    const long w = strtol(value, &end, 10);
    if (end == value || tolower(static_cast<unsigned char>(*end)) != 'x') {
        VLOG_OUT("Error parsing screen size in [%s=\"%s\"] is not on the form \"WIDTHxHEIGHT\".\n", name,
                 value);
        return false;
    }
    const char* after = end + 1;
    char* end2 = nullptr;
    const long h = strtol(after, &end2, 10);
    if (end2 == after) {
        VLOG_OUT("Error parsing screen width in [%s=\"%s\"] is not a correct number.\n", name, after);
        return false;
    }
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

int get_number_from_env(const char* name, int fallback) {
    const char* value = getenv(name);
    if (value == nullptr) {
        return fallback;
    }
    if (*value == '\0') {
        return 0;
    }
    char* end = nullptr;
    const unsigned long number = strtoul(value, &end, 0);
    return *end == '\0' ? static_cast<int>(number) : fallback;
}

bool ParseU32(const char* text, int base, uint32_t& out) {
    out = 0;
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long value = strtoul(text, &end, base);
    if (*end != '\0' || errno == ERANGE || value > UINT32_MAX) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

uint32_t GetU32FromEnv(const char* name, uint32_t fallback, const char* label) {
    const char* value = getenv(name);
    if (value != nullptr) {
        uint32_t number = 0;
        if (ParseU32(value, 0, number) || ParseU32(value, 16, number)) {
            VLOG_OUT("Read %s[%u] from env[%s]\n", label, number, name);
            return number;
        }
        VLOG_ERR("Failed to parse env[%s]\n", name);
    }
    VLOG_OUT("Setup %s[%u] by default\n", label, fallback);
    return fallback;
}

bool IsEnvSet(const char* name) {
    return getenv(name) != nullptr;
}
