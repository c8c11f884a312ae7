#include "velto/StringStack.h"

#include <fstream>

#include "base/Log.h"

VELTO_LOG_MODULE("vltsvc");

StringStack::StringStack(const std::string& path) : m_path(path) {
    std::ifstream file(m_path);
    if (!file.is_open()) {
        VLOG_ERR("Error opening file:%s\n", m_path.c_str());
        return;
    }
    std::string line;
    for (int count = 0; std::getline(file, line); ++count) {
        if (!line.empty()) {
            m_lines.push_back(line);
            VLOG_DBG("Read line[%d]:%s\n", count, line.c_str());
        }
    }
}

StringStack::~StringStack() {
    std::ofstream file(m_path, std::ios::trunc);
    for (const std::string& line : m_lines) {
        file << line << '\n';
    }
}

void StringStack::push(const std::string& line) {
    VLOG_OUT("Push command: %s\n", line.c_str());
    m_lines.push_back(line);
}

void StringStack::clear() {
    VLOG_OUT("Clear commands\n");
    m_lines.clear();
}

std::string StringStack::pop() {
    if (m_lines.empty()) {
        VLOG_OUT("Pop empty command\n");
        return {};
    }
    std::string line = std::move(m_lines.back());
    m_lines.pop_back();
    VLOG_OUT("Pop command:%s\n", line.c_str());
    return line;
}

void SaveNextCommand(const std::string& line) {
    StringStack stack(kCommandFile);
    stack.push(line);
}

void SaveNextCommands(const std::list<std::string>& lines) {
    StringStack stack(kCommandFile);
    for (const std::string& line : lines) {
        stack.push(line);
    }
}
