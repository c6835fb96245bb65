#include "predictor/shell/window_style.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace pavu {

namespace {

class WindowStyle : public QProxyStyle {
 public:
  WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_PanelButtonCommand) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    // One flat fill in the button's colour inside a dark outline; a raised edge (light above and
    // left, dark below and right) that turns over while the button is held down.
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    const bool down = option->state & (State_Sunken | State_On);
    const QPalette& palette = option->palette;
    painter->save();
    painter->fillRect(option->rect, palette.button());
    painter->setPen(palette.color(QPalette::Shadow));
    painter->drawRect(r);
    const QRect edge = r.adjusted(1, 1, -1, -1);
    painter->setPen(palette.color(down ? QPalette::Dark : QPalette::Light));
    painter->drawLine(edge.topLeft(), edge.topRight());
    painter->drawLine(edge.topLeft(), edge.bottomLeft());
    painter->setPen(palette.color(down ? QPalette::Button : QPalette::Dark));
    painter->drawLine(edge.bottomLeft(), edge.bottomRight());
    painter->drawLine(edge.topRight(), edge.bottomRight());
    // The focused button carries a dotted frame inside its edge, so the keyboard's place shows.
    if (option->state & State_HasFocus) {
      QPen dots(palette.color(QPalette::ButtonText), 1, Qt::DotLine);
      painter->setPen(dots);
      painter->drawRect(r.adjusted(4, 4, -4, -4));
    }
    painter->restore();
  }
};

}  // namespace

QStyle* make_window_style() { return new WindowStyle; }

}  // namespace pavu
