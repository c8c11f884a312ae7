#pragma once

#include <string>

/// The base of every named object of the download engine: tasks, schedulers and their backends. Log lines
/// name their object by `GetName`.
class NamedClass {
public:
    explicit NamedClass(const char* name) : m_name(name ? name : "") {}
    virtual ~NamedClass() = default;
    NamedClass(const NamedClass&) = delete;
    NamedClass& operator=(const NamedClass&) = delete;

    const char* GetName() const { return m_name.c_str(); }

private:
    const std::string m_name;
};
