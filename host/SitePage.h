#pragma once
// Opening a page of the Glimmerdeck site in the user's browser: the address
// is the site base for the interface language followed by one of the query
// strings, handed to xdg-open as one argument of a process started directly
// (no shell reads the address).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace gd {

class Languages;
class Settings;

// The site's root address, a build setting (ends with "/").
QString SiteRoot();
// The site base for a "Language" setting: the root, or the root followed by
// "de/" or "fr/". Any other value gets the English root, as the language
// tables do.
QString SiteBase(int32_t language);
// The base followed by `query`, limited to 519 characters.
QString SiteAddress(int32_t language, const QString& query);

// Starts `program` with `arguments` detached; false when it cannot be started.
using ProcessLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
bool StartDetached(const QString& program, const QStringList& arguments);

class SiteOpener {
 public:
  SiteOpener(Settings& settings, const Languages& languages, ProcessLauncher launch = StartDetached);

  // Opens the page whose query is English string `queryStringId` (3 or 5);
  // false when the browser could not be started.
  bool OpenSitePage(int queryStringId) const;

 private:
  Settings& settings_;
  const Languages& languages_;
  ProcessLauncher launch_;
};

}  // namespace gd
