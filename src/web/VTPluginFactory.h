#pragma once

/// The script-object factory that a page installs into its engine view, with a name for the logs.

#include <string>

#include "VJSObject.h"

class VTPluginFactory : public VJSObjectFactory {
public:
    explicit VTPluginFactory(std::string name) : m_name(std::move(name)) {}
    const char* GetName() const { return m_name.c_str(); }

private:
    std::string m_name;
};
