/*
 * Shows the program's HTML help and its popup texts. HelpSystem registers itself as the current
 * instance; the free functions reach help through Current() and do nothing while there is none.
 * Topic numbers map to files under HTML, and a missing topic falls back to the index. The
 * HelpWindow is created on the first shown topic and reused afterwards. Popup texts are found by
 * looking an id up in a table and reading the resulting text id from the popup language file.
 */
#include "widgets/help_system.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWidget>
#include <QWizard>

namespace tracemont {

// The help window: a browser over the HTML pages with Back, Forward and
// Contents buttons. Top-level, so that it stays usable beside the plot, and
// it does not keep the program running once the main window is closed.
class HelpWindow : public QWidget {
 public:
  // index_ is the page that the Contents button reloads.
  explicit HelpWindow(const QString& htmlFolder) : index_(QUrl::fromLocalFile(htmlFolder + "/index.html")) {
    setWindowTitle(QStringLiteral("Tracemont Help"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("Back"));
    auto* forward = new QPushButton(QStringLiteral("Forward"));
    auto* contents = new QPushButton(QStringLiteral("Contents"));
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(contents);
    bar->addStretch();
    layout->addLayout(bar);
    browser_ = new QTextBrowser;
    browser_->setOpenExternalLinks(true);
    // Relative links in the pages resolve against the HTML folder.
    browser_->setSearchPaths({htmlFolder});
    layout->addWidget(browser_);
    // The buttons stay disabled until the browser reports that there is history to move through.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this] { browser_->setSource(index_); });
    resize(760, 620);
  }

  void Open(const QUrl& page) { browser_->setSource(page); }
  QUrl Page() const { return browser_->source(); }

 private:
  QUrl index_;
  QTextBrowser* browser_ = nullptr;
};

namespace {
HelpSystem* current = nullptr;  // process-wide by design: one help per program
}  // namespace

HelpSystem::HelpSystem(QString programFolder, QWidget* mainWindow)
    : folder_(QDir::cleanPath(programFolder)),
      mainWindow_(mainWindow),
      language_((folder_ + "/lang.lng").toStdString()),
      popups_(std::string()) {
  popups_.Repoint((folder_ + "/StrRes/HelpEnglish.lng").toStdString());
  // The most recently constructed instance becomes current.
  current = this;
}

HelpSystem::~HelpSystem() {
  // Cleared only when this is still the current instance, so destroying an older one leaves a
  // newer one registered.
  if (current == this) current = nullptr;
}

HelpSystem* HelpSystem::Current() { return current; }

void ShowDialogHelp(int dialogId) {
  if (HelpSystem* help = HelpSystem::Current()) help->ShowDialogHelp(dialogId);
}

void AddDialogHelp(QDialogButtonBox& buttons, int dialogId) {
  buttons.addButton(QDialogButtonBox::Help);
  // The connection uses the button box as its context, so it ends when the box is destroyed.
  QObject::connect(&buttons, &QDialogButtonBox::helpRequested, &buttons, [dialogId] { ShowDialogHelp(dialogId); });
}

void AddDialogHelp(QWizard& wizard, std::function<int()> dialogOfPage) {
  wizard.setOption(QWizard::HaveHelpButton, true);
  QObject::connect(&wizard, &QWizard::helpRequested, &wizard,
                   [dialogOfPage = std::move(dialogOfPage)] { ShowDialogHelp(dialogOfPage()); });
}

void SetWhatsThis(QWidget& widget, std::uint32_t id, std::span<const HelpPair> table) {
  HelpSystem* help = HelpSystem::Current();
  if (!help) return;
  // An id with no text leaves the widget's What's This text unchanged.
  if (const QString text = help->PopupText(id, table); !text.isEmpty()) widget.setWhatsThis(text);
}

QString HelpSystem::TopicFile(int topicId) const {
  // Topic 0 gives HTML/index.html; topic 42 gives HTML/topic-42.html under the program folder.
  const QString name = topicId == 0 ? QStringLiteral("index.html") : QStringLiteral("topic-%1.html").arg(topicId);
  return folder_ + "/HTML/" + name;
}

bool HelpSystem::ShowTopic(int topicId) {
  QString file = TopicFile(topicId);
  if (!QFileInfo::exists(file)) file = TopicFile(0);
  // Returns false when even the index is missing; in that case no window is created.
  if (!QFileInfo::exists(file)) return false;
  if (!window_) {
    window_ = std::make_unique<HelpWindow>(folder_ + "/HTML");
    // The first window opens 40 pixels right and down from the main window's corner; later calls
    // keep its position.
    if (mainWindow_) window_->move(mainWindow_->geometry().topLeft() + QPoint(40, 40));
  }
  window_->Open(QUrl::fromLocalFile(file));
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}

QUrl HelpSystem::ShownPage() const { return window_ ? window_->Page() : QUrl(); }

QString HelpSystem::PopupText(std::uint32_t id, std::span<const HelpPair> table) const {
  const auto textId = HelpTextId(table, id);
  // An id with no entry in the table gives an empty text.
  if (!textId) return {};
  return QString::fromStdString(popups_.String(*textId)).trimmed();
}

bool HelpSystem::ShowPopup(QWidget* owner, QPoint globalPos, std::uint32_t id,
                           std::span<const HelpPair> table) const {
  const QString text = PopupText(id, table);
  // No popup is shown for an empty text, and the caller gets false.
  if (text.isEmpty()) return false;
  QWhatsThis::showText(globalPos, text, owner);
  return true;
}

bool HelpSystem::ShowCommandHelp(QWidget* owner, int commandId) const {
  // The popup opens at the pointer's position on screen.
  return ShowPopup(owner, QCursor::pos(), static_cast<std::uint32_t>(commandId), CommandHelpTable());
}

QString HelpSystem::WhatsThisText(int commandId) const {
  return PopupText(static_cast<std::uint32_t>(commandId), CommandHelpTable());
}

}  // namespace tracemont
