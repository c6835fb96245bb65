#include "predictor/shell/held_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <map>

namespace pavu {

namespace {

class HeldKeys : public QObject {
 public:
  bool repeat_being_delivered(const QKeyEvent& event) const { return &event == delivering_ && delivering_repeat_; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    // A verdict holds for the one press it was made for, never for a later event at the same address.
    delivering_ = nullptr;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget) return false;
    const auto& key_event = *static_cast<QKeyEvent*>(event);
    Key& key = keys_[key_event.nativeScanCode() ? key_event.nativeScanCode() : static_cast<quint32>(key_event.key())];
    QWidget* window = widget->window();
    const auto time = key_event.timestamp();

    if (event->type() == QEvent::KeyRelease) {
      key.released_at = time;
      return key.pressed_in != window;
    }
    // Each press once: where it is first delivered, the focus widget of its window (or the window
    // itself when nothing in it has the focus); the copies handed on to the parents are left alone.
    if (!receives_keys_first(*widget)) return false;
    // Time 0 is no time: events sent to a window by another program carry it.
    const bool repeat = key_event.isAutoRepeat() || (time != 0 && time == key.released_at);
    if (!repeat) key.pressed_in = window;
    delivering_ = &key_event;
    delivering_repeat_ = repeat;
    return repeat && key.pressed_in != window;
  }

 private:
  static bool receives_keys_first(QWidget& widget) {
    QWidget* focus = widget.window()->focusWidget();
    return focus ? focus == &widget : widget.isWindow();
  }

  struct Key {
    unsigned long released_at = 0;
    QPointer<QWidget> pressed_in;  // the window where the key last went down; gone when it is unloaded
  };
  std::map<quint32, Key> keys_;
  const QKeyEvent* delivering_ = nullptr;
  bool delivering_repeat_ = false;
};

HeldKeys* watcher = nullptr;

}  // namespace

void watch_held_keys(QApplication& app) {
  if (watcher) return;
  watcher = new HeldKeys;
  watcher->setParent(&app);
  QObject::connect(watcher, &QObject::destroyed, [] { watcher = nullptr; });
  app.installEventFilter(watcher);
}

bool held_key_repeat(const QKeyEvent& event) {
  return event.isAutoRepeat() || (watcher && watcher->repeat_being_delivered(event));
}

}  // namespace pavu
