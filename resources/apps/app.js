// What every local application does with BACK: it ends, and the home screen comes back.
'use strict';

document.addEventListener('keydown', (event) => {
    if (event.keyCode === VK_BACK && window.velto) {
        event.preventDefault();
        velto.sendPlatformMessage('close', '');
    }
});
