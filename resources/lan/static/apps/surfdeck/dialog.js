// The browser's questions: leaving, keeping a bookmark, and a dialog that a page of the browser asks for.
// The browser calls the init functions below; the answer goes back as a platform message. Titles,
// addresses and messages are only ever shown as text.
'use strict';

const KEY = {
    LEFT: window.VK_LEFT || 37,
    RIGHT: window.VK_RIGHT || 39
};
// A generic dialog's type chooses its answers: 0 a notice, 1 a confirmation, 2 a yes-or-no question.
const GENERIC = {
    0: [['OK', 'ok']],
    1: [['OK', 'ok'], ['Cancel', 'cancel']],
    2: [['Yes', 'yes'], ['No', 'no']],
};

function show(heading, detail, address, answers, focus) {
    document.getElementById('heading').textContent = heading;
    document.getElementById('detail').textContent = detail;
    const url = document.getElementById('address');
    url.textContent = address;
    url.hidden = address === '';
    const row = document.getElementById('answers');
    row.replaceChildren(...answers.map(([label, name, value]) => {
        const button = document.createElement('button');
        button.className = 'action';
        button.textContent = label;
        button.addEventListener('click', () => {
            document.getElementById('backdrop').hidden = true;
            velto.sendPlatformMessage(name, value === undefined ? '' : value);
        });
        return button;
    }));
    document.getElementById('backdrop').hidden = false;
    row.children[Math.min(focus, row.children.length - 1)].focus();
}

function init_quit_dialog() {
    show('Leave the browser?', '', '', [['Leave', 'dialog:yes'], ['Stay', 'dialog:no']], 1);
}

function init_bookmark_dialog(title, icon, url) {
    show(
        'Keep this page as a bookmark?', String(title), String(url),
        [['Keep', 'dialog:yes'], ['Cancel', 'dialog:cancel']], 0);
}

function init_dialog(type, title, message) {
    const answers = GENERIC[Number(type)] || GENERIC[0];
    show(
        String(title), String(message), '', answers.map(([label, value]) => [label, 'dialogresponse', value]),
        0);
}

document.addEventListener('keydown', (event) => {
    if (event.keyCode !== KEY.LEFT && event.keyCode !== KEY.RIGHT) {
        return;
    }
    const buttons = Array.from(document.querySelectorAll('#answers button'));
    const next = buttons[buttons.indexOf(document.activeElement) + (event.keyCode === KEY.RIGHT ? 1 : -1)];
    if (next) {
        next.focus();
    }
    event.preventDefault();
});
