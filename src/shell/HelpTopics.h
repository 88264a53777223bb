#pragma once
// The help's topic list and the pure rules of the help window (bounds,
// caption, incremental search, page lookup), kept apart from the window so
// they can be checked without one.

#include <QString>
#include <QStringList>

#include <vector>

class TGlobals;

namespace help {

struct HelpTopic {
  QString title;
  int page;  // 1-based index into HelpPageFiles()
};

// The page files of the topic list, numbered from 1 by the topics.
const std::vector<QString>& HelpPageFiles();
// The topics in list order.
const std::vector<HelpTopic>& HelpTopics();
// The page file of each topic, indexed like HelpTopics().
QStringList TopicPages();
QStringList TopicTitles();

// Corrects stored bounds that would open the window far away or huge; the
// corrected values stay in the globals.
void ClampHelpBounds(TGlobals& g);
// "Help with " + the page path less its extension.
QString HelpCaption(const QString& helpPage);
// Incremental search: the first topic whose beginning equals the typed text
// ignoring case; no match keeps `current`; empty text selects the first.
int FindTopic(const QStringList& topics, const QString& typed, int current);
// Help pages are named with varying letter case; finds the file whatever
// the case of its name. Returns the path unchanged when nothing matches.
QString ResolveHelpPage(const QString& path);

}  // namespace help
