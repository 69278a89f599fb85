// The insert-object dialog ("Insert new item", 57856): a new object of one
// of the registered classes, or an object made from a file, embedded or
// linked.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace vesk {

class CInsertDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CInsertDialog(QWidget* parent = nullptr);

  // Either a class to create (from new) or a file to embed or link.
  bool FromFile() const;
  QString ProgId() const;
  QString FilePath() const;
  bool Link() const;
  // The classes offered, as listed.
  QStringList ListedClasses() const;

 private:
  void UpdateState();

  QRadioButton* createNew_ = nullptr;
  QRadioButton* createFromFile_ = nullptr;
  QListWidget* classes_ = nullptr;
  QLineEdit* file_ = nullptr;
  QCheckBox* link_ = nullptr;
};

}  // namespace vesk
