#pragma once

// Script objects: native objects that a page reaches as `<object type="...">` elements, whether made by
// markup, createElement or innerHTML. All calls run on the main loop, except where a comment says
// otherwise; a call that a page makes blocks its script until it returns.

#include <stdint.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "webview.h"

class VeltoGC;

/// A script value: undefined, null, a boolean, a number or a string.
class VJSValue {
public:
    enum Type : int32_t { Undefined = 0, Null = 1, Boolean = 2, Number = 3, String = 4 };

    VJSValue() = default;

    Type GetType() const { return m_type; }
    bool IsUndefined() const { return m_type == Undefined; }

    void SetUndefined() { m_type = Undefined; }
    void SetNull() { m_type = Null; }
    void SetBoolean(bool value) {
        m_type = Boolean;
        m_value.boolean = value ? 1 : 0;
    }
    void SetNumber(double value) {
        m_type = Number;
        m_value.number = value;
    }
    /// A null text gives "".
    void SetString(const char* text) {
        m_type = String;
        m_string = text != nullptr ? text : "";
    }
    void SetString(const std::string& text) {
        m_type = String;
        m_string = text;
    }

    /// "" when the value is not a string.
    const std::string& GetString() const { return m_type == String ? m_string : Empty(); }
    /// NaN when the value is not a number.
    double GetNumber() const;
    /// False when the value is not a boolean.
    bool GetBoolean() const { return m_type == Boolean && m_value.boolean != 0; }

private:
    static const std::string& Empty();

    Type m_type = Undefined;
    std::string m_string;
    union {
        double number;
        int32_t boolean;
    } m_value{0.0};
};

/// The engine's binding of an object to its element. Opaque.
class VJSContext;

/// The engine's receiver of a visual object's requests. Opaque.
class VJSDOMClient;

/// The base of every script object. The engine owns each object that a factory returns and deletes it
/// when its element is collected, when its document goes away or with its view.
///
/// The lower-case operations are the engine's entry points; each asks the matching capitalised one first,
/// where an object answers true for the names it handled. Names it leaves get the engine's default: a
/// declared property keeps the last value the page set, an undeclared name stays a plain script property.
class VJSObject {
public:
    VJSObject();
    virtual ~VJSObject();
    VJSObject(const VJSObject&) = delete;
    VJSObject& operator=(const VJSObject&) = delete;

    virtual VJSContext* GetContext() { return m_context; }
    virtual bool IsVisualObject() const { return false; }
    virtual void SetContext(VJSContext* context) { m_context = context; }
    virtual void SetClient(VJSDOMClient* client) { m_client = client; }

    /// Whether the page may call, read or write `name`, or listen to it: by default the declared names.
    virtual bool hasMethod(const char* name);
    virtual bool hasProperty(const char* name);
    /// Declared with `AddEvent(name, true)`.
    virtual bool hasEvent(const char* name);
    /// Declared with `AddEvent(name, false)`.
    virtual bool hasAttrEvent(const char* name);
    virtual bool getProperty(const char* name, VJSValue& out);
    virtual bool setProperty(const char* name, VJSValue& value);
    /// Handlers live in the page: the engine keeps none and answers false.
    virtual bool getAttrEvent(const char* name, VJSValue& out);
    virtual bool setAttrEvent(const char* name, VJSValue& handler, VJSValue& previous, void* reserved);
    /// False makes the page's call throw a TypeError.
    virtual bool callMethod(const char* name, VJSValue& self, std::vector<VJSValue>& args, VJSValue& result,
                            void* reserved);
    /// The element's document is going away; the object is deleted right after.
    virtual void Invalidate() {}
    virtual bool SetProperty(const char* name, VJSValue& value) { return false; }
    virtual bool GetProperty(const char* name, VJSValue& out) { return false; }
    virtual bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) {
        return false;
    }

    /// Declare what a page may use; call them in the constructor.
    void AddProperty(const char* name);
    void AddMethod(const char* name);

protected:
    VJSContext* m_context = nullptr;
    VJSDOMClient* m_client = nullptr;

private:
    friend class VJSEventTargetObject;
    std::set<std::string> m_properties;
    std::set<std::string> m_methods;
    std::set<std::string> m_events;      // AddEvent(name, true)
    std::set<std::string> m_attrEvents;  // AddEvent(name, false)
    std::map<std::string, VJSValue> m_values;
};

/// An object that raises events at its element.
class VJSEventTargetObject : public VJSObject {
public:
    /// Declares the event `name` ("onPlayStateChange"). Whichever the flag, `DispatchEvent` calls the
    /// handler that the page put in the property `name` and the listeners it added with
    /// `addEventListener` under `name` without its leading "on". `listener` only chooses which of
    /// `hasEvent` (true) and `hasAttrEvent` (false) answers for it.
    void AddEvent(const char* name, bool listener);
    /// Queues the event: the handlers run after the current task, with `args` as their arguments;
    /// listeners get a CustomEvent whose `detail` holds them. `result` is left undefined. Dropped once the
    /// object is unbound from its element.
    void DispatchEvent(const char* name, std::list<VJSValue>& args, VJSValue& result);
};

/// An object with a place on the page: the engine tells it its geometry and lets it paint over the page.
class VJSVisualObject : public VJSEventTargetObject {
public:
    VJSVisualObject() { m_client = nullptr; }
    bool IsVisualObject() const override { return true; }
    /// Draws over the page where the element lies, (x, y, width, height) in the painted surface's
    /// coordinates, at each repaint of that area.
    virtual void OnPaint(VeltoGC* gc, int x, int y, int width, int height) {}
    /// The element's box in page pixels, at its first layout and after each change.
    virtual void OnUpdateGeometry(int x, int y, int width, int height) {}

    /// Asks for a repaint of (x, y, width, height), relative to the element. Any thread.
    void InvalidateRect(int x, int y, int width, int height);
    /// `url` resolved against the element's document; `url` itself when unbound. Empty when the document
    /// may not fetch it: http and https always, file only from a file, nothing else.
    std::string ResolveURL(const std::string& url);
    /// Makes the element fill the view (true) or puts it back.
    void RequestFullScreenMode(bool on);
};

/// Makes the objects for `<object type=...>` elements.
class VJSObjectFactory {
public:
    virtual ~VJSObjectFactory() = default;
    /// A new object for `type` in `view`'s page, owned by the engine from then on, or null to leave the
    /// element a plain one. `view` may be null.
    virtual VJSObject* ResolveObject(webview_t* view, const char* type) = 0;
};
