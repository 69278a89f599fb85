#include "drovik/button_pictures.h"

#include <QPainter>
#include <QPolygon>

namespace tracemont::drovik {
namespace {

const QColor kBlue(0, 0, 160);
const QColor kLightBlue(150, 190, 255);
const QColor kGreen(0, 140, 0);
const QColor kRed(220, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kGrid(160, 160, 160);

// One blue triangle, the marker the new series gets, and a plus.
void AddOne(QPainter& p) {
  p.setPen(kBlue);
  p.setBrush(kLightBlue);
  p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(6, 4), QPoint(11, 13)}));
  p.setPen(kBlack);
  p.drawLine(12, 1, 12, 5);
  p.drawLine(10, 3, 14, 3);
}

// Many green points along a line.
void AddArray(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  for (int k = 0; k < 7; ++k) p.drawRect(1 + 2 * k, 12 - (3 * k) / 2, 2, 2);
  p.setPen(kBlack);
  p.drawLine(13, 1, 13, 5);
  p.drawLine(11, 3, 15, 3);
}

// A page with its title and axes, the scale marked by an arrow.
void Properties(QPainter& p) {
  p.setPen(kBlack);
  p.setBrush(kPaper);
  p.drawRect(0, 0, 15, 14);
  p.fillRect(3, 2, 10, 2, kBlue);  // the title
  p.drawLine(3, 6, 3, 12);         // Y axis
  p.drawLine(3, 12, 13, 12);       // X axis
  p.setPen(kRed);
  p.drawLine(5, 9, 12, 9);  // the X scale, stretched
  p.drawLine(10, 7, 12, 9);
  p.drawLine(10, 11, 12, 9);
}

// A picture of a graph with a curve, and the cross that traces it.
void Digitize(QPainter& p) {
  p.setPen(kGrid);
  p.setBrush(kPaper);
  p.drawRect(0, 0, 13, 12);
  p.setPen(kRed);
  p.drawPolyline(
      QPolygon({QPoint(1, 10), QPoint(4, 7), QPoint(6, 8), QPoint(9, 4), QPoint(12, 2)}));
  p.setPen(kBlue);
  p.drawLine(11, 9, 11, 14);
  p.drawLine(8, 12, 14, 12);
  p.drawPoint(9, 4);
}

// An area with points inside, read back by an arrow.
void Get(QPainter& p) {
  p.setPen(kBlue);
  p.setBrush(kPaper);
  p.drawPolygon(QPolygon({QPoint(0, 6), QPoint(6, 0), QPoint(12, 6), QPoint(6, 12)}));
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawRect(3, 5, 2, 2);
  p.drawRect(6, 3, 2, 2);
  p.drawRect(7, 7, 2, 2);
  p.setPen(kBlack);
  p.drawLine(10, 10, 15, 14);
  p.drawLine(15, 14, 12, 14);
  p.drawLine(15, 14, 15, 11);
}

}  // namespace

QImage DrawButtonPicture(ButtonPicture which) {
  QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
  picture.fill(kPictureBackground);
  QPainter p(&picture);
  switch (which) {
    case ButtonPicture::kAddOne:
      AddOne(p);
      break;
    case ButtonPicture::kAddArray:
      AddArray(p);
      break;
    case ButtonPicture::kProperties:
      Properties(p);
      break;
    case ButtonPicture::kDigitize:
      Digitize(p);
      break;
    case ButtonPicture::kGet:
      Get(p);
      break;
  }
  return picture;
}

}  // namespace tracemont::drovik
