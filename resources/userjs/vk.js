// The VK_ key constants that television applications expect, with the codes the remote control's keys
// arrive with, on window and on KeyEvent. Loaded into every document before its first script.
(function() {
'use strict';
const codes = {
    VK_LEFT: 37,
    VK_UP: 38,
    VK_RIGHT: 39,
    VK_DOWN: 40,
    VK_ENTER: 13,
    VK_BACK: 461,
    VK_BACK_SPACE: 8,
    VK_TAB: 9,
    VK_SPACE: 32,
    VK_ESCAPE: 27,
    VK_EXIT: 27,
    VK_INSERT: 45,
    VK_HOME: 36,
    VK_END: 35,
    VK_PAGE_UP: 33,
    VK_PAGE_DOWN: 34,
    VK_CLEAR: 12,
    VK_PRINT: 154,
    VK_POWER: 409,
    VK_MENU: 462,
    VK_HELP: 156,
    VK_INFO: 457,
    VK_GUIDE: 458,
    VK_TELETEXT: 459,
    VK_SUBTITLE: 460,
    VK_MODE: 31,
    VK_RED: 403,
    VK_GREEN: 404,
    VK_YELLOW: 405,
    VK_BLUE: 406,
    VK_CHANNEL_UP: 427,
    VK_CHANNEL_DOWN: 428,
    VK_VOLUME_UP: 447,
    VK_VOLUME_DOWN: 448,
    VK_MUTE: 449,
    VK_PLAY: 415,
    VK_PAUSE: 19,
    VK_PLAY_PAUSE: 463,
    VK_STOP: 413,
    VK_RECORD: 416,
    VK_EJECT: 414,
    VK_REWIND: 412,
    VK_FAST_FWD: 417,
    VK_TRACK_PREV: 424,
    VK_TRACK_NEXT: 425,
    VK_PREV: 424,
    VK_NEXT: 425,
    VK_FIRST: 422,
    VK_LAST: 423,
};
for (let digit = 0; digit <= 9; digit++) {
    codes['VK_' + digit] = 48 + digit;
}
for (let n = 1; n <= 12; n++) {
    codes['VK_F' + n] = 111 + n;
}
for (let letter = 65; letter <= 90; letter++) {
    codes['VK_' + String.fromCharCode(letter)] = letter;
}
const keyEvent = window.KeyEvent || {};
for (const [name, code] of Object.entries(codes)) {
    if (!(name in window)) {
        window[name] = code;
    }
    if (!(name in keyEvent)) {
        keyEvent[name] = code;
    }
}
if (!window.KeyEvent) {
    window.KeyEvent = keyEvent;
}
})();
