/*
 * Builds the sample's window: a row of picture buttons and a visibility tick box, a three-column
 * point list and the written lines, and serves as the SampleView that commands_ writes into. Every
 * press goes through RunCommand, which lets only one command run at a time, shows the wait cursor
 * only after 300 ms and carries out a close that arrived meanwhile. Open makes the automation
 * object through the factory; object_ owns it and commands_ holds a plain pointer to it.
 * closeEvent quits the server, clears that pointer and only then releases the object. A set trace
 * also receives each written line, list reset and row.
 */
#include "drovik/drovik_window.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "drovik/button_pictures.h"
#include "drovik/window_layout.h"
#include "drovik/written_lines.h"

namespace tracemont::drovik {
namespace {

// The wait cursor shows only when a command takes this long.
constexpr int kBusyCursorDelayMs = 300;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// commands_ only stores the reference to *this, so handing it over before the widget is fully
// built is harmless.
DrovikWindow::DrovikWindow(ObjectFactory factory, Trace trace, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)), trace_(std::move(trace)), commands_(*this) {
  setWindowTitle(QStringLiteral("Tracemont automation, sample 1"));
  setObjectName(QStringLiteral("Drovik"));

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(layout::kGap);
  // The member pointer fits the commands that take no argument; their bool result is dropped
  // because each command already writes its own failure.
  const auto add = [&](const char* name, const char* caption, const char* tip,
                       ButtonPicture picture, bool (SampleCommands::*command)()) {
    QPushButton* button = AddButton(name, caption, tip, picture);
    connect(button, &QPushButton::clicked, this,
            [this, command] { RunCommand([this, command] { (commands_.*command)(); }); });
    row->addWidget(button);
  };
  add("TestAddOne", "Add One", "Add 20 points on one", ButtonPicture::kAddOne,
      &SampleCommands::AddOne);
  add("TestAddArray", "Add Array", "Add 500 points at once", ButtonPicture::kAddArray,
      &SampleCommands::AddArray);
  add("TestProp", "Properties", "Change plot tile and scales", ButtonPicture::kProperties,
      &SampleCommands::Properties);
  // Digitize is wired by hand because it takes the picture path and so does not fit the add
  // helper's signature.
  QPushButton* digitize =
      AddButton("Digitize", "Digitize", "Add picture and digitize it", ButtonPicture::kDigitize);
  connect(digitize, &QPushButton::clicked, this,
          [this] { RunCommand([this] { commands_.Digitize(PicturePath().toStdString()); }); });
  row->addWidget(digitize);
  add("TestGet", "Get", "Create new area and get all points selected", ButtonPicture::kGet,
      &SampleCommands::Get);

  checkVisible_ = new QCheckBox(QStringLiteral("Visible Tracemont"), this);
  checkVisible_->setObjectName(QStringLiteral("CheckVisible"));
  checkVisible_->setToolTip(QStringLiteral("Show/Hide Tracemont"));
  checkVisible_->setFixedSize(layout::kCheckWidth, layout::kButtonHeight);
  connect(checkVisible_, &QCheckBox::clicked, this, &DrovikWindow::VisibleClicked);
  row->addWidget(checkVisible_);
  // The stretch keeps the buttons and the box packed to the left as the window widens.
  row->addStretch(1);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("ListView1"));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAlternatingRowColors(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Each column a third of the list's width, also when the window is resized.
  list_->header()->setSectionResizeMode(QHeaderView::Stretch);
  SetColumns();

  lines_ = new WrittenLines(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(layout::kMargin, layout::kMargin, layout::kMargin, layout::kMargin);
  column->setSpacing(layout::kGap);
  column->addLayout(row);
  column->addWidget(list_, 1);
  column->addWidget(lines_);

  auto* quit = new QShortcut(QKeySequence::Quit, this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);

  // The timer is single-shot: when a command ends within 300 ms, stop() cancels it and the cursor
  // never changes.
  busyCursor_.setSingleShot(true);
  busyCursor_.setInterval(kBusyCursorDelayMs);
  connect(&busyCursor_, &QTimer::timeout, this, [this] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This records that an override cursor was pushed, so that RunCommand pops exactly that one.
    cursorShown_ = true;
  });

  // The width ends the row a margin past the tick box: the box's slot centre plus half its width
  // plus the margin.
  resize(layout::SlotCentreX(layout::kVisible) + layout::kCheckWidth / 2 + layout::kMargin, 460);
}

QPushButton* DrovikWindow::AddButton(const char* name, const char* caption, const char* tip,
                                     ButtonPicture picture) {
  auto* button = new QPushButton(QString::fromUtf8(caption), this);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(QString::fromUtf8(tip));
  QPixmap pixmap = QPixmap::fromImage(DrawButtonPicture(picture));
  // Pixels of the background grey become transparent, so the button face shows through them.
  pixmap.setMask(pixmap.createMaskFromColor(kPictureBackground));
  button->setIcon(QIcon(pixmap));
  button->setIconSize(QSize(kPictureWidth, kPictureHeight));
  button->setFixedSize(layout::kButtonWidth, layout::kButtonHeight);
  return button;
}

QString DrovikWindow::PicturePath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/money.gif");
}

