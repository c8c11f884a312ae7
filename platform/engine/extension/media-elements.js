// The media script's last file (see media-playback.js): elements made by markup, innerHTML, createElement
// and new Audio, and the elements' interface.

const watcher = new MutationObserver((records) => {
    for (const record of records) {
        const state = states.get(record.target);
        if (!state)
            continue;
        if (record.type === 'attributes') {
            attributeChanged(state, record.attributeName);
        } else {
            for (const node of record.addedNodes) {
                if (!(node instanceof Element) || localNameOf.call(node) !== 'source')
                    continue;
                if (state.network === Network.EMPTY) {
                    selectResource(state);
                } else if (state.waitingForSource) {
                    state.waitingForSource = false;
                    state.network = Network.LOADING;
                    state.source = node.previousElementSibling;
                    nextSource(state);
                }
            }
        }
    }
});
function attributeChanged(state, name) {
    const value = getAttribute.call(state.element, name);
    if (name === 'src') {
        if (value !== null && value !== state.srcSeen)
            loadAlgorithm(state);
    } else if (name === 'preload') {
        resumeFetch(state);
    } else if ((name === 'width' || name === 'height') && localNameOf.call(state.element) === 'video') {
        sizeRule(name, value);
    }
}

function mediaIn(node) {
    if (!(node instanceof Element))
        return [];
    const found = isMedia(node) ? [node] : [];
    return found.concat(Array.from(querySelectorAll.call(node, 'video, audio')).filter(isMedia));
}
new MutationObserver((records) => {
    for (const record of records) {
        for (const node of record.addedNodes) {
            for (const element of mediaIn(node)) {
                const known = states.get(element);
                if (!known)
                    upgrade(element);
                else if (known.network === Network.EMPTY)
                    selectResource(known);
            }
        }
        for (const node of record.removedNodes) {
            for (const element of mediaIn(node)) {
                const state = states.get(element);
                if (state)
                    queue(() => removed(state));
            }
        }
    }
}).observe(document, {childList: true, subtree: true});
document.addEventListener('DOMContentLoaded', () => mediaIn(document.documentElement).forEach(upgrade));

// An element taken out of the document pauses and gives its decoder back.
function removed(state) {
    if (isConnectedOf.call(state.element))
        return;
    if (!state.paused) {
        setPaused(state, true);
        fire(state.element, 'timeupdate');
        fire(state.element, 'pause');
        rejectPending(state, 'AbortError', 'Removed from the document');
    }
    releasePlayer(state);
}
// So does every element of a document that goes away.
addEventListener('pagehide', () => {
    for (const ref of byId.values()) {
        const element = ref.deref();
        const state = element && states.get(element);
        if (state)
            releasePlayer(state);
    }
});

// Elements not yet upgraded reach their media prototype on first use.
const unknownBase = Object.getPrototypeOf(UnknownProto);
Object.setPrototypeOf(UnknownProto, new Proxy(unknownBase, {
                          get(target, name, receiver) {
                              if (isUnknownMedia(receiver)) {
                                  upgrade(receiver);
                                  return Reflect.get(receiver, name);
                              }
                              return Reflect.get(target, name, receiver);
                          },
                          set(target, name, value, receiver) {
                              if (isUnknownMedia(receiver)) {
                                  upgrade(receiver);
                                  return Reflect.set(receiver, name, value);
                              }
                              return Reflect.set(target, name, value, receiver);
                          },
                      }));
for (const name of ['createElement', 'createElementNS']) {
    const original = Document.prototype[name];
    Object.defineProperty(Document.prototype, name, {
        configurable: true,
        enumerable: true,
        writable: true,
        value: function(...args) {
            const element = original.apply(this, args);
            if (isUnknownMedia(element))
                upgrade(element);
            return element;
        },
    });
}

// --- The elements' interface

const reflectBoolean = (name) => ({
    get() {
        stateOf(this);
        return hasAttribute.call(this, name);
    },
    set(on) {
        if (on)
            this.setAttribute(name, '');
        else
            this.removeAttribute(name);
    },
});
const reflectString = (name, fallback) => ({
    get() {
        stateOf(this);
        const value = getAttribute.call(this, name);
        return value === null ? fallback : value;
    },
    set(value) { this.setAttribute(name, String(value)); },
});
const reflectUrl = (name) => ({
    get() {
        stateOf(this);
        const value = getAttribute.call(this, name);
        return value === null ? '' : resolve(value, this) || value;
    },
    set(value) { this.setAttribute(name, String(value)); },
});
const reflectSize = (name) => ({
    get() {
        stateOf(this);
        const value = parseInt(getAttribute.call(this, name), 10);
        return value >= 0 ? value : 0;
    },
    set(value) { this.setAttribute(name, String(value >>> 0)); },
});
const read = (field) => ({get() { return stateOf(this)[field]; }});

const constants = Object.assign(
    {}, ...Object.entries(Network).map(([name, value]) => ({['NETWORK_' + name]: value})),
    {HAVE_NOTHING: 0, HAVE_METADATA: 1, HAVE_CURRENT_DATA: 2, HAVE_FUTURE_DATA: 3, HAVE_ENOUGH_DATA: 4});

