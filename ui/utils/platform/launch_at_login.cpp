#include "utils/platform/launch_at_login.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace kiv::ui {
namespace {

// The escapes of a string value in a desktop entry.
QString escapeStringValue(const QString& value) {
  QString escaped;
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '\\':
        escaped += QLatin1String("\\\\");
        break;
      case '\n':
        escaped += QLatin1String("\\n");
        break;
      case '\t':
        escaped += QLatin1String("\\t");
        break;
      case '\r':
        escaped += QLatin1String("\\r");
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// A file name for the entry: the application's name with anything but
// letters, digits, ".", "-" and "_" replaced.
QString entryFileName(const QString& appName) {
  QString name;
  for (const QChar c : appName) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
    name += plain ? c : QChar(u'_');
  }
  if (name.isEmpty() || name.startsWith(u'.')) name.prepend(QLatin1String("app"));
  return name + QLatin1String(".desktop");
}

}  // namespace

QString XdgAutostartEntry::execValue(const QString& program) {
  // Inside a quoted argument, '"', '`', '$' and '\' take a backslash; a
  // literal '%' is written "%%" so it is not read as a field code. The
  // string-value escapes apply on top of that.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  return escapeStringValue(quoted);
}

void XdgAutostartEntry::setup(const QString& appName, const QString& appPath) {
  appName_ = appName;
  appPath_ = appPath;
}

QString XdgAutostartEntry::entryPath() const {
  if (appName_.isEmpty()) return {};
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QLatin1String("/autostart/") + entryFileName(appName_);
}

bool XdgAutostartEntry::enable() {
  const QString path = entryPath();
  if (path.isEmpty() || appPath_.isEmpty()) return false;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  const QString entry = QLatin1String("[Desktop Entry]\nType=Application\nName=") +
                        escapeStringValue(appName_) + QLatin1String("\nExec=") +
                        execValue(appPath_) +
                        QLatin1String("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(entry.toUtf8());
  return file.commit();
}

bool XdgAutostartEntry::disable() {
  const QString path = entryPath();
  if (path.isEmpty()) return false;
  return !QFile::exists(path) || QFile::remove(path);
}

bool XdgAutostartEntry::isEnabled() const {
  const QString path = entryPath();
  return !path.isEmpty() && QFile::exists(path);
}

}  // namespace kiv::ui
