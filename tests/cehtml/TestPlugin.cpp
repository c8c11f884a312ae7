// A customer plug-in library of the tests: one object type, "test/plugin", with a property and a method
// whose answer comes back through a task posted to the main loop.
#include <cstring>
#include <list>

#include "VJSObject.h"
#include "cehtml/PluginClient.h"

namespace {

class PluginObject : public VJSEventTargetObject {
public:
    explicit PluginObject(PluginClient* client) : m_client(client) {
        AddProperty("answer");
        AddMethod("later");
        AddEvent("onLater", false);
    }
    bool GetProperty(const char* name, VJSValue& out) override {
        if (strcmp(name, "answer") != 0) {
            return false;
        }
        out.SetNumber(42);
        return true;
    }
    bool CallMethod(const char* name, std::vector<VJSValue>&, VJSValue& result, void*) override {
        if (strcmp(name, "later") != 0) {
            return false;
        }
        m_client->PostTask(new VeltoTask("later", [this] {
            std::list<VJSValue> args(1);
            args.front().SetString("from the main loop");
            VJSValue ignored;
            DispatchEvent("onLater", args, ignored);
        }));
        result.SetBoolean(true);
        return true;
    }

private:
    PluginClient* m_client;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) VJSObject* GetPlugin(const char* type,
                                                                       PluginClient* client) {
    return strcmp(type, "test/plugin") == 0 ? new PluginObject(client) : nullptr;
}