void DrovikWindow::Open() {
  RunCommand([this] {
    OpenedObject opened = factory_();
    // With no object, commands_ keeps the reason, so every later press writes "no Tracemont
    // document (<error>)".
    if (!opened.object) {
      commands_.SetObject(nullptr, "no Tracemont document (" + opened.error + ")");
      commands_.LogError(opened.error);
      checkVisible_->setChecked(false);
      return;
    }
    object_ = std::move(opened.object);
    commands_.SetObject(object_.get());
    // AppInit(1) shows Tracemont's window.
    checkVisible_->setChecked(commands_.Open());
  });
}

void DrovikWindow::RunCommand(const std::function<void()>& command) {
  // Automation calls wait in a local event loop, so clicks can arrive while a command is still
  // running; such clicks are refused here.
  if (busy_) {
    QApplication::beep();
    return;
  }
  busy_ = true;
  busyCursor_.start();
  // The cursor is restored and busy_ cleared only after the command returns, so a press during its
  // wait is always refused.
  command();
  busyCursor_.stop();
  if (cursorShown_) QApplication::restoreOverrideCursor();
  cursorShown_ = false;
  busy_ = false;
  // A close that closeEvent postponed is repeated now that busy_ is false, so it goes through.
  if (closeRequested_) close();
}

void DrovikWindow::VisibleClicked(bool checked) {
  if (busy_) {
    // The press is refused: the box shows what it showed.
    checkVisible_->setChecked(!checked);
    QApplication::beep();
    return;
  }
  RunCommand([this, checked] {
    // A write that failed leaves Tracemont's window as it was, so the box too.
    if (!commands_.SetVisible(checked)) checkVisible_->setChecked(!checked);
  });
}

void DrovikWindow::WriteLine(const std::string& text) {
  lines_->Append(Q(text));
  if (trace_) trace_("line " + text);
}

void DrovikWindow::SetColumns() {
  list_->setColumnCount(3);
  list_->setHeaderLabels({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
}

void DrovikWindow::ResetPointList() {
  // The rows go; the list keeps one set of columns however often it is reset.
  list_->clear();
  SetColumns();
  if (trace_) trace_("list reset");
}

void DrovikWindow::AddPointRow(const std::string& x, const std::string& y, const std::string& z) {
  list_->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(x), Q(y), Q(z)}));
  if (trace_) trace_("row " + x + " " + y + " " + z);
}

void DrovikWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // The command under way ends first; the window closes after it.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  // busy_ stays set while AppQuit waits, so presses delivered in the meantime are refused.
  busy_ = true;
  commands_.Close();
  // The pointer in commands_ is cleared before the object is destroyed, so it never points at a
  // freed object.
  commands_.SetObject(nullptr);
  object_.reset();  // gives the reference back
  busy_ = false;
  event->accept();
}

}  // namespace tracemont::drovik
