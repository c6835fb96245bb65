// One of the predictor's windows as a Qt top-level widget, built from its rows in the form tables:
// caption, place and size, colours, font, border, and every control with its object name (see
// control_object_name), place, font, colours, alignment, tab order and visibility.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

#include "predictor/shell/form_layout.h"

namespace pavu {

// Where a window (its frame) goes so that it stays on the screen's free area: where it is when it lies
// wholly on it; otherwise moved left and up only as far as needed, and never so far that its left
// side or title bar leaves the screen (a window wider or taller than the screen lies at its left or
// top edge, as much of it on the screen as the screen holds).
QPoint place_on_screen(const QRect& window, const QRect& screen);

class Form : public QWidget {
 public:
  // frame_closed runs when the user closes the window through its frame or system menu.
  Form(const WindowLayout& layout, std::function<void()> frame_closed);

  const WindowLayout& window_layout() const { return layout_; }

  // The control of this window with that name (and element number, for a control array); nullptr when
  // there is none.
  QWidget* control(std::string_view name, int element = -1) const;
  template <class Widget>
  Widget* control_as(std::string_view name, int element = -1) const {
    return dynamic_cast<Widget*>(control(name, element));
  }

  // The whole window's size in pixels, frame included, as the tables give it.
  QSize outer_size() const { return outer_size_; }
  // The least client height that holds every control whole, with a narrow strip below the lowest.
  int least_client_height() const { return least_client_height_; }

 protected:
  bool event(QEvent* event) override;
  bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_control(const ControlLayout& layout);
  // Returns whether the window's size changed.
  bool fit_to_frame();
  void keep_on_screen();
  QMargins frame_margins();
  int pixels(int twips) const;

  const WindowLayout& layout_;
  std::function<void()> frame_closed_;
  QSize outer_size_;
  int least_client_height_ = 0;
  QSize fitted_frame_{-1, -1};  // frame size the client size was last fitted to
  bool frame_check_posted_ = false;
  QMargins known_frame_;
  std::optional<QPoint> unframed_from_;  // where a window moved before its frame was known was meant to be
};

}  // namespace pavu
