// Installed in every document before its first script: script objects, key codes and the page's
// calls into the engine. Its value is the engine's handle on the document: { dispatch, update }.
(function() {
'use strict';
const native = globalThis.__veltoNative;
const config = JSON.parse(globalThis.__veltoConfig);
delete globalThis.__veltoNative;
delete globalThis.__veltoConfig;
const isTop = window === window.top;

function call(message) {
    const reply = native(JSON.stringify(message));
    return reply ? JSON.parse(reply) : null;
}

// Values cross as JSON; undefined and the numbers JSON lacks travel as markers.
function encode(value) {
    if (value === undefined)
        return {$: 'u'};
    if (typeof value === 'number' && !Number.isFinite(value)) {
        return {$: Number.isNaN(value) ? 'nan' : (value > 0 ? 'inf' : '-inf')};
    }
    if (value === null || typeof value === 'boolean' || typeof value === 'number')
        return value;
    if (typeof value === 'string')
        return value;
    return {$: 'u'};
}
function decode(value) {
    if (value !== null && typeof value === 'object') {
        if (value.$ === 'nan')
            return NaN;
        if (value.$ === 'inf')
            return Infinity;
        if (value.$ === '-inf')
            return -Infinity;
        return undefined;
    }
    return value;
}

// Script objects: an <object type=...> element is bound to a native object on first use.
const getAttribute = Element.prototype.getAttribute;
const objectProto = HTMLObjectElement.prototype;
const Kind = {
    None: 0,
    Method: 1,
    Property: 2,
    Event: 3
};
const bindings = new WeakMap();
const elements = new Map();  // id -> WeakRef(element)
const released = new FinalizationRegistry((id) => {
    elements.delete(id);
    call({op: 'release', id});
});

function bind(element) {
    let binding = bindings.get(element);
    if (binding !== undefined)
        return binding.id ? binding : null;
    const type = getAttribute.call(element, 'type');
    if (!type)
        return null;
    const reply = call({op: 'create', type, base: document.baseURI});
    binding = {
        id: reply && reply.id ? reply.id : 0,
        kinds: new Map(),
        methods: new Map(),
        handlers: new Map(),
        visual: !!(reply && reply.visual)
    };
    bindings.set(element, binding);
    if (!binding.id)
        return null;
    elements.set(binding.id, new WeakRef(element));
    released.register(element, binding.id, binding);
    // What the markup says of a declared property is the page's first assignment to it.
    for (const attribute of Array.from(element.attributes))
        passAttribute(binding, attribute.name, attribute.value);
    // So do its <param> children; an attribute of the same name has the last word.
    for (const child of Array.from(element.children)) {
        const name = child.localName === 'param' ? getAttribute.call(child, 'name') : null;
        if (name && getAttribute.call(element, name) === null)
            passAttribute(binding, name, getAttribute.call(child, 'value'));
    }
    if (binding.visual)
        watchGeometry(element, binding);
    return binding;
}

// The video plane shows through a box of the key colour, which the compositor turns into transparent black:
// a layer of the page's own, so that what the page draws above the object stays above it and an ancestor
// that clips its content clips the hole too. An object has no box of its own to hold the colour, so a child
// element holds it, found by the mark set on the object.
// The object's own rules pick it out by its type, which the page wrote, not by the mark: the engine keeps
// some 4 KiB for as long as the page lives of every object whose own layer a rule on our mark gave it, and
// none of one that the page's own attribute selects. A type that gave a visual object gives one each time,
// so a rule for each such type selects just the objects that hold a hole.
const kHoleAttribute = 'velto-hole';
const kHoleTag = 'velto-hole';  // the child's name, written out in the rules below
const setAttribute = Element.prototype.setAttribute;
const appendChild = Node.prototype.appendChild;
const holeTypes = new Set();
let holeStyle = null;
function holeRules() {
    const objects = Array.from(holeTypes, (type) => `object[type="${CSS.escape(type)}"]`).join(', ');
    // Without weight where the page may have its say (where the object is); with it for the hole.
    return `
                :where(${objects}) { position: relative; }
                ${objects} { will-change: transform !important; }
                object[${kHoleAttribute}] > velto-hole {
                    display: block !important; position: absolute !important;
                    left: 0 !important; top: 0 !important; right: 0 !important; bottom: 0 !important;
                    margin: 0 !important; padding: 0 !important; border: 0 !important;
                    pointer-events: none !important; }
                object[${kHoleAttribute}] > velto-hole::after {
                    content: "" !important; position: absolute !important;
                    left: 0 !important; top: 0 !important; right: 0 !important; bottom: 0 !important;
                    background: rgb(1, 2, 3) !important; will-change: transform !important;
                    pointer-events: none !important; }`;
}
function ensureHoleStyle(type) {
    if (!holeStyle)
        holeStyle = document.createElement('style');
    if (type !== null && !holeTypes.has(type)) {
        holeTypes.add(type);
        holeStyle.textContent = holeRules();
    }
    if (holeStyle.isConnected)
        return;
    const parent = document.head || document.documentElement;
    if (parent)
        parent.insertBefore(holeStyle, parent.firstChild);
}
// Only what is missing is made: each change is a mutation, which asks for another report, so setting the
// attribute again at each report would change the element once a frame for as long as it stands.
function openHole(element) {
    if (getAttribute.call(element, kHoleAttribute) === null)
        setAttribute.call(element, kHoleAttribute, '');
    let child = null;
    for (const node of Array.from(element.children)) {
        if (node.localName === kHoleTag)
            child = node;
    }
    if (!child)
        appendChild.call(element, document.createElement(kHoleTag));
    ensureHoleStyle(getAttribute.call(element, 'type'));
}

function passAttribute(binding, name, value) {
    if (kindOf(binding, name) === Kind.Property) {
        call({op: 'set', id: binding.id, name, value: value === null ? '' : value});
    }
}

function kindOf(binding, name) {
    let kind = binding.kinds.get(name);
    if (kind === undefined) {
        const reply = call({op: 'has', id: binding.id, name});
        kind = reply ? reply.kind : Kind.None;
        binding.kinds.set(name, kind);
    }
    return kind;
}

function method(binding, name) {
    let fn = binding.methods.get(name);
    if (!fn) {
        fn = function(...args) {
            const reply = call({op: 'call', id: binding.id, name, args: args.map(encode)});
            if (!reply || !reply.ok)
                throw new TypeError(name + ' is not supported');
            return decode(reply.value);
        };
        binding.methods.set(name, fn);
    }
    return fn;
}

const missing = Symbol('missing');
function nativeGet(element, name) {
    const binding = bind(element);
    if (!binding)
        return missing;
    switch (kindOf(binding, name)) {
        case Kind.Method:
            return method(binding, name);
        case Kind.Property: {
            const reply = call({op: 'get', id: binding.id, name});
            return reply && reply.ok ? decode(reply.value) : undefined;
        }
        case Kind.Event:
            return binding.handlers.has(name) ? binding.handlers.get(name) : null;
        default:
            return missing;
    }
}
function nativeSet(element, name, value) {
    const binding = bind(element);
    if (!binding)
        return false;
    switch (kindOf(binding, name)) {
        case Kind.Property:
            call({op: 'set', id: binding.id, name, value: encode(value)});
            return true;
        case Kind.Event:
            binding.handlers.set(name, typeof value === 'function' ? value : null);
            return true;
        default:
            return false;
    }
}

// Names the element lacks reach the native object through a proxy below its prototype.
const base = Object.getPrototypeOf(objectProto);
Object.setPrototypeOf(
    objectProto, new Proxy(base, {
        get(target, name, receiver) {
            if (typeof name === 'string' && !(name in target) && receiver instanceof HTMLObjectElement) {
                const value = nativeGet(receiver, name);
                if (value !== missing)
                    return value;
            }
            return Reflect.get(target, name, receiver);
        },
        set(target, name, value, receiver) {
            if (typeof name === 'string' && !(name in target) && receiver instanceof HTMLObjectElement &&
                nativeSet(receiver, name, value)) {
                return true;
            }
            return Reflect.set(target, name, value, receiver);
        },
    }));
// Names the element has of its own (type, data, width...) go native where the object declares them.
for (const name of Object.getOwnPropertyNames(objectProto)) {
    const own = Object.getOwnPropertyDescriptor(objectProto, name);
    if (!own.configurable || name === 'constructor')
        continue;
    if (own.get) {
        Object.defineProperty(objectProto, name, {
            configurable: true,
            enumerable: own.enumerable,
            get() {
                const binding = bindings.has(this) || getAttribute.call(this, 'type') ? bind(this) : null;
                if (binding && kindOf(binding, name) === Kind.Property)
                    return nativeGet(this, name);
                return own.get.call(this);
            },
            set(value) {
                const binding = bindings.get(this);
                if (binding && binding.id && kindOf(binding, name) === Kind.Property) {
                    nativeSet(this, name, value);
                } else if (own.set) {
                    own.set.call(this, value);
                }
            },
        });
    } else if (typeof own.value === 'function') {
        const original = own.value;
        Object.defineProperty(objectProto, name, {
            configurable: true,
            enumerable: own.enumerable,
            writable: true,
            value: function(...args) {
                const binding = bindings.has(this) || getAttribute.call(this, 'type') ? bind(this) : null;
                if (binding && kindOf(binding, name) === Kind.Method)
                    return method(binding, name)(...args);
                return original.apply(this, args);
            },
        });
    }
}

function dispatch(message) {
    const ref = elements.get(message.id);
    const element = ref && ref.deref();
    const binding = element && bindings.get(element);
    if (!binding)
        return;
    if (message.fullscreen !== undefined) {
        // Only a change does anything: leaving a full screen never entered would wipe the page's own style,
        // and entering twice would keep the full screen's as the one to come back to.
        const on = !!message.fullscreen;
        if (on === !!binding.fullscreen)
            return;
        binding.fullscreen = on;
        if (on) {
            binding.style = element.style.cssText;
            element.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:2147483647';
        } else {
            element.style.cssText = binding.style || '';
        }
        return;
    }
    const args = (message.args || []).map(decode);
    const handler = binding.handlers.get(message.name);
    if (typeof handler === 'function') {
        try {
            handler.apply(element, args);
        } catch (e) {
            reportError(e);
        }
    }
    element.dispatchEvent(new CustomEvent(message.name.replace(/^on/, ''), {detail: args}));
}

function reportError(error) {
    setTimeout(() => {
        throw error;
    });
}

// Geometry of visual objects, in viewport pixels: told when it changes, checked once a frame at most
// and only after something happened that can move an element.
const watched = new Set();
const resizes = new ResizeObserver((entries) => {
    for (const entry of entries)
        report(entry.target);
});
function watchGeometry(element, binding) {
    watched.add(new WeakRef(element));
    resizes.observe(element);
    report(element);
}
function report(element) {
    const binding = bindings.get(element);
    if (!binding || !binding.id)
        return;
    // Made again at each report: the page may have taken it away, or had no head yet for its rules.
    openHole(element);
    let box = {x: 0, y: 0, w: 0, h: 0};
    if (element.isConnected) {
        const rect = element.getBoundingClientRect();
        box = {
            x: Math.round(rect.left),
            y: Math.round(rect.top),
            w: Math.round(rect.width),
            h: Math.round(rect.height)
        };
    }
    const key = box.x + ',' + box.y + ',' + box.w + ',' + box.h;
    if (key === binding.box)
        return;
    binding.box = key;
    call({op: 'geometry', id: binding.id, x: box.x, y: box.y, w: box.w, h: box.h});
}
function reportAll() {
    for (const ref of watched) {
        const element = ref.deref();
        if (element)
            report(element);
        else
            watched.delete(ref);
    }
}
let reportPending = false;
function scheduleReport() {
    if (watched.size === 0 || reportPending)
        return;
    reportPending = true;
    requestAnimationFrame(() => {
        reportPending = false;
        reportAll();
    });
}
addEventListener('scroll', reportAll, true);
addEventListener('resize', reportAll);
addEventListener('load', scheduleReport, true);
addEventListener('transitionend', scheduleReport, true);
addEventListener('animationend', scheduleReport, true);

// A visual object taken out of the document and not put back by the end of the task goes at once: its
// native side may hold a decoder, which must not wait for the collector.
function releaseDetached(root) {
    const found = root instanceof HTMLObjectElement ? [root] :
        root.querySelectorAll                       ? Array.from(root.querySelectorAll('object[type]')) :
                                                      [];
    for (const element of found) {
        const binding = bindings.get(element);
        if (!binding || !binding.id || !binding.visual)
            continue;
        setTimeout(() => {
            if (element.isConnected || !binding.id)
                return;
            released.unregister(binding);
            elements.delete(binding.id);
            call({op: 'release', id: binding.id});
            binding.id = 0;
        }, 0);
    }
}

// Objects made by markup or innerHTML that no script touches still get their native side.
function bindAll(root) {
    if (root instanceof HTMLObjectElement)
        bind(root);
    if (root.querySelectorAll)
        for (const element of root.querySelectorAll('object[type]'))
            bind(element);
}
new MutationObserver((records) => {
    for (const record of records) {
        for (const node of record.addedNodes)
            bindAll(node);
        for (const node of record.removedNodes)
            releaseDetached(node);
        if (record.type !== 'attributes' || !(record.target instanceof HTMLObjectElement))
            continue;
        const binding = bindings.get(record.target);
        if (binding && binding.id) {
            passAttribute(
                binding, record.attributeName, getAttribute.call(record.target, record.attributeName));
        } else if (record.attributeName === 'type' && record.target.isConnected) {
            bind(record.target);
        }
    }
    scheduleReport();
}).observe(document, {childList: true, subtree: true, attributes: true, characterData: true});
document.addEventListener('DOMContentLoaded', () => bindAll(document));

// Key codes: the engine tells which code each trusted keydown and keyup carries.
const keyCodes = new WeakMap();
const keyProto = KeyboardEvent.prototype;
for (const name of ['keyCode', 'which']) {
    const own = Object.getOwnPropertyDescriptor(keyProto, name) ||
        Object.getOwnPropertyDescriptor(UIEvent.prototype, name);
    if (!own || !own.get)
        continue;
    Object.defineProperty(keyProto, name, {
        configurable: true,
        enumerable: true,
        get() {
            const code = keyCodes.get(this);
            return code !== undefined ? code : own.get.call(this);
        },
    });
}
function onKey(event) {
    if (!event.isTrusted)
        return;
    const reply = call({op: 'key', down: event.type === 'keydown'});
    if (reply && reply.code)
        keyCodes.set(event, reply.code);
    if (event.type === 'keydown' && config.spatnav)
        leaveTextField(event);
}
addEventListener('keydown', onKey, true);
addEventListener('keyup', onKey, true);

// Spatial navigation keeps arrows inside a text field; at its edge they move the focus on.
const directions = {
    ArrowLeft: [-1, 0],
    ArrowRight: [1, 0],
    ArrowUp: [0, -1],
    ArrowDown: [0, 1]
};
function atEdge(field, key) {
    if (field.selectionStart !== field.selectionEnd)
        return false;
    const at = field.selectionStart, text = field.value;
    if (key === 'ArrowLeft')
        return at === 0;
    if (key === 'ArrowRight')
        return at === text.length;
    if (field instanceof HTMLInputElement)
        return true;
    return key === 'ArrowUp' ? text.lastIndexOf('\n', at - 1) < 0 : text.indexOf('\n', at) < 0;
}
function leaveTextField(event) {
    const field = document.activeElement;
    const direction = directions[event.key];
    const isText = field instanceof HTMLTextAreaElement ||
        (field instanceof HTMLInputElement && typeof field.selectionStart === 'number');
    if (!direction || !isText || !atEdge(field, event.key))
        return;
    const from = field.getBoundingClientRect();
    const fromX = from.left + from.width / 2, fromY = from.top + from.height / 2;
    let best = null, bestScore = Infinity;
    const focusable = 'a[href],button,input,select,textarea,[tabindex],area[href],object';
    for (const candidate of document.querySelectorAll(focusable)) {
        if (candidate === field || candidate.disabled || candidate.tabIndex < 0)
            continue;
        const box = candidate.getBoundingClientRect();
        if (box.width === 0 && box.height === 0)
            continue;
        const dx = box.left + box.width / 2 - fromX, dy = box.top + box.height / 2 - fromY;
        const along = dx * direction[0] + dy * direction[1];
        if (along <= 0)
            continue;
        const across = Math.abs(dx * direction[1] - dy * direction[0]);
        const score = along + 2 * across;
        if (score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    if (best) {
        event.preventDefault();
        best.focus();
    }
}

// Cursor shapes, as the pointer enters elements.
const cursors = {
    crosshair: 1,
    pointer: 2,
    text: 3,
    wait: 4,
    progress: 4,
    help: 5
};
let cursor = 0;
document.addEventListener('mouseover', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (!target)
        return;
    let shape = cursors[getComputedStyle(target).cursor] || 0;
    if (!shape && target.closest('a[href]'))
        shape = 2;
    if (!shape &&
        (target.isContentEditable || target instanceof HTMLTextAreaElement ||
         target instanceof HTMLInputElement))
        shape = 3;
    if (shape !== cursor) {
        cursor = shape;
        call({op: 'cursor', type: shape});
    }
}, true);

// What only the top document may do or tell.
Object.defineProperty(globalThis, 'velto', {
    value: Object.freeze({
        sendPlatformMessage(name, value) {
            call({
                op: 'platform',
                name: String(name),
                value: value === undefined || value === null ? '' : String(value)
            });
        },
    }),
});
if (isTop) {
    window.close = function() { call({op: 'close'}); };
    let width = 0, height = 0;
    const documentSize = new ResizeObserver(() => {
        const root = document.documentElement;
        if (!root || (root.scrollWidth === width && root.scrollHeight === height))
            return;
        width = root.scrollWidth;
        height = root.scrollHeight;
        call({op: 'resize', w: width, h: height});
    });
    document.addEventListener('DOMContentLoaded', () => {
        if (document.documentElement)
            documentSize.observe(document.documentElement);
        const icon = document.querySelector('link[rel~="icon" i]');
        call({op: 'favicon', url: icon && icon.href ? icon.href : '', title: document.title});
    });
}

// History steps asked by a script: the engine decides whether they are made.
const historyProto = History.prototype;
const go = historyProto.go;
function step(steps) {
    const reply = call({op: 'history', steps});
    if (reply && reply.go)
        go.call(history, steps);
}
historyProto.back = function() {
    step(-1);
};
historyProto.forward = function() {
    step(1);
};
historyProto.go = function(steps) {
    step(Math.trunc(Number(steps)) || 0);
};

// Network information and battery, as the engine last heard of them.
const connection = new EventTarget();
let netInfoTold = false;
Object.defineProperty(Navigator.prototype, 'connection', {
    configurable: true,
    enumerable: true,
    get() {
        if (!netInfoTold) {
            netInfoTold = true;
            call({op: 'netinfo'});
        }
        return connection;
    },
});
const battery = new EventTarget();
function apply(settings) {
    Object.assign(config, settings);
    connection.type = config.netType;
    connection.downlink = config.netDownlink;
    battery.charging = config.charging;
    battery.level = config.level;
    battery.chargingTime = config.chargingTime;
    battery.dischargingTime = config.dischargingTime;
}
apply({});
if (config.battery)
    navigator.getBattery = () => Promise.resolve(battery);

return {
    dispatch(json) { dispatch(JSON.parse(json)); },
    update(json) {
        apply(JSON.parse(json));
        connection.dispatchEvent(new Event('change'));
        battery.dispatchEvent(new Event('levelchange'));
    },
};
})();
