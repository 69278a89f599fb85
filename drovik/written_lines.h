// The lines the sample writes on its window (errors, the bound it read
// back), each below the previous one, painted on the window's own
// background. When they no longer fit, the newest stay in view.
#pragma once

#include <QStringList>
#include <QWidget>

namespace tracemont::drovik {

class WrittenLines : public QWidget {
  Q_OBJECT

 public:
  explicit WrittenLines(QWidget* parent = nullptr);

  void Append(const QString& line);
  const QStringList& Lines() const { return lines_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList lines_;
};

}  // namespace tracemont::drovik
