// The media script's second file (see media-playback.js): the picture's place, the hole in the page and
// the window of the video plane.

let style = null;
const sizeRules = new Set();
function ensureStyle() {
    if (style && isConnectedOf.call(style))
        return;
    const parent = document.head || document.documentElement;
    if (!parent)
        return;
    if (!style) {
        style = document.createElement('style');
        // Defaults of no weight, as presentational hints are; the hole wins over the page. Every video
        // has its layer from the start, not from the hole's mark: the engine keeps some KiB for as long as
        // the page lives of each element whose own layer a rule on a mark of ours gave it.
        style.textContent = `
                :where(video) { display: inline-block; width: 300px; height: 150px; position: relative;
                                font-size: 0; line-height: 0; }
                :where(video, audio) > * { display: none !important; }
                :where(audio) { display: none; }
                :where(audio[controls]) { display: inline-block; width: 300px; height: 54px; }
                video { will-change: transform !important; }
                video[${kHoleAttribute}]::after { content: "" !important; position: absolute !important;
                    left: 0 !important; top: 0 !important; right: 0 !important; bottom: 0 !important;
                    background: rgb(1, 2, 3) !important; will-change: transform !important;
                    pointer-events: none !important; }`;
    }
    parent.insertBefore(style, parent.firstChild);
    for (const rule of sizeRules)
        style.sheet.insertRule(rule, style.sheet.cssRules.length);
}
function sizeRule(name, value) {
    const match = value === null ? null : /^\s*(\d+(?:\.\d+)?)(%?)/.exec(value);
    if (!match)
        return;
    const rule = `:where(video[${name}="${CSS.escape(value)}"]) { ${name}: ${match[1]}${match[2] || 'px'}; }`;
    if (sizeRules.has(rule))
        return;
    sizeRules.add(rule);
    if (style && style.sheet)
        style.sheet.insertRule(rule, style.sheet.cssRules.length);
}

const shown = new Set();
// A picture follows its element: checked at the next frame after anything that can move the element (a
// change of the document, a scroll, a resize, an animation that runs), frame by frame while animations run,
// and four times a second in any case. Nothing asks for frames while nothing moves, so a still page isn't
// drawn again for the video's sake.
const kTrackMs = 250;
const requestFrame = requestAnimationFrame;
const getAnimations = Document.prototype.getAnimations;
let frameAsked = false;
let poll = 0;
const moves = new MutationObserver(() => checkSoon());
const kMoveEvents = ['scroll', 'resize', 'transitionrun', 'animationstart'];
function hole(state, on) {
    if (on === shown.has(state))
        return;
    if (on) {
        shown.add(state);
        setAttribute.call(state.element, kHoleAttribute, '');
        ensureStyle();
        track(true);
    } else {
        shown.delete(state);
        removeAttribute.call(state.element, kHoleAttribute);
        state.box = '';
        if (shown.size === 0)
            track(false);
    }
}
function track(on) {
    if (on && !poll) {
        poll = setInterval(reportAll, kTrackMs);
        moves.observe(document, {attributes: true, childList: true, subtree: true, characterData: true});
        for (const name of kMoveEvents)
            addEventListener(name, checkSoon, {capture: true, passive: true});
        checkSoon();
    } else if (!on && poll) {
        clearInterval(poll);
        poll = 0;
        moves.disconnect();
        for (const name of kMoveEvents)
            removeEventListener(name, checkSoon, {capture: true});
    }
}
function checkSoon() {
    if (frameAsked || shown.size === 0)
        return;
    frameAsked = true;
    requestFrame.call(window, () => {
        frameAsked = false;
        reportAll();
        if (getAnimations && getAnimations.call(document).length > 0)
            checkSoon();
    });
}
function reportAll() {
    for (const state of shown)
        report(state);
}
function report(state) {
    const element = state.element;
    if (!isConnectedOf.call(element))
        return;
    const rect = getBoundingClientRect.call(element);
    let x = rect.left + clientLeftOf.call(element), y = rect.top + clientTopOf.call(element);
    let view = window;
    // Frames of the same origin add their place; the viewport of the top one clips.
    try {
        while (view !== view.top && view.frameElement) {
            const frame = view.frameElement, box = getBoundingClientRect.call(frame);
            x += box.left + clientLeftOf.call(frame);
            y += box.top + clientTopOf.call(frame);
            view = view.parent;
        }
    } catch (e) { /* a frame of another origin: its own place is all that is known */
    }
    const left = Math.max(0, Math.round(x)), top = Math.max(0, Math.round(y));
    const right = Math.min(view.innerWidth, Math.round(x + clientWidthOf.call(element)));
    const bottom = Math.min(view.innerHeight, Math.round(y + clientHeightOf.call(element)));
    if (right <= left || bottom <= top)
        return;
    const key = left + ',' + top + ',' + right + ',' + bottom;
    if (key === state.box)
        return;
    state.box = key;
    call('window', {id: state.id, x: left, y: top, w: right - left, h: bottom - top});
}
