// The history and the bookmarks: the list the browser asks for with init(kind), newest first. OK opens an
// entry, RED or its remove button removes it. Titles and addresses come from any site: they are only
// ever shown as text.
'use strict';

const KEY = {
    LEFT: window.VK_LEFT || 37,
    UP: window.VK_UP || 38,
    RIGHT: window.VK_RIGHT || 39,
    DOWN: window.VK_DOWN || 40,
    RED: window.VK_RED || 403,
};
const EMPTY = {
    history: 'No pages visited yet.',
    bookmark: 'No bookmarks yet. Press GREEN on a page to keep it here.',
};

let kind = 'history';

function store() { return document.getElementById(kind); }

// Each entry with its index in the store's snapshot, newest first.
function readEntries() {
    const list = store();
    list.refresh();
    const entries = [];
    for (let index = 0; index < list.size; index++) {
        const text = list.item_json(index);
        if (typeof text !== 'string') {
            continue;
        }
        try {
            const entry = JSON.parse(text);
            entries.push({index, title: String(entry.title || ''), url: String(entry.url || '')});
        } catch (error) {
            // A record the store could not give as JSON is left out.
        }
    }
    return entries.reverse();
}

function row(entry) {
    const item = document.createElement('li');
    const open = document.createElement('button');
    open.className = 'entry';
    open.dataset.index = String(entry.index);
    const title = document.createElement('span');
    title.className = 'title';
    title.textContent = entry.title || entry.url;
    const url = document.createElement('span');
    url.className = 'url';
    url.textContent = entry.url;
    open.append(title, url);
    open.addEventListener('click', () => velto.sendPlatformMessage('webOpen', entry.url));
    const remove = document.createElement('button');
    remove.className = 'remove';
    remove.textContent = 'Remove';
    remove.addEventListener('click', () => removeEntry(entry.index, item));
    item.append(open, remove);
    return item;
}

function render(focusRow) {
    const entries = readEntries();
    const list = document.getElementById('entries');
    list.replaceChildren(...entries.map(row));
    const empty = document.getElementById('empty');
    empty.textContent = EMPTY[kind];
    empty.hidden = entries.length > 0;
    document.getElementById('remove-all').hidden = entries.length === 0;
    for (const tab of document.querySelectorAll('.tab')) {
        tab.classList.toggle('current', tab.dataset.kind === kind);
    }
    const rows = list.querySelectorAll('.entry');
    const target = rows[Math.min(focusRow || 0, rows.length - 1)];
    (target || document.getElementById('tab-' + kind)).focus();
}

// The list's "remove" shares its name with the element's own remove(), which would take the element out of
// the page: the element's is set aside for the call, so that the name reaches the list.
function removeAt(list, index) {
    const own = Object.getOwnPropertyDescriptor(Element.prototype, 'remove');
    delete Element.prototype.remove;
    try {
        return list.remove(index);
    } finally {
        Object.defineProperty(Element.prototype, 'remove', own);
    }
}

function removeEntry(index, item) {
    const position = Array.from(document.querySelectorAll('#entries li')).indexOf(item);
    removeAt(store(), index);
    render(Math.max(0, position));
}

function removeAll() {
    store().removeall();
    render(0);
}

// Called by the browser.
function init(which) {
    kind = which === 'bookmark' ? 'bookmark' : 'history';
    document.getElementById('panel').hidden = false;
    render(0);
}

function focusables() {
    return Array.from(document.querySelectorAll('.tab, .entry, #remove-all:not([hidden])'));
}

document.addEventListener('keydown', (event) => {
    const current = document.activeElement;
    if (event.keyCode === KEY.UP || event.keyCode === KEY.DOWN) {
        const list = focusables().filter(
            (element) => !element.classList.contains('tab') || element.classList.contains('current'));
        const from = list.indexOf(current.classList.contains('remove') ? current.previousSibling : current);
        const next = list[from + (event.keyCode === KEY.UP ? -1 : 1)];
        if (next) {
            next.focus();
            next.scrollIntoView({block: 'nearest'});
        }
        event.preventDefault();
    } else if (event.keyCode === KEY.LEFT || event.keyCode === KEY.RIGHT) {
        const right = event.keyCode === KEY.RIGHT;
        if (current.classList.contains('tab')) {
            init(right ? 'bookmark' : 'history');
            document.getElementById('tab-' + kind).focus();
        } else if (current.classList.contains('entry') && right) {
            current.nextSibling.focus();
        } else if (current.classList.contains('remove') && !right) {
            current.previousSibling.focus();
        }
        event.preventDefault();
    } else if (event.keyCode === KEY.RED && current.parentElement && current.parentElement.tagName === 'LI') {
        current.parentElement.querySelector('.remove').click();
        event.preventDefault();
    }
});

for (const tab of document.querySelectorAll('.tab')) {
    tab.addEventListener('click', () => init(tab.dataset.kind));
}
document.getElementById('remove-all').addEventListener('click', removeAll);
// A pointer closes the list with its button or beside the panel; the remote has BACK.
document.getElementById('close').addEventListener('click', () => velto.sendPlatformMessage('close', ''));
document.addEventListener('mousedown', (event) => {
    if (!document.getElementById('panel').contains(event.target)) {
        velto.sendPlatformMessage('close', '');
    }
});
