/*
 * Paints a row of seven-segment digits and their dots, scaled to the widget. SetFace stores what
 * to show and runs or stops the blink timer; paintEvent joins the timer's phase with the look into
 * one lit colour for the whole row. Positions are worked out from Area through CellAt at each
 * call, so a resize leaves no stale geometry.
 */
#include "display/DisplayFace.h"

#include <QPainter>

namespace {

constexpr uint8_t kSegments[] = {display::kSegA, display::kSegB, display::kSegC, display::kSegD,
                                 display::kSegE, display::kSegF, display::kSegG};

}  // namespace

DisplayFace::DisplayFace(QWidget* parent) : QWidget(parent) {
  // Qt then does not clear the background, so paintEvent must fill the whole rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  blink_.setInterval(500);
  connect(&blink_, &QTimer::timeout, this, [this] {
    blinkLit_ = !blinkLit_;
    update();
  });
}

void DisplayFace::SetFace(const display::Face& face) {
  face_ = face;
  if (face_.look.blinking && !face_.look.dark) {
    // A running timer is left alone: faces arriving faster than its 500 ms would otherwise restart
    // it each time and the blinking would stall.
    if (!blink_.isActive()) {
      blinkLit_ = true;
      blink_.start();
    }
  } else {
    blink_.stop();
    blinkLit_ = true;
  }
  update();
}

// The timer is not touched; if it runs, its next tick flips the phase given here.
void DisplayFace::SetBlinkPhase(bool lit) {
  blinkLit_ = lit;
  update();
}

QColor DisplayFace::Unlit() {
  return QColor(52, 14, 10);
}

QColor DisplayFace::Lit(int brightness) {
  // From the unlit segment's colour to full red, so even 25 % stands out from the unlit ones.
  const QColor low = Unlit(), full(255, 48, 24);
  // Brightness is a percentage, 0 to 100. At 25 the red is 52 + 203 * 25 / 100 = 102, the division
  // dropping the fraction.
  auto mix = [&](int a, int b) { return a + (b - a) * brightness / 100; };
  return QColor(mix(low.red(), full.red()), mix(low.green(), full.green()),
                mix(low.blue(), full.blue()));
}

QRectF DisplayFace::Area() const {
  // Digits as tall as the widget when it is wide enough, else as wide: they keep their shape.
  constexpr qreal kAspect = 740.0 / 130.0;
  // A widget of 740 by 200 gives w = 740 and h = 130, leaving 35 above and below.
  const qreal w = std::min<qreal>(width(), height() * kAspect), h = w / kAspect;
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

DisplayFace::Cell DisplayFace::CellAt(int digit) const {
  // A lead as wide as a fifth of a digit holds the dot before the first one.
  const QRectF area = Area();
  const qreal margin = area.height() * 0.1;
  // The digits and the lead share the inner width as kDigits + 0.2 parts, so cellWidth below comes
  // out as exactly one part.
  const qreal lead = (area.width() - 2 * margin) / (display::kDigits + 0.2) * 0.2;
  const qreal cellWidth = (area.width() - 2 * margin - lead) / display::kDigits;
  const qreal x0 = area.left() + margin + lead + cellWidth * digit;
  const qreal thickness = std::max<qreal>(2, cellWidth * 0.12);
  return {x0 + cellWidth * 0.15, x0 + cellWidth * 0.72, area.top() + margin, area.bottom() - margin,
          thickness};
}

QRectF DisplayFace::SegmentRect(int digit, uint8_t segment) const {
  const Cell c = CellAt(digit);
  const qreal t = c.thickness, mid = (c.top + c.bottom) / 2;
  // A cell's left and right are the middles of the upright strokes, its top and bottom the outer
  // edges; the level strokes give up half a thickness at each end to meet the uprights without
  // overlapping.
  auto across = [&](qreal y) { return QRectF(c.left + t / 2, y - t / 2, c.right - c.left - t, t); };
  auto down = [&](qreal x, qreal y1, qreal y2) {
    return QRectF(x - t / 2, y1 + t / 2, t, y2 - y1 - t);
  };
  switch (segment) {
    case display::kSegA:
      return across(c.top + t / 2);
    case display::kSegB:
      return down(c.right, c.top, mid);
    case display::kSegC:
      return down(c.right, mid, c.bottom);
    case display::kSegD:
      return across(c.bottom - t / 2);
    case display::kSegE:
      return down(c.left, mid, c.bottom);
    case display::kSegF:
      return down(c.left, c.top, mid);
    default:
      return across(mid);
  }
}

QPointF DisplayFace::SegmentCentre(int digit, uint8_t segment) const {
  return SegmentRect(digit, segment).center();
}

QPointF DisplayFace::DotCentre(int digit) const {
  if (digit < 0) {
    // In cell widths the centre lies at 0.15 - 0.264 = -0.114, and a radius of 0.084 reaches
    // -0.198, just within the lead of 0.2.
    const Cell first = CellAt(0);
    return {first.left - first.thickness * 2.2, first.bottom - first.thickness / 2};
  }
  const Cell c = CellAt(digit);
  return {c.right + c.thickness * 1.6, c.bottom - c.thickness / 2};
}

void DisplayFace::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(12, 12, 12));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const display::Look& look = face_.look;
  // Dark wins over blinking. When off, the segments are still drawn, in the unlit colour.
  const bool on = !look.dark && (!look.blinking || blinkLit_);
  const QColor lit = on ? Lit(look.brightness) : Unlit();
  auto dot = [&](int digit, bool isLit) {
    const qreal r = CellAt(0).thickness * 0.7;
    painter.setBrush(isLit ? lit : Unlit());
    painter.drawEllipse(DotCentre(digit), r, r);
  };
  for (int digit = 0; digit < display::kDigits; ++digit) {
    for (uint8_t segment : kSegments) {
      const qreal radius = CellAt(digit).thickness / 2;
      painter.setBrush((face_.segments[digit] & segment) ? lit : Unlit());
      painter.drawRoundedRect(SegmentRect(digit, segment), radius, radius);
    }
    dot(digit, face_.dotAfter[digit]);
  }
  dot(-1, face_.dotBefore);
}