function HTMLMediaElement() { throw new TypeError('Illegal constructor'); }
Object.setPrototypeOf(HTMLMediaElement, HTMLElement);
Object.defineProperty(HTMLMediaElement, Symbol.hasInstance, {
    value(value) {
        if (isUnknownMedia(value))
            upgrade(value);
        return Function.prototype[Symbol.hasInstance].call(this, value);
    },
});
const MediaProto = Object.create(HTMLElement.prototype);
HTMLMediaElement.prototype = MediaProto;
const members = {
    constructor: {value: HTMLMediaElement, writable: true},
    src: reflectUrl('src'),
    currentSrc: read('currentSrc'),
    crossOrigin: reflectString('crossorigin', null),
    preload: {
        get() {
            stateOf(this);
            return preloadOf(this);
        },
        set(value) { this.setAttribute('preload', String(value)); },
    },
    autoplay: reflectBoolean('autoplay'),
    loop: reflectBoolean('loop'),
    controls: reflectBoolean('controls'),
    defaultMuted: reflectBoolean('muted'),
    networkState: read('network'),
    readyState: read('ready'),
    seeking: read('seeking'),
    paused: read('paused'),
    ended: read('ended'),
    error: read('error'),
    duration: read('duration'),
    currentTime: {
        get() { return stateOf(this).time; },
        set(value) {
            const state = stateOf(this), seconds = Number(value);
            if (!Number.isFinite(seconds))
                throw new TypeError('The time is not a finite number');
            if (state.ready === Ready.NOTHING)
                state.startTime = seconds;
            else
                seek(state, seconds);
        },
    },
    volume: {
        get() { return stateOf(this).volume; },
        set(value) {
            const state = stateOf(this), volume = Number(value);
            if (!(volume >= 0 && volume <= 1))
                throw new DOMException('The volume lies outside 0 to 1', 'IndexSizeError');
            setVolume(state, volume, state.muted);
        },
    },
    muted: {
        get() { return stateOf(this).muted; },
        set(value) {
            const state = stateOf(this);
            setVolume(state, state.volume, !!value);
        },
    },
    playbackRate: {
        get() { return stateOf(this).rate; },
        set(value) {
            const state = stateOf(this);
            if (Number(value) !== state.rate) {
                state.rate = Number(value);
                fire(this, 'ratechange');
            }
        },
    },
    defaultPlaybackRate: {
        get() { return stateOf(this).defaultRate; },
        set(value) { stateOf(this).defaultRate = Number(value); },
    },
    buffered: {
        get() {
            const s = stateOf(this);
            return timeRanges(
                s.ready >= Ready.METADATA && Number.isFinite(s.duration) ? [[0, s.duration]] : []);
        }
    },
    seekable: {
        get() {
            const s = stateOf(this);
            return timeRanges(
                s.ready >= Ready.METADATA && Number.isFinite(s.duration) ? [[0, s.duration]] : []);
        }
    },
    played: {
        get() {
            const s = stateOf(this);
            return timeRanges(s.time > 0 ? [[0, s.time]] : []);
        }
    },
    load: {value() { loadAlgorithm(stateOf(this)); }},
    play: {
        value() {
            let state;
            try {
                state = stateOf(this);
            } catch (e) {
                return Promise.reject(e);
            }
            if (state.error && state.error.code === Failure.SRC_NOT_SUPPORTED) {
                return Promise.reject(new DOMException('The source cannot be played', 'NotSupportedError'));
            }
            const promise = new Promise((resolve, reject) => state.pending.push({resolve, reject}));
            play(state);
            return promise;
        },
    },
    pause: {value() { pause(stateOf(this)); }},
    fastSeek: {value(seconds) { this.currentTime = seconds; }},
    canPlayType: {
        value(type) {
            stateOf(this);
            return canPlay(type);
        }
    },
    // Attribute changes take effect at once, also on an element outside the document.
    setAttribute: {
        value(name, value) {
            setAttribute.call(this, name, value);
            const state = states.get(this);
            if (state)
                attributeChanged(state, String(name).toLowerCase());
        },
    },
};
for (const [name, descriptor] of Object.entries(members)) {
    Object.defineProperty(
        MediaProto, name,
        Object.assign({configurable: true, enumerable: name !== 'constructor'}, descriptor));
}
for (const [name, value] of Object.entries(constants)) {
    Object.defineProperty(HTMLMediaElement, name, {value, enumerable: true});
    Object.defineProperty(MediaProto, name, {value, enumerable: true});
}

function subclass(name, extra) {
    const type = {[name]: function() { throw new TypeError('Illegal constructor'); }}[name];
    Object.setPrototypeOf(type, HTMLMediaElement);
    const proto = Object.create(MediaProto);
    type.prototype = proto;
    Object.defineProperty(proto, 'constructor', {value: type, writable: true, configurable: true});
    Object.defineProperty(proto, Symbol.toStringTag, {value: name, configurable: true});
    for (const [member, descriptor] of Object.entries(extra)) {
        Object.defineProperty(
            proto, member, Object.assign({configurable: true, enumerable: true}, descriptor));
    }
    return type;
}
const HTMLVideoElement = subclass('HTMLVideoElement', {
    width: reflectSize('width'),
    height: reflectSize('height'),
    videoWidth: read('width'),
    videoHeight: read('height'),
    poster: reflectUrl('poster'),
    playsInline: reflectBoolean('playsinline'),
});
const HTMLAudioElement = subclass('HTMLAudioElement', {});
const VideoProto = HTMLVideoElement.prototype, AudioProto = HTMLAudioElement.prototype;

function Audio(src) {
    if (!new.target)
        throw new TypeError('Constructor Audio requires \'new\'');
    const element = document.createElement('audio');
    element.setAttribute('preload', 'auto');
    if (src !== undefined)
        element.setAttribute('src', String(src));
    return element;
}
Audio.prototype = AudioProto;

for (const [name, value] of Object.entries({
         HTMLMediaElement,
         HTMLVideoElement,
         HTMLAudioElement,
         Audio,
         MediaError: MediaErrorType,
         TimeRanges: TimeRangesType
     })) {
    Object.defineProperty(globalThis, name, {value, writable: true, configurable: true});
}

return {
    dispatch(json) { dispatch(JSON.parse(json)); },
};
})();
