// Eight seven-segment digits drawn as lit segments on a dark face.
#pragma once

#include <QTimer>
#include <QWidget>

#include "display/Face.h"

class DisplayFace : public QWidget {
  Q_OBJECT

 public:
  explicit DisplayFace(QWidget* parent = nullptr);

  void SetFace(const display::Face& face);
  const display::Face& CurrentFace() const { return face_; }

  // Blinking digits are lit in the first half of each second; tests set the half themselves.
  void SetBlinkPhase(bool lit);

  // Where a segment (a Segment bit) of a digit (0 leftmost), and a dot, sit; digit -1 is the dot
  // before the first digit.
  QPointF SegmentCentre(int digit, uint8_t segment) const;
  QPointF DotCentre(int digit) const;

  static QColor Unlit();
  static QColor Lit(int brightness);

  std::size_t Paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Cell {
    qreal left, right, top, bottom, thickness;
  };
  // Where the digits are drawn: the widget's middle, in the face's own proportions.
  QRectF Area() const;
  Cell CellAt(int digit) const;
  QRectF SegmentRect(int digit, uint8_t segment) const;

  display::Face face_;
  bool blinkLit_ = true;
  QTimer blink_;
  std::size_t paints_ = 0;
};
