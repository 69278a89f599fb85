// Which program serves a programmatic identifier ("Tracemont.Document").
// The desktop program records itself at every start in a small file under
// the XDG data folder; clients read it back. An environment variable
// overrides the file, and a program beside the client is the last resort.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tracemont {

// $XDG_DATA_HOME/velmora/automation/<progId> (~/.local/share when the
// variable is not set).
QString RegistrationFile(const QString& progId);
// The other folders searched: each of $XDG_DATA_DIRS (/usr/local/share and
// /usr/share by default) with velmora/automation/<progId>.
QStringList SystemRegistrationFiles(const QString& progId);
// Records `executable` as the server of `progId` (with the name users know
// the class by, when given); false (with the reason) when the file cannot
// be written.
bool WriteRegistration(const QString& progId, const QString& executable, QString* error = nullptr,
                       const QString& displayName = QString());
// The environment variable that overrides the registration: the part of
// the identifier before its first dot, in capitals, with "_SERVER"
// (TRACEMONT_SERVER).
QString OverrideVariable(const QString& progId);

struct ServerProgram {
  QString path;   // empty when none was found
  QString error;  // why none was found
};

struct RegisteredClass {
  QString progId;
  QString name;  // the display name, else the identifier
  QString program;
};

// Every class with a registration naming an executable file (the user's
// first, then the system's; each identifier once), in identifier order.
std::vector<RegisteredClass> RegisteredClasses();

// The program to start for `progId`: the environment variable, else the
// first registration naming an executable file, else the program of the
// identifier's first part in lower case beside the client's own program.
ServerProgram FindServerProgram(const QString& progId);

}  // namespace tracemont
