#include "predictor/shell/form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <map>

#include "predictor/shell/fonts.h"

namespace pavu {

namespace {

QColor colour(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QString text_of(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QWidget* make_widget(const ControlSpec& spec, QWidget* parent) {
  const QString text = text_of(spec.text);
  switch (spec.kind) {
    case ControlKind::label: {
      auto* label = new QLabel(text, parent);
      label->setWordWrap(true);
      label->setAlignment(spec.alignment == Alignment::centred ? Qt::AlignHCenter | Qt::AlignTop
                                                               : Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::command_button: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::list_box:
      return new QListWidget(parent);
    case ControlKind::text_box:
      return new QLineEdit(text, parent);
    case ControlKind::multi_line_text_box: {
      auto* box = new QPlainTextEdit(text, parent);
      box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setVerticalScrollBarPolicy(spec.scroll_bars == ScrollBars::vertical ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
      return box;
    }
  }
  return nullptr;
}

}  // namespace

Form::Form(const WindowSpec& spec, std::function<void()> frame_closed)
    : QWidget(nullptr), spec_(spec), frame_closed_(std::move(frame_closed)) {
  setObjectName(text_of(spec.name));
  setWindowTitle(text_of(spec.caption));
  setFont(form_font(spec.font));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour(spec.background));
  setPalette(palette);
  setAutoFillBackground(true);

  outer_size_ = QSize(pixels(spec.width), pixels(spec.height));
  // The forms' heights leave no room for a title bar above the lowest buttons of several windows; such
  // a window grows by what its frame would cut off rather than hide half a button.
  constexpr int kStripBelow = 60;
  int bottom = 0;
  for (const ControlSpec& control : controls_of(spec.name)) bottom = std::max(bottom, control.top + control.height);
  least_client_height_ = pixels(bottom + kStripBelow);
  move(pixels(spec.left), pixels(spec.top));
  fit_to_frame();

  // Controls are built in table order; the focus then follows the tab numbers, labels left out.
  std::map<int, QWidget*> focus_order;
  for (const ControlSpec& control : controls_of(spec.name)) {
    build_control(control);
    if (control.kind != ControlKind::label) focus_order[control.tab] = this->control(control.name, control.element);
  }
  QWidget* previous = nullptr;
  for (const auto& [tab, widget] : focus_order) {
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }

  if (spec.state == WindowState::hidden_and_disabled) setEnabled(false);
}

void Form::build_control(const ControlSpec& spec) {
  QWidget* widget = make_widget(spec, this);
  widget->setObjectName(QString::fromStdString(control_object_name(spec.name, spec.element)));
  widget->setGeometry(pixels(spec.left), pixels(spec.top), pixels(spec.width), pixels(spec.height));
  widget->setFont(form_font(spec.font));
  QPalette palette = widget->palette();
  if (spec.text_colour) {
    palette.setColor(QPalette::WindowText, colour(*spec.text_colour));
    palette.setColor(QPalette::Text, colour(*spec.text_colour));
  }
  if (spec.background) {
    // A label paints its window colour, a button its button colour.
    palette.setColor(spec.kind == ControlKind::command_button ? QPalette::Button : QPalette::Window,
                     colour(*spec.background));
    widget->setAutoFillBackground(true);
  }
  if (spec.kind == ControlKind::label) {
    // A label keeps its colour in a disabled window (the prediction window); only its own state would
    // grey it, and labels are never disabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    widget->setFocusPolicy(Qt::NoFocus);
  }
  widget->setPalette(palette);
  if (!spec.visible) widget->hide();
}

QWidget* Form::control(std::string_view name, int element) const {
  return findChild<QWidget*>(QString::fromStdString(control_object_name(name, element)),
                             Qt::FindDirectChildrenOnly);
}

int Form::pixels(int twips) const {
  return twips_to_pixels(twips, logicalDpiY());
}

bool Form::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // The frame is known only once the window manager has framed the window; the client area is then
  // shrunk so that the whole window keeps the size of the forms.
  if (event->type() == QEvent::Show || event->type() == QEvent::Move) fit_to_frame();
  return handled;
}

void Form::fit_to_frame() {
  QSize frame = frameGeometry().size() - geometry().size();
  frame = frame.expandedTo(QSize(0, 0));
  if (frame == fitted_frame_) return;
  fitted_frame_ = frame;
  QSize client = outer_size_ - frame;
  client.setHeight(std::max(client.height(), least_client_height_));
  if (spec_.border == Border::fixed_single)
    setFixedSize(client);
  else
    resize(client);
}

void Form::closeEvent(QCloseEvent* event) {
  event->accept();
  if (frame_closed_) frame_closed_();
}

}  // namespace pavu
