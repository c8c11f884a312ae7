// The browser's toolbar. It drives the page view through the navigator object and shows what the status
// object tells of the page. Titles and addresses come from any site: they are only ever shown as text.
'use strict';

const START_PAGE = 'lan/start.html';
const KEY = {
    LEFT: window.VK_LEFT || 37,
    UP: window.VK_UP || 38,
    RIGHT: window.VK_RIGHT || 39,
    DOWN: window.VK_DOWN || 40,
};
const FAILURES = {
    1: 'the server could not be reached',
    2: 'the load was cancelled',
    3: 'its certificate is not trusted',
    4: 'it may not be shown',
};

const nav = document.getElementById('navigator');
const status = document.getElementById('status');
const field = document.getElementById('url');
const message = document.getElementById('message');
const progress = document.getElementById('progress');
const items = () => Array.from(document.querySelectorAll('.bar .tool, #url'))
                        .sort((a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left);

let address = '';
let title = '';
let failed = false;

function call(name, ...args) {
    try {
        nav[name](...args);
    } catch (error) {
        showMessage('The browser did not take this request', true);
    }
}

function showMessage(text, failure) {
    message.textContent = text;
    message.classList.toggle('failed', Boolean(failure));
}

function showProgress(percent) {
    progress.classList.toggle('idle', percent === null);
    progress.style.width = (percent === null ? 0 : Math.max(2, Math.min(100, percent))) + '%';
}

function normalise(text) {
    const trimmed = text.trim();
    if (trimmed === '' || /^[a-z][a-z0-9+.-]*:/i.test(trimmed)) {
        return trimmed;
    }
    return 'http://' + trimmed;
}

function open() {
    const url = normalise(field.value);
    if (url !== '') {
        call('Load', url);
    }
}

function move(step) {
    const list = items();
    const next = list.indexOf(document.activeElement) + step;
    if (next >= 0 && next < list.length) {
        list[next].focus();
    }
}

// Left and right step along the bar, up and down go straight to the address field. Inside the field the
// engine's spatial navigation leaves it at its edges.
document.addEventListener('keydown', (event) => {
    if (document.activeElement === field || event.defaultPrevented) {
        return;
    }
    if (event.keyCode === KEY.LEFT || event.keyCode === KEY.RIGHT) {
        move(event.keyCode === KEY.LEFT ? -1 : 1);
        event.preventDefault();
    } else if (event.keyCode === KEY.UP || event.keyCode === KEY.DOWN) {
        field.focus();
        event.preventDefault();
    }
});

document.getElementById('address').addEventListener('submit', (event) => {
    event.preventDefault();
    open();
});
document.getElementById('back').addEventListener('click', () => call('Backward'));
document.getElementById('forward').addEventListener('click', () => call('Forward'));
document.getElementById('reload').addEventListener('click', () => call('Reload'));
document.getElementById('home').addEventListener('click', () => call('Home', START_PAGE));
document.getElementById('history').addEventListener('click', () => call('ShowHistory'));
document.getElementById('bookmarks').addEventListener('click', () => call('ShowBookmark'));

nav.onURLChanged = (url) => {
    address = String(url);
    if (document.activeElement !== field) {
        field.value = address.startsWith('file:') ? '' : address;
    }
};
nav.onTitleReady = (text) => {
    title = String(text);
    if (!failed) {
        showMessage(title);
    }
};
nav.onHistoryStackChanged = (canBack, canForward) => {
    document.getElementById('back').classList.toggle('off', !canBack);
    document.getElementById('forward').classList.toggle('off', !canForward);
};

status.onLoadingStarted = () => {
    failed = false;
    title = '';
    showMessage('Loading\u2026');
    showProgress(0);
};
status.onLoadingProgress = (value) => {
    const number = Number(value);
    showProgress(number <= 1 ? number * 100 : number);
};
status.onLoadingFinished = () => {
    showProgress(null);
    if (!failed) {
        showMessage(title);
    }
};
status.onLoadingFailed = (code) => {
    failed = true;
    showProgress(null);
    const reason = FAILURES[code] || 'something went wrong';
    showMessage('This page could not be opened: ' + reason + ' (error ' + code + ') \u2014 ' + address, true);
};
status.onPromptChanged = (text) => {
    document.getElementById('prompt').textContent = String(text);
};

field.addEventListener('focus', () => field.select());

showProgress(null);
document.getElementById('go').focus();
call('Home', START_PAGE);
