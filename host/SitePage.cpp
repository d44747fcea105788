/*
 * Builds the address of a site page and passes it to a launcher. SiteOpener fetches the query from
 * the English table whatever the interface language, while SiteAddress picks the base from the
 * language setting. That setting is read at each call, so a changed language applies to the next
 * page opened.
 */
#include "host/SitePage.h"

#include <QProcess>

#include "host/Languages.h"
#include "host/Settings.h"

#ifndef GD_SITE_BASE
#error "GD_SITE_BASE (the site's root address) is set by the build"
#endif

namespace gd {
namespace {

constexpr qsizetype kMaxAddressLength = 519;

}  // namespace

QString SiteRoot() {
  QString root = QStringLiteral(GD_SITE_BASE);
  if (!root.endsWith(u'/')) root += u'/';
  return root;
}

QString SiteBase(int32_t language) {
  switch (language) {
    case 1:
      return SiteRoot() + QStringLiteral("de/");
    case 2:
      return SiteRoot() + QStringLiteral("fr/");
    default:
      return SiteRoot();
  }
}

QString SiteAddress(int32_t language, const QString& query) {
  // The limit counts base and query together, so an overlong address loses the end of its query.
  return (SiteBase(language) + query).left(kMaxAddressLength);
}

bool StartDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

SiteOpener::SiteOpener(Settings& settings, const Languages& languages, ProcessLauncher launch)
    : settings_(settings), languages_(languages), launch_(std::move(launch)) {}

bool SiteOpener::OpenSitePage(int queryStringId) const {
  const std::string_view query = languages_.EnglishString(queryStringId);
  const QString address = SiteAddress(settings_.Get(kLanguage),
                                      QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size())));
  // With the default launcher, true means only that xdg-open started.
  return launch_(QStringLiteral("xdg-open"), QStringList{address});
}

}  // namespace gd
