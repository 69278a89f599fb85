/*
 * Keeps one constant table of the program's menu and tool-bar commands and derives display strings
 * from it. Each row pairs a cmd id with its menu text and a status text made of a long part, a
 * newline and a short part. Commands hands out the whole table and FindCommand searches it by id.
 * StatusLine and ToolTip split a row's status text at its first newline, and ToolTip falls back to
 * the menu text, cleaned by StripMenu, when the short part is missing. Nothing here is mutable, so
 * the functions can be called in any order.
 */
#include "app/command_table.h"

#include <algorithm>

#include "base/colours.h"
#include "model/distribution_settings.h"

namespace tracemont {
namespace {

// Rows are grouped as the menus are, and this order is the order Commands() returns. A cmd id with
// no row here, such as kCopyColoured or kFirstRecentFile, makes FindCommand return nullptr. Lookup
// is by id alone, so two rows may share a status text, as kInformation and kDensityInformation do.
// If an id were listed twice, only its first row would ever be found. Menu texts mark the mnemonic
// letter with '&' and put a shortcut after a tab; StripMenu removes both for tool tips.
constexpr CommandInfo kCommands[] = {
    // File
    {cmd::kFileNew, "&New\tCtrl+N", "Create a new document\nNew"},
    {cmd::kFileOpen, "&Open...\tCtrl+O", "Open an existing document\nOpen"},
    {cmd::kFileSave, "&Save\tCtrl+S", "Save the active document\nSave"},
    {cmd::kFileSaveAs, "Save &As...", "Save the active document with a new name\nSave As"},
    {cmd::kSavePointsAs, "Save Points As...", "Save only points in text file\nSave Points"},
    {cmd::kPageSetup, "Page Set&up...", "Change the printing options\nPage Setup"},
    {cmd::kFilePrint, "&Print...\tCtrl+P", "Print the active document\nPrint"},
    {cmd::kPrintPreview, "Print Pre&view", "Display full pages\nPrint Preview"},
    {cmd::kExportPage, "&Export Page...",
     "Save the page as a picture: PNG, SVG or PDF\nExport Page"},
    {cmd::kAppExit, "E&xit", "Quit the application; prompts to save documents\nExit"},
    // Edit
    {cmd::kUndo, "&Undo\tCtrl+Z", "Undo the last action\nUndo"},
    {cmd::kRedo, "&Redo\tCtrl+Y", "Redo the previously undone action\nRedo"},
    {cmd::kCopyPlot, "Copy Plot", "Copy plot and put it on the Clipboard\nCopy Plot"},
    {cmd::kCopySelected, "Copy Selected", "Copy only points  to the Clipboard\nCopy Points"},
    {cmd::kPastePoints, "Paste Points",
     "Add a series of points from text on the Clipboard\nPaste Points"},
    {cmd::kUnselectAll, "Unselect All", "Unselect all areas\nUnselect All"},
    {cmd::kRemoveSelectedObjects, "Remove Selected Objects",
     "Remove all selected objects (serieses, areas, functions)\nRemove Selected Objects"},
    {cmd::kCombinePoints, "Combine Points", "Combine serieses of points in one\nCombine Points"},
    {cmd::kEraseAll, "Erase All", "Erase everything\nErase All"},
    // Points
    {cmd::kAddFromFile, "Add Points from File...",
     "Add a series of points read from a text file\nAdd from File"},
    {cmd::kAddFromTable, "Add Points from Table...",
     "Add a series of points typed into a table\nAdd from Table"},
    {cmd::kAddFromPicture, "Add Points from Picture",
     "Digitize new series of points from background picture\nAdd Points  from Picture"},
    {cmd::kCalibratePicture, "Calibrate Picture...",
     "Make the plot's axes follow the background picture's: click reference points or read the "
     "axes off it\nCalibrate Picture"},
    {cmd::kAddFromScreen, "Add Points from Screen",
     "Digitize new series of points from screen\nAdd Points  from Screen"},
    {cmd::kRemoveAllSelectedPoints, "Remove All Selected Points",
     "Remove the points of every colour inside the selected areas\nRemove All Selected Points"},
    {cmd::kRemoveColoredPoints, "Remove Colored Points",
     "Remove the points of the current colour inside the selected areas\nRemove Colored Points"},
    {cmd::kTransformSelected, "Transformation...",
     "Transform selected points to new series\nTransform Selected Points"},
    {cmd::kTransformAll, "Transformation of Colored Points...",
     "Transform the selected points of the current colour to new series\nTransform Colored Points"},
    // Functions and statistics
    {cmd::kApproximation, "Approximation...",
     "Build aproximation function on all selected points\nFunction on Selected Points"},
    {cmd::kFunctionOnColored, "Function on Colored Points",
     "Build aproximation function on selected points with current color\nFunction on Colored "
     "Points"},
    {cmd::kFormula, "Formula...", "Build function on formula\nFunction on Formula"},
    {cmd::kCorrelation, "Correlation",
     "Correlation of the points in the selected areas\nCorrelation"},
    // View
    {cmd::kPointsEditor, "Points Editor", "Visual redact points\nPoints Editor"},
    {cmd::kOccupation, "Points Occupation", "Points occupation\nPoints Occupation"},
    {cmd::kDistribution, "Distribution", "Density distribution of the points\nDistribution"},
    {cmd::kDiagram, "Diagram", "Diagram of the points on squares\nDiagram"},
    {cmd::kDensityRanges, "Density Ranges",
     "Fill the cells of the chosen density range\nDensity Ranges"},
    {cmd::kPointsColour, "Points Color",
     "Density tones mixed from the colours of the points\nPoints Color"},
    {cmd::kVectors, "Vectors", "Show the density gradient as vectors\nVectors"},
    {cmd::kSelectOutside, "Select Outside",
     "Density ranges traced outward from the click\nSelect Outside"},
    {cmd::kGroupCircles, "Points Groups Circles",
     "Circles sized by the points in each cell\nPoints Groups Circles"},
    {cmd::kCellNumbers, "Points in Cell Numbers",
     "Write the number of points in each cell\nPoints in Cell Numbers"},
    {cmd::kTrendLines, "Trands Lines", "Trend line of the points in each cell\nTrands Lines"},
    {cmd::kPointsConnection, "Points Connection", "Connect all points by lines\nPoints Connection"},
    {cmd::kShowPicture, "Show Picture", "Show background picture\nShow Picture"},
    {cmd::kZoomIn, "Zoom &In\tCtrl++",
     "Enlarge the view (Ctrl+wheel zooms about the pointer)\nZoom In"},
    {cmd::kZoomOut, "Zoom &Out\tCtrl+-", "Reduce the view\nZoom Out"},
    {cmd::kActualSize, "&Actual Size\tCtrl+0",
     "Show the page at the screen's own size\nActual Size"},
    {cmd::kLoupe, "&Loupe",
     "Show the pixels round the pointer enlarged while placing or erasing points\nLoupe"},
    {cmd::kColorFilledAreas, "Color Filled Areas", "Fill areas with color\nColor Filled Areas"},
    {cmd::kAreasMarks, "Areas Marks", "Draw areas marks to erase and edit\nAreas Marks"},
    {cmd::kLegend, "Legend", "Paint the 'Legend' \nLegend"},
    {cmd::kGrid, "Grid", "Show the page grid\nGrid"},
    {cmd::kFitSize, "&Fit Size", "Fit plot size on full workspace\nFit Size"},
    {cmd::kOptions, "&Options...", "Change plot properties\nOptions"},
    {cmd::kScalesWindow, "Scales", "Show/Hide 'Scales' window\nScales"},
    {cmd::kFiltersWindow, "Filters", "Show/Hide 'Filters' window\nFilters"},
    {cmd::kStandardBar, "Standart toolbar", "Show or hide the standard toolbar\nToggle Toolbar"},
    {cmd::kPointsBar, "Points toolbar", "Show or hide the points toolbar\nToggle Points Toolbar"},
    {cmd::kEditorBar, "Editor toolbar", "Show/Hide the 'Editor' toolbar\nEditor Toolbar"},
    {cmd::kObjectsBar, "Objects toolbar", "Show/Hide the 'Objects' toolbar\nObjects Toolbar"},
    {cmd::kRefresh, "&Refresh", "Repaint the plot\nRefresh"},
    // Tools
    {cmd::kPointsOnLines, "Points on Lines",
     "Create new serie and draw points on straight lines\nPoints on Lines"},
    {cmd::kDropPoints, "Drop Points", "Create new serie and drop points\nDrop Points"},
    {cmd::kRectArea, "Rectangle Area",
     "Create new rectangle area to move and edit\nRectangle Area"},
    {cmd::kIrregularArea, "Irregular Area",
     "Create new irregular area to move and edit\nIrregular Area"},
    {cmd::kCommentaryTool, "Commentary",
     "Create new text commentary or edits existing\nCommentary"},
    {cmd::kErasePoints, "Erase Points", "Erase colored or all plot points\nErase Points"},
    {cmd::kInformation, "Information",
     "Show information on areas, points serieses and functions\nInformation"},
    {cmd::kDensityInformation, "Density Information",
     "Show information on areas, points serieses and functions\nInformation"},
    {cmd::kRemoveAreaAndFunction, "Remove Area and Function",
     "Remove the area or function under cursor\nRemove Area and Function"},
    {cmd::kSelectArea, "Select Area", "Select the area, move points\nSelect Area"},
    {cmd::kMagnifier, "Magnifier",
     "Change scale and view all area with magnifying glass.\nMagnifying glass."},
    {cmd::kAxisX, "Axis X", "Scale of the X axis\nAxis X"},
    {cmd::kAxisY, "Axis Y", "Scale of the Y axis\nAxis Y"},
    {cmd::kPointsSize, "Points size", "Size of new points\nPoints size"},
    // Colours and shapes
    {cmd::kBlackPoints, "Black Points", "Draw black points\nBlack"},
    {cmd::kBluePoints, "Blue Points", "Draw blue points\nBlue"},
    {cmd::kGreenPoints, "Green Points", "Draw green points\nGreen"},
    {cmd::kRedPoints, "Red Points", "Draw red points\nRed"},
    {cmd::kBrownPoints, "Brown Points", "Draw brown points\nBrown"},
    {cmd::kGrayPoints, "Gray Points", "Draw gray points\nGray"},
    {cmd::kRoundPoints, "Round points", "Draw round points\nRound points"},
    {cmd::kCrossPoints, "Crosses points", "Draw crosses\nCrosses points"},
    {cmd::kTrianglePoints, "Triangular points", "Draw triangles\nTriangular points"},
    // Help
    {cmd::kHelpTopics, "&Help Topics\tF1", "List Help topics\nHelp Topics"},
    {cmd::kContextHelp, "&What's This?\tShift+F1",
     "Display help for clicked on buttons, menus and windows\nHelp"},
    {cmd::kAbout, "&About Tracemont...",
     "Display program information, version number and copyright\nAbout"},
};

// Copies the menu text up to its first tab or its end and drops every '&', so the mnemonic mark
// and the shortcut both vanish. For example, "&Open...\tCtrl+O" becomes "Open..." and "Zoom
// &In\tCtrl++" becomes "Zoom In". The pointer must be non-null and null-terminated.
std::string StripMenu(const char* text) {
  std::string s;
  for (const char* p = text; *p && *p != '\t'; ++p)
    if (*p != '&') s.push_back(*p);
  return s;
}

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and no row is
// copied.
std::span<const CommandInfo> Commands() { return kCommands; }

// Scans linearly in table order. The returned pointer points into static storage and never
// dangles; nullptr means the id has no row.
const CommandInfo* FindCommand(int id) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [id](const CommandInfo& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

// Returns everything before the first newline. With no newline, find returns npos and substr(0,
// npos) returns the whole text, so a status text without a short part is shown in full. For
// example, "Create a new document\nNew" gives "Create a new document".
std::string StatusLine(const CommandInfo& command) {
  // Building the string needs a non-null statusText; every row of kCommands supplies one.
  const std::string s = command.statusText;
  return s.substr(0, s.find('\n'));
}

// Returns everything after the first newline, so "Paint the 'Legend' \nLegend" gives "Legend".
std::string ToolTip(const CommandInfo& command) {
  const std::string s = command.statusText;
  const auto newline = s.find('\n');
  // The fallback covers two cases: a text with no newline, and a text ending in one, where newline
  // + 1 equals the size and nothing follows. In both, the cleaned menu text stands in; "E&xit"
  // would give "Exit".
  if (newline == std::string::npos || newline + 1 >= s.size()) return StripMenu(command.menuText);
  return s.substr(newline + 1);
}

}  // namespace tracemont
