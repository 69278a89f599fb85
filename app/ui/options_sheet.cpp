/*
 * Builds the tabbed options dialog over a borrowed document and runs OK as one transaction. First
 * every page is validated; then each page reports how much its edits would change; then a single
 * undo checkpoint is taken, every page writes its values, and the follow-up work for the largest
 * impact is done. Pages live in the tab widget, and Page recovers them by casting each tab back to
 * OptionsPage. The Page page's unit signal is passed on to all pages so that lengths are re-shown
 * before anything is applied.
 */
#include "app/ui/options_sheet.h"

#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/help_texts.h"
#include "app/ui/opt_page_axis.h"
#include "app/ui/opt_page_density.h"
#include "app/ui/opt_page_diagram.h"
#include "app/ui/opt_page_distribution.h"
#include "app/ui/opt_page_editor.h"
#include "app/ui/opt_page_format.h"
#include "app/ui/opt_page_size.h"

namespace tracemont {

COptionsSheet::COptionsSheet(CMainDoc& doc, Mode mode, QWidget* parent) : QDialog(parent), doc_(doc) {
  setWindowTitle(mode == Mode::PlotOptions ? QStringLiteral("Plot options") : QStringLiteral("Page Setup"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget;
  layout->addWidget(tabs_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &COptionsSheet::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &COptionsSheet::reject);
  connect(buttons_, &QDialogButtonBox::helpRequested, this, &COptionsSheet::ShowHelp);
  auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
  connect(f1, &QShortcut::activated, this, &COptionsSheet::ShowHelp);
  // Runs after the button box exists, so the Help button starts disabled until a handler is given.
  SetHelpHandler({});

  const DocumentData& data = doc_.Data();
  // The page is kept as a typed pointer until its unit signal is connected, then handed to
  // AddPage.
  auto sizePage = std::make_unique<COptPageSize>(data);
  connect(sizePage.get(), &COptPageSize::UnitChanged, this, &COptionsSheet::BroadcastUnit);
  AddPage(std::move(sizePage), QStringLiteral("Page"));
  AddPage(std::make_unique<COptPageAxis>(data, 0), QStringLiteral("Axie X"));
  AddPage(std::make_unique<COptPageAxis>(data, 1), QStringLiteral("Axie Y"));
  // The page setup form stops here, with only the page and the two axis pages.
  if (mode == Mode::PlotOptions) {
    AddPage(std::make_unique<COptPageFormat>(data), QStringLiteral("Format"));
    AddPage(std::make_unique<COptPageEditor>(data), QStringLiteral("Editor"));
    AddPage(std::make_unique<COptPageDensity>(data), QStringLiteral("Density"));
    // The palette file is read each time a plot options sheet is built.
    AddPage(std::make_unique<COptPageDistribution>(data, LoadPalettes(PaletteFilePath().toStdString())),
            QStringLiteral("Distribution"));
    AddPage(std::make_unique<COptPageDiagram>(data), QStringLiteral("Diagram"));
  }
}

void COptionsSheet::AddPage(std::unique_ptr<OptionsPage> page, const QString& title) {
  if (!page) return;
  // A null page adds no tab.
  tabs_->addTab(page.release(), title);  // the tab widget parents and owns the page
}

void COptionsSheet::SetHelpHandler(HelpHandler handler) {
  help_ = std::move(handler);
  buttons_->button(QDialogButtonBox::Help)->setEnabled(static_cast<bool>(help_));
}

// qobject_cast gives null for a tab that is not an OptionsPage, so every loop below skips such a
// tab.
OptionsPage* COptionsSheet::Page(int index) const { return qobject_cast<OptionsPage*>(tabs_->widget(index)); }

void COptionsSheet::ShowHelp() {
  const OptionsPage* page = Page(tabs_->currentIndex());
  if (help_ && page) help_(HelpTopicForDialog(page->DialogId()));
}

void COptionsSheet::BroadcastUnit(bool inches) {
  for (int i = 0; i < PageCount(); ++i)
    if (OptionsPage* page = Page(i)) page->ShowUnit(inches);
}

bool COptionsSheet::ApplyAll(bool report) {
  for (int i = 0; i < PageCount(); ++i) {
    const OptionsPage* page = Page(i);
    if (!page) continue;
    // All pages are validated before any of them writes, so a failure on the last page still
    // leaves the document untouched.
    if (const auto problem = page->Validate()) {
      // The tab is selected first so that the field about to get focus is visible.
      tabs_->setCurrentIndex(i);
      problem->field->setFocus();
      if (report) QMessageBox::warning(this, windowTitle(), problem->message);
      return false;
    }
  }

  DocumentData& data = doc_.Data();
  OptionsPage::Impact impact = OptionsPage::Impact::None;
  for (int i = 0; i < PageCount(); ++i)
    if (const OptionsPage* page = Page(i)) impact = std::max(impact, page->Pending(data));
  // An OK with nothing changed takes no checkpoint, so it leaves no empty undo step.
  if (impact == OptionsPage::Impact::None) return true;

  // One undo step for the whole sheet. A snapshot that cannot be written
  // costs the undo step, not the user's edits.
  doc_.Checkpoint();
  // Pages whose Pending was None are applied too.
  for (int i = 0; i < PageCount(); ++i)
    if (const OptionsPage* page = Page(i)) page->Apply(data);

  switch (impact) {
    case OptionsPage::Impact::PageSize:
      // Uses the page size that the Page page has just written into the data.
      doc_.ApplyPageSize(data.pageWidth, data.pageHeight);
      break;
    case OptionsPage::Impact::Outlines: {
      // Lays the page out again (bands and positions may have changed) and
      // recomputes every object's outline.
      const CAxeScale x = data.axisX.scale;
      const CAxeScale y = data.axisY.scale;
      doc_.SetAxisScales(x, y);
      break;
    }
    case OptionsPage::Impact::Redraw:
      doc_.Changed();
      break;
    case OptionsPage::Impact::None:
      break;
  }
  return true;
}

void COptionsSheet::accept() {
  // When ApplyAll fails, the dialog stays open with the offending field focused.
  if (ApplyAll()) QDialog::accept();
}

}  // namespace tracemont
