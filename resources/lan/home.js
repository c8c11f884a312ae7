// The home screen: tiles that start local applications, a field that opens any address, and the focus
// brought back to the tile that was opened last.
'use strict';

const focusable = () => Array.from(document.querySelectorAll('.tile:not([hidden]), #url, .address button'));

function send(name, value) {
    if (window.velto && velto.sendPlatformMessage) {
        velto.sendPlatformMessage(name, value);
    }
}

// The item that opened the last application goes by its name: tiles that show only later, as the video
// tile does, would shift an index.
const focusItem = () => new URLSearchParams(location.search).get('focus_item');

function restoreFocus() {
    const items = focusable();
    const target = items.find((item) => item.dataset.item === focusItem()) || items[0];
    target.focus();
}

function open(item) {
    send('focus_item', item.dataset.item);
    if (item.dataset.browser) {
        send('surfdeck', item.dataset.browser);
    } else {
        send('loadapplocal', item.dataset.local);
    }
}

function openAddress() {
    let url = document.getElementById('url').value.trim();
    if (url === '') {
        return;
    }
    if (!/^[a-z][a-z0-9+.-]*:/i.test(url)) {
        url = 'http://' + url;
    }
    send('focus_item', document.getElementById('url').dataset.item);
    send('loadappwebui', url);
}

// Arrows move between the items in reading order; up and down jump between the rows.
function move(step) {
    const items = focusable();
    const current = items.indexOf(document.activeElement);
    const next = Math.min(items.length - 1, Math.max(0, current + step));
    items[next].focus();
}

document.addEventListener('keydown', (event) => {
    const inField = document.activeElement && document.activeElement.id === 'url';
    switch (event.keyCode) {
        case VK_LEFT:
            if (!inField) {
                move(-1);
                event.preventDefault();
            }
            break;
        case VK_RIGHT:
            if (!inField) {
                move(1);
                event.preventDefault();
            }
            break;
        case VK_UP:
            if (!document.activeElement.classList.contains('tile')) {
                document.querySelector('.tile').focus();
                event.preventDefault();
            }
            break;
        case VK_DOWN:
            if (document.activeElement.classList.contains('tile')) {
                document.getElementById('url').focus();
                event.preventDefault();
            }
            break;
        case VK_BACK:
            event.preventDefault();
            break;
    }
});

for (const tile of document.querySelectorAll('.tile')) {
    tile.addEventListener('click', () => open(tile));
}
document.getElementById('address').addEventListener('submit', (event) => {
    event.preventDefault();
    openAddress();
});

// The clock changes once a minute, and the page wakes only then.
function tick() {
    const now = new Date();
    document.getElementById('clock').textContent =
        now.getHours().toString().padStart(2, '0') + ':' + now.getMinutes().toString().padStart(2, '0');
    setTimeout(tick, 60000 - (now.getSeconds() * 1000 + now.getMilliseconds()));
}

// The system's version, from its own object; nothing when the object isn't there.
function showVersion() {
    const system = document.getElementById('system');
    const version = system && typeof system.VeltoVersion === 'string' ? system.VeltoVersion : '';
    document.getElementById('version').textContent = version;
}

// The video tile shows once its clip, made when the system is built, is there to play.
function offerVideo() {
    const tile = document.getElementById('video-tile');
    const probe = document.createElement('video');
    probe.addEventListener('loadedmetadata', () => {
        probe.removeAttribute('src');
        probe.load();
        tile.hidden = false;
        if (tile.dataset.item === focusItem())
            restoreFocus();
    });
    probe.src = '../apps/clips/demo.mp4';
}

tick();
showVersion();
restoreFocus();
offerVideo();
