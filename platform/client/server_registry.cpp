/*
 * Maps a programmatic identifier to an executable through small key=value registration files. The
 * user's file sits under the XDG data home, and one more is looked for in each XDG data dir. The
 * lookup order is an environment variable, then the registration files with the user's first, then
 * a program beside the running application. WriteRegistration replaces the user's file atomically,
 * and RegisteredClasses lists every identifier whose file names an executable.
 */
#include "platform/client/server_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>

namespace tracemont {
namespace {

constexpr char kSubfolder[] = "velmora/automation";
constexpr char kExecKey[] = "Exec=";
constexpr char kNameKey[] = "Name=";

QString DataHome() {
  const QString set = qEnvironmentVariable("XDG_DATA_HOME");
  // Following the XDG base directory rules, a relative XDG_DATA_HOME is ignored.
  if (!set.isEmpty() && QDir::isAbsolutePath(set)) return set;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

// The value of a key= line of a registration file, or empty.
QString ValueOf(const QString& file, const char* key) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&f);
  const QLatin1String prefix(key);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    // The first matching line wins and its value is trimmed. The '=' in the key keeps, for
    // example, "Names=" from matching "Name=".
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
  }
  return {};
}

QString ExecOf(const QString& file) { return ValueOf(file, kExecKey); }

// The user's folder is always first, and SystemRegistrationFiles relies on that by skipping index
// 0.
QStringList RegistrationFolders() {
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  // An unset or empty variable gives the two default folders.
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  QStringList folders{DataHome() + QLatin1Char('/') + QLatin1String(kSubfolder)};
  for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    folders << dir + QLatin1Char('/') + QLatin1String(kSubfolder);
  return folders;
}

bool IsProgram(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && info.isFile() && info.isExecutable();
}

}  // namespace

QString RegistrationFile(const QString& progId) {
  return DataHome() + QLatin1Char('/') + QLatin1String(kSubfolder) + QLatin1Char('/') + progId;
}

QStringList SystemRegistrationFiles(const QString& progId) {
  QStringList files;
  const QStringList folders = RegistrationFolders();
  for (qsizetype i = 1; i < folders.size(); ++i) files << folders[i] + QLatin1Char('/') + progId;
  return files;
}

std::vector<RegisteredClass> RegisteredClasses() {
  std::vector<RegisteredClass> found;
  for (const QString& folder : RegistrationFolders()) {
    const QStringList ids = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& id : ids) {
      // A later folder cannot replace an identifier already found. Because a registration without
      // an executable is skipped before it is recorded, a broken user file does not hide a working
      // system one for the same identifier.
      const bool known = std::any_of(found.begin(), found.end(),
                                     [&](const RegisteredClass& c) { return c.progId == id; });
      const QString file = folder + QLatin1Char('/') + id;
      const QString exec = ExecOf(file);
      if (known || !IsProgram(exec)) continue;
      const QString name = ValueOf(file, kNameKey);
      found.push_back({id, name.isEmpty() ? id : name, exec});
    }
  }
  // Listing order across folders is lost; the result is ordered by identifier only.
  std::sort(found.begin(), found.end(),
            [](const RegisteredClass& a, const RegisteredClass& b) { return a.progId < b.progId; });
  return found;
}

bool WriteRegistration(const QString& progId, const QString& executable, QString* error,
                       const QString& displayName) {
  const QString file = RegistrationFile(progId);
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
    if (error) *error = QStringLiteral("cannot make the folder of %1").arg(file);
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the target on commit, so readers never see a
  // half-written registration.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) {
    if (error) *error = out.errorString();
    return false;
  }
  QTextStream text(&out);
  text << "# Written by Tracemont at every start of its window: the program that\n"
          "# automation clients start for "
       << progId << ".\n[Automation Server]\nProgId=" << progId << '\n'
       << kExecKey << executable << '\n';
  // Without a Name line, readers fall back to the identifier as the display name.
  if (!displayName.isEmpty()) text << kNameKey << displayName << '\n';
  text.flush();
  if (!out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  return true;
}

QString OverrideVariable(const QString& progId) {
  // For "a.b.c" this gives "A_SERVER"; an identifier with no dot is used whole.
  return progId.section(QLatin1Char('.'), 0, 0).toUpper() + QStringLiteral("_SERVER");
}

ServerProgram FindServerProgram(const QString& progId) {
  const QString variable = OverrideVariable(progId);
  const QString set = qEnvironmentVariable(variable.toLatin1().constData());
  if (!set.isEmpty()) {
    // A variable that is set but names no executable is an error, and the registration files are
    // not tried.
    if (IsProgram(set)) return {set, {}};
    return {{}, QStringLiteral("%1 names %2, which is not an executable file").arg(variable, set)};
  }
  QStringList files{RegistrationFile(progId)};
  files << SystemRegistrationFiles(progId);
  for (const QString& file : files) {
    const QString exec = ExecOf(file);
    if (IsProgram(exec)) return {exec, {}};
  }
  // applicationDirPath needs an application object, so without one this last step is skipped.
  if (QCoreApplication::instance()) {
    // For an identifier "Foo.Bar" this looks for "foo" in the application's folder.
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           progId.section(QLatin1Char('.'), 0, 0).toLower();
    if (IsProgram(beside)) return {beside, {}};
  }
  return {{},
          QStringLiteral("no program serves %1: start Tracemont once so that it registers itself, "
                         "or set %2 to the path of the tracemont program")
              .arg(progId, variable)};
}

}  // namespace tracemont
