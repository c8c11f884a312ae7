#include "base/LogLevels.h"

#include <cstdio>
#include <list>
#include <vector>

#include "base/Log.h"

void LogLevels::Parse(const char* value) {
    m_default = 0;
    m_levels.clear();
    printf("Parse environment[%s]:\"%s\"\n", "VELTO_DEBUG", value ? value : "(null)");
    std::list<std::string> items;
    SplitToList(value, ",;", items);
    for (const std::string& item : items) {
        std::vector<std::string> parts;
        SplitToVector(item.c_str(), "=:", parts);
        if (parts.size() != 2) {
            printf("Find module failed from expression: %s\n", item.c_str());
            continue;
        }
        int level = 0;
        if (!ParseInt(parts[1].c_str(), level)) {
            printf("Find module level failed from expression: %s\n", item.c_str());
            continue;
        }
        m_levels[parts[0]] = level;
        if (parts[0] == "*") {
            m_default = level;
        }
        printf("Find module[%s]:%d\n", parts[0].c_str(), level);
    }
    for (const auto& [tag, level] : m_levels) {
        printf("Module[%s]:%d\n", tag.c_str(), level);
    }
    printf("Default[]:%d\n", m_default);
}

int32_t LogLevels::LevelOf(const char* tag) const {
    if (tag == nullptr || *tag == '\0') {
        return m_default;
    }
    auto found = m_levels.find(tag);
    return found == m_levels.end() ? m_default : found->second;
}
