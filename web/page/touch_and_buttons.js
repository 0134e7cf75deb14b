// The page's touches and buttons: a tap on the picture is ENTER, a swipe sideways slower or
// faster, a swipe down back a page, the buttons below it give the presenter's keys, and Help
// shows the hint. Adds to `Page` (page.js).
'use strict';

const swipeMinimum = 40;  // CSS pixels a touch travels to be a swipe, not a tap

Object.assign(Page, {
  pointer: null,         // where a touch or click on the picture began

  // A tap on the picture is ENTER; a swipe sideways is slower (left) or faster (right), a swipe
  // down is back a page (Page Up).
  pointerDown(event) {
    if (event.button !== 0 || event.target.closest('#hint a')) return;
    this.pointer = { id: event.pointerId, x: event.clientX, y: event.clientY };
  },

  pointerUp(event) {
    const start = this.pointer;
    this.pointer = null;
    if (!start || start.id !== event.pointerId) return;
    const dx = event.clientX - start.x;
    const dy = event.clientY - start.y;
    if (Math.abs(dx) >= swipeMinimum && Math.abs(dx) > Math.abs(dy)) {
      this.pressNamed(dx < 0 ? 'Left' : 'Right');
    } else if (dy >= swipeMinimum && dy > Math.abs(dx)) {
      this.pressNamed('PageUp');
    } else if (Math.abs(dx) < swipeMinimum && Math.abs(dy) < swipeMinimum) {
      this.pressNamed('Return');
    }
  },
});

stage.addEventListener('pointerdown', event => Page.pointerDown(event));
stage.addEventListener('pointerup', event => Page.pointerUp(event));
stage.addEventListener('pointercancel', () => { Page.pointer = null; });
document.getElementById('help').addEventListener('click', event => {
  Page.toggleHelp();
  if (event.detail > 0) event.target.blur();
});
for (const button of document.querySelectorAll('#controls button[data-key-name]')) {
  button.addEventListener('click', event => {
    Page.pressNamed(button.dataset.keyName);
    if (event.detail > 0) button.blur();  // a pointer's click leaves the keys to the presenter
  });
}
