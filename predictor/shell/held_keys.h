// Keys held down across windows. A held key repeats, and the window system hands every repeat to the
// window that has the keyboard focus at that moment; so a key pressed in one window (Enter on 予想)
// and still down when the next window takes the focus would reach that window as if the user had
// pressed it there. Qt's repeat flag does not always tell: under X, each repeat is a release and a new
// press at one and the same time, which Qt recognises only when the press is already waiting behind
// the release, and a key whose release the server never saw (a release sent to a window instead of
// typed) repeats until it is pressed again.
//
// The watcher looks at every key event the application delivers. A press is a repeat when Qt says so
// or when it carries the time of that key's release just before it. A held key acts only in the window
// where it went down: its repeats and its release are not delivered to any other window.
#pragma once

class QApplication;
class QKeyEvent;

namespace pavu {

// Starts watching the application's key events (once; later calls do nothing).
void watch_held_keys(QApplication& app);

// Whether the key press being delivered is a repeat of a held key, for controls that act once a press
// (a command button pressed by Enter, the list confirmed by Enter). False for a press that was not
// watched.
bool held_key_repeat(const QKeyEvent& event);

}  // namespace pavu
