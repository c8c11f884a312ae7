#pragma once

#include "VJSObject.h"

/// A small demo object with two read-only properties.
class Mantis838 : public VJSVisualObject {
public:
    Mantis838();
    bool GetProperty(const char* name, VJSValue& out) override;
};
