/*
 * Reads and writes the program's settings through one QSettings store: the window placement kept
 * as a single formatted string, the loupe flag, and the recent-file list kept as keys File1 to
 * File10 in one group. Each change to the list reads it whole, edits it in memory and writes every
 * key back through WriteRecentFiles.
 */
#include "platform/app_settings.h"

#include <QFileInfo>

namespace tracemont {
namespace {

constexpr const char* kWindowPos = "Settings/WindowPos";
constexpr const char* kLoupe = "Settings/Loupe";
constexpr const char* kRecentGroup = "Recent File List";

}  // namespace

AppSettings::AppSettings() : settings_(QStringLiteral("Velmora"), QStringLiteral("Tracemont")) {}

AppSettings::AppSettings(const QString& iniPath) : settings_(iniPath, QSettings::IniFormat) {}

std::optional<WindowPlacement> AppSettings::WindowPos() const {
  const QVariant value = settings_.value(kWindowPos);
  if (!value.isValid()) return std::nullopt;
  return ParsePlacement(value.toString().toStdString());
}

void AppSettings::SetWindowPos(const WindowPlacement& placement) {
  settings_.setValue(kWindowPos, QString::fromStdString(FormatPlacement(placement)));
}

// An absent key counts as true, so the loupe shows on a first run.
bool AppSettings::LoupeShown() const { return settings_.value(kLoupe, true).toBool(); }

void AppSettings::SetLoupeShown(bool on) { settings_.setValue(kLoupe, on); }

// Empty and repeated entries are skipped, so File1 and File3 set with File2 missing give a list of
// two.
QStringList AppSettings::RecentFiles() const {
  QStringList files;
  settings_.beginGroup(kRecentGroup);
  for (int i = 1; i <= kMaxRecentFiles; ++i) {
    const QString file = settings_.value(QStringLiteral("File%1").arg(i)).toString();
    if (!file.isEmpty() && !files.contains(file)) files.append(file);
  }
  settings_.endGroup();
  return files;
}

// Keys past the list's end are removed, so shrinking a list of five to three deletes File4 and
// File5.
void AppSettings::WriteRecentFiles(const QStringList& files) {
  settings_.beginGroup(kRecentGroup);
  for (int i = 1; i <= kMaxRecentFiles; ++i) {
    const QString key = QStringLiteral("File%1").arg(i);
    if (i <= files.size())
      settings_.setValue(key, files[i - 1]);
    else
      settings_.remove(key);
  }
  settings_.endGroup();
}

void AppSettings::AddRecentFile(const QString& path) {
  // The absolute path lets one file reached by different relative paths be listed once; with ten
  // files listed, the new one goes first and the tenth is dropped.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  WriteRecentFiles(files);
}

void AppSettings::RemoveRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  // Compared in absolute form, matching how AddRecentFile stored it.
  files.removeAll(QFileInfo(path).absoluteFilePath());
  WriteRecentFiles(files);
}

}  // namespace tracemont
