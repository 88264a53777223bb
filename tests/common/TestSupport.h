#pragma once
// Helpers shared by the tests: a fresh program folder with real databases,
// a notice service that records instead of showing, and login answers.

#include "core/WindowRegistry.h"
#include "platform/Notices.h"
#include "TimeScale.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QLineEdit;
class QMenu;
class QSize;
class QWidget;
class QProcess;

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace testing_support {

// A temporary program folder holding the three databases made from the
// shipped schema. AppGlobals starts empty with ProgramFolder and CatalogFile
// set; PELMORA_HOME points here. Everything is undone on destruction.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const;  // "Kesmere.MDB" -> full path
  QString catalog() const { return file(QStringLiteral("Kesmere.MDB")); }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
};

QString schemaSql(const QString& name);  // "Kesmere"
// Copies what the build lays out in the program folder besides the programs
// and the databases (help pages, button pictures, tip files) into `to`.
void copyProgramData(const QString& to);
// Creates a database file from the shipped schema.
bool makeDatabase(const QString& schemaName, const QString& path);
// Gives a plain database file a password (an exported copy replaces it).
bool encryptFile(const QString& path, const QString& key);

// Another program working on a database file: the sqlite3 shell in a
// process of its own, kept open between scripts so it can hold a
// transaction. Scripts run in order; each waits until the shell is done.
class OtherProgram {
 public:
  explicit OtherProgram(const QString& databasePath);
  ~OtherProgram();  // ends the shell (an open transaction rolls back)
  // Runs SQL statements; false when the shell reported an error.
  bool run(const QString& sql);
  QString errors;  // what the shell reported, all scripts

 private:
  std::unique_ptr<QProcess> shell_;
  int scripts_ = 0;
};

// For its lifetime the process works with an ordinary user's rights (root
// takes nobody's effective user ID), so file modes hold for it too.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser();
  ~AsOrdinaryUser();
  bool ok() const { return ok_; }  // false: the rights could not be given up

 private:
  bool ok_ = true;
  bool switched_ = false;
};

// The size a window given `wanted` at its showing ends up with: the same,
// unless the screen's available area (less the window's frame) is smaller.
QSize sizeOnScreen(const QWidget* window, const QSize& wanted);

// A picture of one colour, encoded as a file of the format holds it.
QByteArray encodedPicture(const QColor& colour, const QSize& size = QSize(64, 48), const char* format = "PNG");

// Runs the event loop until cond holds; false after ms milliseconds (scaled).
bool waitUntil(const std::function<bool()>& cond, int ms = 15000);

// Replaces an edit's text by typing, as a user would (key events reach the
// bound field the way real typing does).
void typeInto(QLineEdit* edit, const QString& text);

// A right click on w at `at`: the menu it pops up, null when none shows.
QMenu* rightClickMenu(QWidget* w, QPoint at = {5, 5});
// A menu's items as "caption shortcut" lines.
QStringList menuItems(const QMenu* menu);
// Clicks the item of a shown menu by its caption; false when it has none.
bool clickMenuItem(QMenu* menu, const QString& caption);

struct RecordedMessage {
  QString caption;
  QString text;
  notices::Icon icon;
};

// Records every notice; answers questions from a queue (default: the
// fallback answer). Installed for its lifetime.
class ScriptedNotices : public notices::Service {
 public:
  ScriptedNotices();
  ~ScriptedNotices() override;
  std::vector<RecordedMessage> messages;
  std::deque<notices::Answer> answers;
  notices::Answer fallback = notices::Answer::Yes;
  std::deque<QString> fileNames;  // answers for the file and folder choosers
  // Answers for the colour chooser, nothing for a cancel; when empty it
  // confirms the colour it was given.
  std::deque<std::optional<QColor>> colours;
  notices::Answer message(QWidget*, const QString& caption, const QString& text, notices::Icon icon,
                          notices::Buttons buttons) override;
  QString openFileName(QWidget*, const QString&, const QString&, const QString&, int*) override;
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&, int*) override;
  QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override;
  QString folder(QWidget*, const QString&, const QString&) override;
  // The font chooser answers from this queue, else keeps the initial choice.
  std::deque<QFont> fonts;
  std::optional<QColor> colour(QWidget*, const QColor&) override;
  std::optional<QFont> font(QWidget*, const QFont&) override;
  bool saw(const QString& textPart) const;
};

// Installs a ScriptedNotices for its lifetime, then puts back the previous service.
class InstalledNotices {
 public:
  InstalledNotices();
  ~InstalledNotices();
  ScriptedNotices* operator->() { return notices_; }
  ScriptedNotices& get() { return *notices_; }

 private:
  ScriptedNotices* notices_ = nullptr;
  std::unique_ptr<notices::Service> previous_;
};

// The position of request type R in windows::Request, to compare sequences
// of requests in one expectation.
template <class R>
size_t requestIndex() {
  return windows::detail::indexOf<R>();
}

