// Installed in every document after the bridge script: <video> and <audio>. The engine leaves them unknown
// elements, so that WebKit itself never fetches media; this script gives them their prototype, size,
// properties and events, and plays them through the engine's players. Its value is the engine's handle on
// the document: { dispatch }.
//
// The script is three files, joined in this order when the extension is built, inside one function:
// media-playback.js (an element's state, its loading, its playback and what the engine's player tells),
// media-picture.js (the picture's place: the hole in the page and the window of the video plane) and
// media-elements.js (the elements made by the page, and their interface).
(function() {
'use strict';
const native = globalThis.__veltoNative;
delete globalThis.__veltoNative;
if (typeof native !== 'function')
    return {dispatch() {}};

function call(cmd, fields) {
    const reply = native(JSON.stringify(Object.assign({op: 'media', cmd}, fields)));
    return reply ? JSON.parse(reply) : null;
}

// The page may replace any of these; the script keeps the originals.
const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
const ElementProto = Element.prototype;
const localNameOf = getter(ElementProto, 'localName');
const namespaceOf = getter(ElementProto, 'namespaceURI');
const isConnectedOf = getter(Node.prototype, 'isConnected');
const baseURIOf = getter(Node.prototype, 'baseURI');
const documentURLOf = getter(Document.prototype, 'URL');
const clientLeftOf = getter(ElementProto, 'clientLeft');
const clientTopOf = getter(ElementProto, 'clientTop');
const clientWidthOf = getter(ElementProto, 'clientWidth');
const clientHeightOf = getter(ElementProto, 'clientHeight');
const childrenOf = getter(ElementProto, 'children');
const {getAttribute, hasAttribute, setAttribute, removeAttribute, getBoundingClientRect, querySelectorAll} =
    ElementProto;
const dispatchEventOn = EventTarget.prototype.dispatchEvent;
const UnknownProto = HTMLUnknownElement.prototype;
const HTML = 'http://www.w3.org/1999/xhtml';

const Network = {
    EMPTY: 0,
    IDLE: 1,
    LOADING: 2,
    NO_SOURCE: 3
};
const Ready = {
    NOTHING: 0,
    METADATA: 1,
    CURRENT: 2,
    FUTURE: 3,
    ENOUGH: 4
};
const Failure = {
    ABORTED: 1,
    NETWORK: 2,
    DECODE: 3,
    SRC_NOT_SUPPORTED: 4
};
const kTimeUpdateMs = 250;
// The key colour of the hole through which the video plane shows; the web extension clears it.
const kHoleAttribute = 'velto-hole';

// Events and promise settlements run as tasks of their own, in the order queued, as the media
// element's task source would run them.
const tasks = [];
const channel = new MessageChannel();
channel.port1.onmessage = () => {
    const batch = tasks.splice(0);
    for (const task of batch) {
        try {
            task();
        } catch (e) {
            setTimeout(() => {
                throw e;
            });
        }
    }
};
function queue(task) {
    if (tasks.push(task) === 1)
        channel.port2.postMessage(0);
}
function fire(target, name) { queue(() => dispatchEventOn.call(target, new Event(name))); }

const MediaErrorType = globalThis.MediaError || function MediaError() {
    throw new TypeError('Illegal constructor');
};
Object
    .entries(
        {MEDIA_ERR_ABORTED: 1, MEDIA_ERR_NETWORK: 2, MEDIA_ERR_DECODE: 3, MEDIA_ERR_SRC_NOT_SUPPORTED: 4})
    .forEach(([name, value]) => {
        for (const target of [MediaErrorType, MediaErrorType.prototype]) {
            if (!(name in target))
                Object.defineProperty(target, name, {value, enumerable: true});
        }
    });
function mediaError(code, message) {
    return Object.create(
        MediaErrorType.prototype,
        {code: {value: code, enumerable: true}, message: {value: message, enumerable: true}});
}

const TimeRangesType = function TimeRanges() {
    throw new TypeError('Illegal constructor');
};
const rangeLists = new WeakMap();
function listOf(ranges) {
    const list = rangeLists.get(ranges);
    if (!list)
        throw new TypeError('Illegal invocation');
    return list;
}
function at(ranges, index, side) {
    const list = listOf(ranges);
    if (!(index >= 0 && index < list.length))
        throw new DOMException('No range ' + index, 'IndexSizeError');
    return list[index >>> 0][side];
}
Object.defineProperties(TimeRangesType.prototype, {
    length: {get() { return listOf(this).length; }, enumerable: true, configurable: true},
    start: {value(index) { return at(this, index, 0); }, enumerable: true, configurable: true},
    end: {value(index) { return at(this, index, 1); }, enumerable: true, configurable: true},
});
function timeRanges(list) {
    const ranges = Object.create(TimeRangesType.prototype);
    rangeLists.set(ranges, list);
    return ranges;
}

// Types the installed player factory plays, asked once per document.
let types = null;
function canPlay(type) {
    const mime = String(type).split(';')[0].trim().toLowerCase();
    if (!mime)
        return '';
    if (!types) {
        const reply = call('types');
        types = new Set(
            reply && Array.isArray(reply.types) ? reply.types.map((t) => String(t).toLowerCase()) : []);
    }
    return types.has(mime) ? 'maybe' : '';
}

// What each element is, by the element; by the engine's id for its notifications.
const states = new WeakMap();
const byId = new Map();  // id -> WeakRef(element)
const collected = new FinalizationRegistry((id) => {
    byId.delete(id);
    call('forget', {id});
});
// A media element that plays is kept, referenced or not, as `new Audio(url).play()` expects: until it is
// paused, ends or loses its player.
const playing = new Set();
function setPaused(state, paused) {
    state.paused = paused;
    if (paused)
        playing.delete(state.element);
    else
        playing.add(state.element);
}
function stateOf(element) {
    const state = states.get(element);
    if (!state)
        throw new TypeError('Illegal invocation');
    return state;
}

function isMedia(node) {
    if (node === null || typeof node !== 'object' || !(node instanceof Element))
        return false;
    const name = localNameOf.call(node);
    return (name === 'video' || name === 'audio') && namespaceOf.call(node) === HTML;
}
function isUnknownMedia(node) {
    return node !== null && typeof node === 'object' && Object.getPrototypeOf(node) === UnknownProto &&
        isMedia(node);
}

function newState(element) {
    return {
        element,
        id: 0,
        network: Network.EMPTY,
        ready: Ready.NOTHING,
        paused: true,
        ended: false,
        seeking: false,
        time: 0,
        startTime: 0,
        duration: NaN,
        error: null,
        volume: 1,
        muted: hasAttribute.call(element, 'muted'),
        rate: 1,
        defaultRate: 1,
        currentSrc: '',
        width: 0,
        height: 0,
        hasVideo: false,
        pending: [],
        generation: 0,
        source: null,
        waitingForSource: false,
        loaded: false,
        player: 0,
        reloading: false,
        autoplaying: true,
        srcSeen: undefined,
        lastUpdate: -Infinity,
        box: '',
        suspended: null,
    };
}

function upgrade(element) {
    let state = states.get(element);
    if (state)
        return state;
    const video = localNameOf.call(element) === 'video';
    Object.setPrototypeOf(element, video ? VideoProto : AudioProto);
    state = newState(element);
    states.set(element, state);
    watcher.observe(
        element, {attributes: true, attributeFilter: ['src', 'width', 'height', 'preload'], childList: true});
    ensureStyle();
    if (video)
        for (const name of ['width', 'height'])
            sizeRule(name, getAttribute.call(element, name));
    // Markup that gives a source starts loading, as it does for a parsed element.
    if (hasAttribute.call(element, 'src') || isConnectedOf.call(element))
        selectResource(state);
    return state;
}

// --- Loading

function rejectPending(state, name, message) {
    const pending = state.pending.splice(0);
    if (pending.length)
        queue(() => pending.forEach((p) => p.reject(new DOMException(message, name))));
}
function resolvePending(state) {
    const pending = state.pending.splice(0);
    if (pending.length)
        queue(() => pending.forEach((p) => p.resolve()));
}

function loadAlgorithm(state) {
    state.generation++;
    state.waitingForSource = false;
    if (state.network === Network.LOADING || state.network === Network.IDLE)
        fire(state.element, 'abort');
    if (state.network !== Network.EMPTY) {
        fire(state.element, 'emptied');
        releasePlayer(state);
        state.network = Network.EMPTY;
        state.ready = Ready.NOTHING;
        setPaused(state, true);
        state.seeking = false;
        if (state.time !== 0) {
            state.time = 0;
            fire(state.element, 'timeupdate');
        }
        if (!Number.isNaN(state.duration)) {
            state.duration = NaN;
            fire(state.element, 'durationchange');
        }
    }
    rejectPending(state, 'AbortError', 'The load was replaced by another');
    state.suspended = null;
    state.rate = state.defaultRate;
    state.error = null;
    state.ended = false;
    state.startTime = 0;
    state.autoplaying = true;
    selectResource(state);
}

function selectResource(state) {
    const element = state.element;
    const generation = ++state.generation;
    state.network = Network.NO_SOURCE;
    state.srcSeen = getAttribute.call(element, 'src');
    queue(() => {
        if (generation !== state.generation)
            return;
        if (hasAttribute.call(element, 'src')) {
            state.network = Network.LOADING;
            fire(element, 'loadstart');
            const url = resolve(getAttribute.call(element, 'src'), element);
            if (url)
                fetch(state, url, null);
            else
                sourceFailed(state, null);
        } else if (firstSource(element)) {
            state.network = Network.LOADING;
            fire(element, 'loadstart');
            state.source = null;
            nextSource(state);
        } else {
            state.network = Network.EMPTY;
        }
    });
}

function resolve(url, element) {
    if (!url)
        return '';
    try {
        return new URL(url, baseURIOf.call(element)).href;
    } catch (e) {
        return '';
    }
}
function firstSource(element) {
    return Array.prototype.find.call(
        childrenOf.call(element), (child) => localNameOf.call(child) === 'source');
}
function sourceAfter(element, previous) {
    const children = Array.from(childrenOf.call(element));
    const start = previous ? children.indexOf(previous) + 1 : 0;
    return children.slice(start).filter((child) => localNameOf.call(child) === 'source');
}

function nextSource(state) {
    for (const source of sourceAfter(state.element, state.source)) {
        state.source = source;
        const type = getAttribute.call(source, 'type');
        const url = resolve(getAttribute.call(source, 'src'), source);
        if (url && (type === null || canPlay(type))) {
            fetch(state, url, source);
            return;
        }
        fire(source, 'error');
    }
    // Every candidate failed: a source inserted later is tried next.
    state.network = Network.NO_SOURCE;
    state.waitingForSource = true;
}

function ensureId(state) {
    if (!state.id) {
        const reply = call('create', {});
        if (!reply || !reply.id)
            return 0;
        state.id = reply.id;
        byId.set(state.id, new WeakRef(state.element));
        collected.register(state.element, state.id);
    }
    return state.id;
}

// The preload attribute's keyword: a missing, empty or unknown value means "auto".
function preloadOf(element) {
    const value = getAttribute.call(element, 'preload');
    const keyword = value === null ? '' : value.toLowerCase();
    return keyword === 'none' || keyword === 'metadata' ? keyword : 'auto';
}
// preload="none" asks that nothing be fetched before the page plays the element; autoplay overrides it.
function mayFetch(state) {
    return !state.paused || hasAttribute.call(state.element, 'autoplay') ||
        preloadOf(state.element) !== 'none';
}
function resumeFetch(state) {
    const suspended = state.suspended;
    if (!suspended || !mayFetch(state))
        return;
    state.suspended = null;
    state.network = Network.LOADING;
    fetch(state, suspended.url, suspended.source);
}

function fetch(state, url, source) {
    state.currentSrc = url;
    state.source = source;
    if (!mayFetch(state)) {
        state.suspended = {url, source};
        state.network = Network.IDLE;
        fire(state.element, 'suspend');
        return;
    }
    const id = ensureId(state);
    const reply = id ?
        call(
            'load',
            {id, url, document: documentURLOf.call(document), volume: state.volume, muted: state.muted}) :
        null;
    if (!reply || !reply.ok) {
        sourceFailed(state, source);
        return;
    }
    state.loaded = true;
    state.player = reply.player;
    if (!state.paused)
        call('play', {id});
}

// A source that could not be fetched or played before its metadata came.
function sourceFailed(state, source) {
    releasePlayer(state);
    if (source) {
        fire(source, 'error');
        nextSource(state);
        return;
    }
    state.error = mediaError(Failure.SRC_NOT_SUPPORTED, 'The source cannot be played');
    state.network = Network.NO_SOURCE;
    fire(state.element, 'error');
    rejectPending(state, 'NotSupportedError', 'The source cannot be played');
}

function playbackFailed(state, code) {
    releasePlayer(state);
    state.error =
        mediaError(code, code === Failure.NETWORK ? 'The source was lost' : 'The media cannot be decoded');
    state.network = Network.IDLE;
    fire(state.element, 'error');
}

function releasePlayer(state) {
    playing.delete(state.element);
    if (state.loaded) {
        state.loaded = false;
        call('release', {id: state.id});
    }
    hole(state, false);
}

// The engine's player lost or freed: playing again opens the source anew, where the element was.
function reload(state) {
    if (state.loaded || !state.currentSrc || state.ready === Ready.NOTHING)
        return;
    state.reloading = true;
    const reply = call('load', {
        id: state.id,
        url: state.currentSrc,
        document: documentURLOf.call(document),
        volume: state.volume,
        muted: state.muted
    });
    state.loaded = !!(reply && reply.ok);
    state.player = reply && reply.player;
    if (!state.loaded)
        playbackFailed(state, Failure.NETWORK);
}

// --- Playback

function notifyPlaying(state) {
    fire(state.element, 'playing');
    resolvePending(state);
}

function reachEnough(state) {
    const previous = state.ready;
    if (previous >= Ready.ENOUGH)
        return;
    state.ready = Ready.ENOUGH;
    if (previous < Ready.CURRENT)
        fire(state.element, 'loadeddata');
    fire(state.element, 'canplay');
    if (!state.paused) {
        notifyPlaying(state);
    } else if (state.autoplaying && hasAttribute.call(state.element, 'autoplay')) {
        state.autoplaying = false;
        setPaused(state, false);
        fire(state.element, 'play');
        notifyPlaying(state);
        if (state.loaded)
            call('play', {id: state.id});
        if (state.hasVideo)
            hole(state, true);
    }
    fire(state.element, 'canplaythrough');
}

function play(state) {
    if (state.network === Network.EMPTY)
        selectResource(state);
    if (state.ended && !hasAttribute.call(state.element, 'loop'))
        seek(state, 0);
    state.autoplaying = false;
    if (!state.paused) {
        if (state.ready >= Ready.FUTURE)
            resolvePending(state);
        return;
    }
    setPaused(state, false);
    fire(state.element, 'play');
    if (state.ready <= Ready.CURRENT)
        fire(state.element, 'waiting');
    else
        notifyPlaying(state);
    resumeFetch(state);
    if (!state.loaded)
        reload(state);
    if (state.loaded)
        call('play', {id: state.id});
    if (state.hasVideo && state.loaded)
        hole(state, true);
}

function pause(state) {
    if (state.network === Network.EMPTY)
        selectResource(state);
    state.autoplaying = false;
    if (state.paused)
        return;
    setPaused(state, true);
    fire(state.element, 'timeupdate');
    fire(state.element, 'pause');
    rejectPending(state, 'AbortError', 'Paused before it played');
    if (state.loaded)
        call('pause', {id: state.id});
}

function seek(state, seconds) {
    let to = Math.max(0, seconds);
    if (Number.isFinite(state.duration))
        to = Math.min(to, state.duration);
    state.ended = false;
    state.seeking = true;
    state.time = to;
    fire(state.element, 'seeking');
    if (state.loaded) {
        call('seek', {id: state.id, t: to});
    } else {
        seeked(state);
    }
}
function seeked(state) {
    state.seeking = false;
    fire(state.element, 'timeupdate');
    fire(state.element, 'seeked');
}

function ended(state) {
    if (hasAttribute.call(state.element, 'loop')) {
        seek(state, 0);
        return;
    }
    if (state.ended)
        return;
    state.ended = true;
    if (Number.isFinite(state.duration))
        state.time = state.duration;
    fire(state.element, 'timeupdate');
    if (!state.paused) {
        setPaused(state, true);
        fire(state.element, 'pause');
    }
    fire(state.element, 'ended');
}

function setVolume(state, volume, muted) {
    if (volume === state.volume && muted === state.muted)
        return;
    state.volume = volume;
    state.muted = muted;
    fire(state.element, 'volumechange');
    if (state.loaded)
        call('volume', {id: state.id, volume, muted});
}

// --- What the engine's player tells

const notices = {
    meta(state, message) {
        if (state.reloading) {
            state.reloading = false;
            if (state.time > 0)
                call('seek', {id: state.id, t: state.time});
            if (state.hasVideo && !state.paused)
                hole(state, true);
            return;
        }
        if (state.ready >= Ready.METADATA)
            return;
        state.width = message.w | 0;
        state.height = message.h | 0;
        state.hasVideo = !!message.v;
        state.duration = message.d > 0 ? message.d : Infinity;
        state.ready = Ready.METADATA;
        fire(state.element, 'durationchange');
        if (state.hasVideo && state.width)
            fire(state.element, 'resize');
        fire(state.element, 'loadedmetadata');
        // The plane shows only the picture of the element that plays.
        if (state.hasVideo && !state.paused)
            hole(state, true);
        if (state.startTime > 0)
            seek(state, state.startTime);
    },
    buffered(state) {
        if (state.ready >= Ready.METADATA)
            reachEnough(state);
    },
    buffering(state) {
        if (state.ready > Ready.CURRENT && !state.paused && !state.seeking) {
            state.ready = Ready.CURRENT;
            fire(state.element, 'waiting');
        }
    },
    position(state, message) {
        if (state.seeking || !Number.isFinite(message.t))
            return;
        state.time = message.t;
        if (state.ready >= Ready.METADATA)
            reachEnough(state);
        const now = performance.now();
        if (now - state.lastUpdate >= kTimeUpdateMs) {
            state.lastUpdate = now;
            fire(state.element, 'timeupdate');
        }
    },
    seeked(state) {
        if (state.seeking)
            seeked(state);
    },
    eos(state) {
        // The player says so for each of its streams: one that comes while a seek runs speaks of the
        // position before it.
        if (state.seeking)
            return;
        if (state.ready >= Ready.METADATA)
            reachEnough(state);
        ended(state);
    },
    neterror(state) {
        if (state.ready < Ready.METADATA)
            sourceFailed(state, state.source);
        else
            playbackFailed(state, Failure.NETWORK);
    },
    decerror(state) {
        if (state.ready < Ready.METADATA)
            sourceFailed(state, state.source);
        else
            playbackFailed(state, Failure.DECODE);
    },
    revoked(state) {
        // Another element took the decoder: this one stopped where it was.
        hole(state, false);
        if (!state.paused) {
            setPaused(state, true);
            fire(state.element, 'pause');
        }
    },
};

function dispatch(message) {
    const ref = byId.get(message.id);
    const element = ref && ref.deref();
    const state = element && states.get(element);
    const notice = state && Object.prototype.hasOwnProperty.call(notices, message.ev) && notices[message.ev];
    // What a player said before it was replaced or freed is no longer true.
    if (notice && state.loaded && message.p === state.player)
        notice(state, message);
}
