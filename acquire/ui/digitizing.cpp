/*
 * Connects the document to the digitizing runs on the windowed side: the border window over a
 * view, a run over the background picture and a run over grabbed screen pixels. Both runs prepare
 * limits and, given a dialog parent, show CDlgDigit with the pixels so the user can edit limits
 * and choose how the curve is picked out; only then is the run itself called with what the dialog
 * returned. A rejected dialog ends the run with null. A CurveChoice passed in seeds the dialog and
 * is overwritten with its result, so the next run starts where this one left off.
 */
#include "acquire/ui/digitizing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "acquire/ui/dlg_digit.h"
#include "app/command_table.h"
#include "base/colours.h"
#include "platform/border_window.h"
#include "platform/picture_loader.h"
#include "render/page_painter.h"

namespace tracemont {

BorderWindow* FindBorderWindow(QWidget& view) {
  // Only direct children are searched, so a border window belonging to a nested widget is not
  // taken for this view's.
  return view.findChild<BorderWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

void ShowBorderColour(BorderWindow& window, int colourCommand) {
  QString name;
  if (const CommandInfo* info = FindCommand(colourCommand)) {
    // "Red Points" and so on: the menu text without mnemonic or shortcut.
    std::string text = info->menuText;
    // Drops the shortcut after the tab and the mnemonic ampersands: "&Red Points\tCtrl+R" becomes
    // "Red Points". With no tab, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\t'));
    std::erase(text, '&');
    name = QString::fromStdString(text);
  }
  // An unknown command still sets the colour, with an empty name.
  window.SetColour(LineColourOfCommand(colourCommand), name);
}

BorderWindow& OpenBorderWindow(QWidget& view, int colourCommand, std::function<void()> onDigitize) {
  BorderWindow* window = FindBorderWindow(view);
  // Reuses the view's window when there is one, so repeated opens rebind the callback and colour
  // instead of stacking windows; the view as parent owns a new one.
  if (window == nullptr) window = new BorderWindow(&view);
  window->SetUser(std::move(onDigitize));
  ShowBorderColour(*window, colourCommand);
  // The view's client area is passed in global screen coordinates.
  const QRect client(view.mapToGlobal(QPoint(0, 0)), view.size());
  window->Open(client);
  return *window;
}

bool CanDigitizePicture(const CMainDoc& doc) {
  return doc.Data().editor.pictureShown != 0 && doc.SelectedAreaCount() > 0;
}

CPlotDot* DigitizePicture(CMainDoc& doc, const DigitizeStyle& style, int dpiX, int dpiY,
                          QWidget* dialogParent, CurveChoice* choice) {
  const SelectedRegion region(doc);
  // With nothing selected, null is returned before any rendering is done.
  if (region.IsEmpty()) return nullptr;
  DigitLimits limits = PictureLimits(doc, style.size);
  // The off-screen page: white with only the picture, placed as painted.
  const QtPicture* picture =
      BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder);
  const Rect page = PageRectOf(doc.Data());
  PixelBuffer pixels;
  PicturePlacement placement;
  // Without a loaded picture the layer is rendered from an empty buffer and a default placement.
  if (picture != nullptr) {
    pixels = ToPixelBuffer(picture->Image());
    placement = PlacePicture(picture->PixelSize(), picture->NaturalSize(), PlotRectOf(doc.Data()),
                             doc.Data().editor.pictureStretched != 0,
                             doc.Data().editor.pictureCentred != 0);
  }
  const PageRaster raster{dpiX, dpiY};
  // The page is rasterized at the given resolution, so layer pixels and raster.ToPlot agree on one
  // scale.
  const PixelBuffer layer = RenderPictureLayer(pixels, placement, page, raster);
  CurveChoice chosen = choice ? *choice : CurveChoice{};
  if (dialogParent != nullptr) {
    CDlgDigit dialog(limits, dialogParent);
    DigitPicture shown{layer, SearchRectOf(region, raster), style.colourCommand, dpiX, dpiY, true,
                       [&region, raster](Point p) { return region.Contains(raster.ToPlot(p)); }};
    dialog.SetPicture(std::move(shown), chosen);
    // On Cancel, null is returned and `choice` is left untouched.
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    limits = dialog.Limits();
    chosen = dialog.Choice();
    if (choice) *choice = chosen;
  }
  return DigitizeFromPicture(doc, layer, raster, style, limits, FileNameOf(doc.Data().editor.pictureFile),
                             chosen);
}

CPlotDot* DigitizeScreen(CMainDoc& doc, const DigitizeStyle& style, const QRect& screen,
                         Colour picked, QWidget* dialogParent, CurveChoice* choice) {
  // The rectangle goes in as left, top, right, bottom, with right and bottom one past the last
  // pixel: a 100-wide rectangle at x=10 gives 10 and 110.
  DigitLimits limits = ScreenLimits(
      doc, {screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()},
      style.size);
  const PixelBuffer grab = GrabScreen(screen);
  // The screen holding the rectangle's centre gives the resolution. Failing that, the primary
  // screen is used, and 96 dpi if there is no screen at all.
  QScreen* where = QGuiApplication::screenAt(screen.center());
  if (where == nullptr) where = QGuiApplication::primaryScreen();
  const int dpiX = where ? static_cast<int>(where->logicalDotsPerInchX()) : 96;
  const int dpiY = where ? static_cast<int>(where->logicalDotsPerInchY()) : 96;
  // The colour picked in the border window, traced as a picked colour with
  // what the last run chose besides.
  CurveChoice chosen = choice ? *choice : CurveChoice::Picked(picked);
  // A choice without a picked colour gets following turned on, as a first pick in the dialog does.
  // The border window's colour then always replaces any earlier pick, with the top byte masked
  // off.
  if (!chosen.picked) chosen.follow = true;
  chosen.picked = picked & 0xFFFFFFu;
  if (dialogParent != nullptr) {
    CDlgDigit dialog(limits, dialogParent);
    // The whole grab is searched, white is not skipped and no inside test is given, so the preview
    // keeps every traced pixel.
    dialog.SetPicture({grab, {0, 0, grab.width, grab.height}, style.colourCommand, dpiX, dpiY, false, {}},
                      chosen);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    limits = dialog.Limits();
    chosen = dialog.Choice();
    if (choice) *choice = chosen;
  }
  return DigitizeFromScreen(doc, grab, chosen, dpiX, dpiY, style, limits);
}

}  // namespace tracemont