// Records every window request instead of opening windows, with the
// AppGlobals request fields as the window would have read them. Installed
// for its lifetime.
struct RecordedRequest {
  windows::Request request;
  QString currentFile;
  int openPictureId = 0;
  template <class R>
  const R* as() const {
    return std::get_if<R>(&request);
  }
  template <class R>
  bool is() const {
    return std::holds_alternative<R>(request);
  }
};

class RecordedRequests {
 public:
  // opens: the requests that open their window as well.
  explicit RecordedRequests(std::function<bool(const windows::Request&)> opens = {});
  ~RecordedRequests();
  RecordedRequests(const RecordedRequests&) = delete;
  RecordedRequests& operator=(const RecordedRequests&) = delete;
  std::vector<RecordedRequest> all;
  size_t size() const { return all.size(); }
  bool empty() const { return all.empty(); }
  const RecordedRequest& operator[](size_t i) const { return all.at(i); }
  void clear() { all.clear(); }
  // The request types in order (see requestIndex).
  std::vector<size_t> indexes() const {
    std::vector<size_t> out;
    for (const RecordedRequest& r : all) out.push_back(r.request.index());
    return out;
  }
  // The requests of one type, in order.
  template <class R>
  std::vector<R> of() const {
    std::vector<R> out;
    for (const RecordedRequest& r : all)
      if (const R* x = r.as<R>()) out.push_back(*x);
    return out;
  }

 private:
  windows::Recorder previous_;
};

// Requests that show the catalogue's forms (record forms, list editors,
// groups editor, group chooser).
bool catalogueForm(const windows::Request& r);

// A stand-in for the main window as the windows' host: records what the
// windows ask of it. Installed for its lifetime.
class RecordingHost : public windows::Host {
 public:
  RecordingHost();
  ~RecordingHost() override;
  QMainWindow* mainWindow() override { return nullptr; }
  void place(QWidget* w, const QString& caption, windows::Placement placement) override {
    placed.push_back({w, caption, placement});
  }
  void addOpenedItem(const QString& caption) override { openedItems << caption; }
  void removeOpenedItem(const QString& caption) override { openedItems.removeOne(caption); }
  void addWindowItem(const QWidget* window, const QString& caption) override {
    windowItems.push_back({window, caption});
  }
  void removeWindowItem(const QWidget* window) override {
    std::erase_if(windowItems, [window](const WindowItem& i) { return i.window == window; });
  }
  void setLastViewedItem(const QString& item) override { lastViewedItem = item; }
  void setStatusPanel(int panel, const QString& text, int width) override {
    statusPanels[panel] = text;
    if (width >= 0) statusWidths[panel] = width;
  }
  int selectedId(Kind k) const override { return selectedIds[size_t(k)]; }
  void clearSelectedMediaIds() override { ++mediaIdsCleared; }
  void reloadTree(Kind k) override { reloaded.push_back(k); }
  QTreeWidget* catalogTree(Kind k) override { return trees[size_t(k)]; }
  QFont treeLabelFont() const override { return labelFont; }
  void setTreeSorted(Kind k, bool sorted) override { treeSorted[size_t(k)] = sorted; }
  bool isTreeSorted(Kind k) const override { return treeSorted[size_t(k)]; }
  void nodeSelected(Kind k) override { selectedIn.push_back(k); }
  bool saveCurrentFile() override { return false; }
  bool imageSaved() const override { return false; }
  void clearImageSaved() override {}
  void showAlbumThumbnails() override { ++albumThumbnails; }
  QStringList playQueue() const override { return queue; }
  void selectOpenedItem(const QString& caption) override { selectedItem = caption; }
  void setMainCaption(const QString& caption) override { mainCaption = caption; }
  bool savePicture(QWidget* window) override {
    savedWindows.push_back(window);
    return saveAnswer;
  }
  void setPagerWidth(int width) override { pagerWidth = width; }
  int childWindowCount() const override { return childWindows; }

  struct Placed {
    QWidget* window;
    QString caption;
    windows::Placement placement;
  };
  std::vector<Placed> placed;
  QStringList openedItems;
  struct WindowItem {
    const QWidget* window;
    QString caption;
  };
  std::vector<WindowItem> windowItems;
  QString lastViewedItem;
  QString statusPanels[5];
  int statusWidths[5] = {-1, -1, -1, -1, -1};
  int albumThumbnails = 0;
  QString selectedItem;
  QString mainCaption;
  std::vector<QWidget*> savedWindows;  // picture windows that asked for the Save command
  bool saveAnswer = false;             // what that command answers
  int pagerWidth = -1;
  int childWindows = 1;
  int mediaIdsCleared = 0;
  std::vector<Kind> reloaded;
  QFont labelFont{QStringLiteral("Liberation Sans")};
  std::array<int, 5> selectedIds{-1, -1, -1, -1, -1};  // by kind
  QStringList queue;
  std::array<QTreeWidget*, 5> trees{};  // what catalogTree hands out; none unless a test sets them
  std::array<bool, 5> treeSorted{};
  std::vector<Kind> selectedIn;

 private:
  windows::Host* previous_ = nullptr;
};

}  // namespace testing_support
