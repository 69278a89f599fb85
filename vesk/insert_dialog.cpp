/*
 * Builds the Insert Object dialog, where the user either creates a new object from a list of
 * classes or makes one from a file, embedded or linked. The list holds the classes the system
 * reports. Tracemont's class is added when that report lacks it but its server program can still
 * be found. The two radio buttons drive UpdateState, which enables the class list for "new" and
 * the file field and Link box for "from file". After the dialog closes, the caller reads the
 * choice through FromFile, ProgId, FilePath and Link.
 */
#include "vesk/insert_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/client/server_registry.h"
#include "vesk/rect_item.h"

namespace vesk {

CInsertDialog::CInsertDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Insert Object"));
  createNew_ = new QRadioButton(tr("Create &New"), this);
  createFromFile_ = new QRadioButton(tr("Create from &File"), this);
  // "Create New" starts checked, so before the user acts FromFile is false and the class list is
  // the live control.
  createNew_->setChecked(true);
  classes_ = new QListWidget(this);
  // The classes registered with the system; Tracemont also when it is found
  // without a registration (beside this program or named by its variable).
  std::vector<tracemont::RegisteredClass> registered = tracemont::RegisteredClasses();
  // The match is on the prog id, not the display name, so a registered Tracemont entry is never
  // listed twice.
  const bool tracemontListed = std::any_of(registered.begin(), registered.end(), [](const auto& c) {
    return c.progId == QLatin1String(kTracemontClass);
  });
  // The fallback entry is appended only when the server program is found, so the class list never
  // offers a class that cannot be started.
  if (!tracemontListed &&
      !tracemont::FindServerProgram(QLatin1String(kTracemontClass)).path.isEmpty())
    registered.push_back({QLatin1String(kTracemontClass), tr("Tracemont Document"), {}});
  for (const auto& c : registered) {
    // The row shows the display name, while the prog id travels in Qt::UserRole; ProgId and
    // ListedClasses read that role, not the text.
    auto* row = new QListWidgetItem(c.name, classes_);
    row->setData(Qt::UserRole, c.progId);
    row->setToolTip(c.progId);
  }
  // Selecting the first row means ProgId is non-empty whenever any class is listed, even if the
  // user never clicks the list.
  if (classes_->count() > 0) classes_->setCurrentRow(0);
  file_ = new QLineEdit(this);
  auto* browse = new QPushButton(tr("&Browse..."), this);
  link_ = new QCheckBox(tr("&Link"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(createNew_, 0, 0);
  auto* typeLabel = new QLabel(tr("Object &Type:"), this);
  typeLabel->setBuddy(classes_);
  layout->addWidget(typeLabel, 0, 1);
  layout->addWidget(createFromFile_, 1, 0);
  // The list spans rows 1 and 2 and columns 1 and 2, so the Browse button in column 2 sits under
  // it.
  layout->addWidget(classes_, 1, 1, 2, 2);
  auto* fileLabel = new QLabel(tr("Fi&le:"), this);
  fileLabel->setBuddy(file_);
  layout->addWidget(fileLabel, 3, 1);
  layout->addWidget(file_, 4, 1);
  layout->addWidget(browse, 4, 2);
  layout->addWidget(link_, 5, 1);
  layout->addWidget(buttons, 6, 0, 1, 3);

  // Only createNew_ is connected; the two buttons share a parent and are auto-exclusive, so
  // checking "from file" unchecks createNew_ and fires this signal too.
  connect(createNew_, &QRadioButton::toggled, this, [this] { UpdateState(); });
  // Double-clicking a class accepts at once with that row current, the same as selecting it and
  // pressing OK.
  connect(classes_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  // The file browser opens at whatever is typed; a cancelled browse returns an empty path and
  // leaves the field untouched.
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, tr("Browse"), file_->text(),
                                                      tr("Tracemont Files (*.tmr);;All Files (*)"));
    if (!path.isEmpty()) file_->setText(path);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Called once here so the enabled states match the initial "Create New" choice before the dialog
  // is shown.
  UpdateState();
}

void CInsertDialog::UpdateState() {
  const bool fromNew = createNew_->isChecked();
  classes_->setEnabled(fromNew);
  file_->setEnabled(!fromNew);
  link_->setEnabled(!fromNew);
}

bool CInsertDialog::FromFile() const { return createFromFile_->isChecked(); }

// Returns an empty string when the list has no current row, which happens when no class was found
// at all.
QString CInsertDialog::ProgId() const {
  const QListWidgetItem* row = classes_->currentItem();
  return row ? row->data(Qt::UserRole).toString() : QString();
}

// Surrounding spaces are dropped, so a path typed with a stray blank still names the file.
QString CInsertDialog::FilePath() const { return file_->text().trimmed(); }

bool CInsertDialog::Link() const { return link_->isChecked(); }

// The prog ids come back in list order: the registered classes first, then any fallback Tracemont
// entry.
QStringList CInsertDialog::ListedClasses() const {
  QStringList ids;
  for (int i = 0; i < classes_->count(); ++i)
    ids << classes_->item(i)->data(Qt::UserRole).toString();
  return ids;
}

}  // namespace vesk
