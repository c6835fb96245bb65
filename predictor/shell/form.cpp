#include "predictor/shell/form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <map>

#include "predictor/shell/fonts.h"
#include "predictor/shell/held_keys.h"

namespace pavu {

namespace {

QColor colour(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QString text_of(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A command button pressed by Enter as well as by Space when it has the focus, as the old command
// buttons were, in any window (Qt does this only for the default buttons of dialogs).
class CommandButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // A held key does not press the button again and again, nor a key that went down elsewhere.
      if (!held_key_repeat(*event)) click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

// A multi-line text box that takes no tab characters: Tab (with or without Ctrl) moves the focus to
// the next control of the window, Shift+Tab to the one before.
class MultiLineTextBox : public QPlainTextEdit {
 public:
  MultiLineTextBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) { setTabChangesFocus(true); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
      focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

// A list box that shows no current entry before the user picks one: Qt makes the first entry current
// when the list gets the focus, which draws the focus frame on it as if it were chosen and makes the
// first Down key go to the second entry. Without a current entry, Down picks the first.
// Enter and Space on the current entry do what a double-click on it does, so that the keyboard alone
// reaches what the mouse does: the entry is chosen (a click) and then confirmed (the double-click).
class ListBox : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      QListWidgetItem* entry = currentItem();
      if (entry && !held_key_repeat(*event)) {
        entry->setSelected(true);
        emit itemClicked(entry);
        emit itemDoubleClicked(entry);
      }
      return;
    }
    QListWidget::keyPressEvent(event);
  }

  void focusInEvent(QFocusEvent* event) override {
    const bool had_current = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!had_current && selectedItems().isEmpty()) selectionModel()->clearCurrentIndex();
  }
};

QWidget* make_widget(const ControlLayout& layout, QWidget* parent) {
  const QString text = text_of(layout.text);
  switch (layout.kind) {
    case ControlKind::label: {
      auto* label = new QLabel(text, parent);
      label->setWordWrap(true);
      label->setAlignment(layout.alignment == Alignment::centred ? Qt::AlignHCenter | Qt::AlignTop
                                                               : Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::command_button: {
      auto* button = new CommandButton(text, parent);
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::list_box:
      return new ListBox(parent);
    case ControlKind::text_box:
      return new QLineEdit(text, parent);
    case ControlKind::multi_line_text_box: {
      auto* box = new MultiLineTextBox(text, parent);
      box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setVerticalScrollBarPolicy(layout.scroll_bars == ScrollBars::vertical ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
      return box;
    }
  }
  return nullptr;
}

}  // namespace

Form::Form(const WindowLayout& layout, std::function<void()> frame_closed)
    : QWidget(nullptr), layout_(layout), frame_closed_(std::move(frame_closed)) {
  setObjectName(text_of(layout.name));
  setWindowTitle(text_of(layout.caption));
  setFont(form_font(layout.font));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour(layout.background));
  setPalette(palette);
  setAutoFillBackground(true);

  outer_size_ = QSize(pixels(layout.width), pixels(layout.height));
  // The forms' heights leave no room for a title bar above the lowest buttons of several windows; such
  // a window grows by what its frame would cut off rather than hide half a button.
  constexpr int kStripBelow = 60;
  int bottom = 0;
  for (const ControlLayout& control : controls_of(layout.name)) bottom = std::max(bottom, control.top + control.height);
  least_client_height_ = pixels(bottom + kStripBelow);
  move(pixels(layout.left), pixels(layout.top));
  fit_to_frame();

  // Controls are built in table order; the focus then follows the tab numbers, labels left out.
  std::map<int, QWidget*> focus_order;
  for (const ControlLayout& control : controls_of(layout.name)) {
    build_control(control);
    if (control.kind != ControlKind::label) focus_order[control.tab] = this->control(control.name, control.element);
  }
  QWidget* previous = nullptr;
  for (const auto& [tab, widget] : focus_order) {
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }

  if (layout.state == WindowState::hidden_and_disabled) setEnabled(false);
}

void Form::build_control(const ControlLayout& layout) {
  QWidget* widget = make_widget(layout, this);
  widget->setObjectName(QString::fromStdString(control_object_name(layout.name, layout.element)));
  widget->setGeometry(pixels(layout.left), pixels(layout.top), pixels(layout.width), pixels(layout.height));
  widget->setFont(form_font(layout.font));
  QPalette palette = widget->palette();
  if (layout.text_colour) {
    palette.setColor(QPalette::WindowText, colour(*layout.text_colour));
    palette.setColor(QPalette::Text, colour(*layout.text_colour));
  }
  if (layout.background) {
    // A label paints its window colour, a button its button colour.
    palette.setColor(layout.kind == ControlKind::command_button ? QPalette::Button : QPalette::Window,
                     colour(*layout.background));
    widget->setAutoFillBackground(true);
  }
  if (layout.kind == ControlKind::label) {
    // A label keeps its colour in a disabled window (the prediction window); only its own state would
    // grey it, and labels are never disabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    widget->setFocusPolicy(Qt::NoFocus);
  }
  widget->setPalette(palette);
  if (!layout.visible) widget->hide();
}

QWidget* Form::control(std::string_view name, int element) const {
  return findChild<QWidget*>(QString::fromStdString(control_object_name(name, element)),
                             Qt::FindDirectChildrenOnly);
}

int Form::pixels(int twips) const {
  return twips_to_pixels(twips, logicalDpiY());
}

namespace {

QEvent::Type frame_check_event() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

QPoint place_on_screen(const QRect& window, const QRect& screen) {
  const int x = std::max(screen.left(), std::min(window.left(), screen.right() + 1 - window.width()));
  const int y = std::max(screen.top(), std::min(window.top(), screen.bottom() + 1 - window.height()));
  return {x, y};
}

bool Form::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The frame is known only once the window manager has framed the window; the client area is then
  // shrunk so that the whole window keeps the size of the forms. A window that is shown, or whose frame
  // has just become known, is kept on the screen; a window the user moves is left where it is put.
  if (event->type() == QEvent::Show) {
    fit_to_frame();
    keep_on_screen();
  } else if (event->type() == QEvent::Move || event->type() == frame_check_event()) {
    frame_check_posted_ = false;
    if (fit_to_frame()) keep_on_screen();
  }
  return handled;
}

bool Form::nativeEvent(const QByteArray& type, void* message, qintptr* result) {
  // A window manager may frame the window without moving its client area, and then nothing reaches
  // the widget: look at the frame again once the window system's event has been handled.
  if (!frame_check_posted_) {
    frame_check_posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(frame_check_event()));
  }
  return QWidget::nativeEvent(type, message, result);
}

void Form::keep_on_screen() {
  const QScreen* on = screen();
  if (!on) return;
  const QMargins frame = frame_margins();
  QRect outer = geometry().marginsAdded(frame);
  // A window placed before its frame was known was placed as if it had none; once the frame is known
  // it is placed again from where it was meant to be, so that it moves no further than needed.
  if (unframed_from_ && !frame.isNull()) {
    outer.moveTopLeft(*unframed_from_);
    unframed_from_.reset();
  }
  const QPoint place = place_on_screen(outer, on->availableGeometry());
  if (place == geometry().marginsAdded(frame).topLeft()) return;
  if (frame.isNull()) unframed_from_ = outer.topLeft();
  // The client area is placed inside the frame at its new place: a move of the frame would be compared
  // with the widget's own, possibly stale, idea of where its frame is and could be taken for no move.
  setGeometry(QRect(place + QPoint(frame.left(), frame.top()), size()));
}

QMargins Form::frame_margins() {
  // Asked of the window itself (the widget's own copy of the frame is brought up to date only when the
  // window moves or changes size). While the window manager reframes a window the answer may be no
  // frame for a moment; a frame once seen is kept.
  const QMargins now = windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
  if (!now.isNull()) known_frame_ = now;
  return known_frame_;
}

bool Form::fit_to_frame() {
  const QMargins margins = frame_margins();
  QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
  frame = frame.expandedTo(QSize(0, 0));
  if (frame == fitted_frame_) return false;
  fitted_frame_ = frame;
  QSize client = outer_size_ - frame;
  client.setHeight(std::max(client.height(), least_client_height_));
  if (layout_.border == Border::fixed_single)
    setFixedSize(client);
  else
    resize(client);
  return true;
}

void Form::closeEvent(QCloseEvent* event) {
  event->accept();
  if (frame_closed_) frame_closed_();
}

}  // namespace pavu
