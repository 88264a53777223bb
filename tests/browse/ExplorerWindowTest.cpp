// The explorer window over a temporary folder: filters, one instance, the
// folder and filter kept, the quick folder walk, "Add all", new folders,
// opening files, the drag it starts, the list other windows read and the
// room its icon style gives the names.
#include "ExplorerFixture.h"

#include "browse/NewFolder.h"
#include "core/ExplorerFiles.h"
#include "core/FileTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <vector>

using testing_support::RecordedRequests;

namespace {
QStringList sorted(QStringList l) {
  l.sort();
  return l;
}
}  // namespace

TEST_F(ExplorerFixture, MusicButtonListsMusicIgnoringLetterCase) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Folder - " + data.path());
  w->FMusicBtn->click();
  ASSERT_TRUE(settle(w));
  // "*.MP3" lists song.mp3; folders are always listed.
  EXPECT_EQ(sorted(listed(w)), QStringList({"my.folder", "song.mp3", "sub"}));
  EXPECT_EQ(w->CMBFILTER->currentText(), "Music Files (MP3)");
  EXPECT_EQ(AppGlobals.FilterIndex, 29);
  w->FAllBtn->click();
  EXPECT_EQ(listed(w).size(), 7);
  EXPECT_EQ(AppGlobals.FilterIndex, 37);
}

TEST_F(ExplorerFixture, OneWindowThatComesBackWhereItWas) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(AppGlobals.FindWindowOpen);
  EXPECT_EQ(windows::open(windows::ExplorerRequest{}), w);
  EXPECT_TRUE(windows::isWindowFor<windows::ExplorerRequest>(w));

  w->FTextBtn->click();
  ASSERT_TRUE(w->Shell->setFolder(data.filePath("sub")));
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(explorer(), nullptr);
  EXPECT_FALSE(AppGlobals.FindWindowOpen);

  w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->folder(), data.filePath("sub"));
  EXPECT_EQ(w->CMBFILTER->currentIndex(), 34);
  EXPECT_EQ(w->FileFilter(), FilterMasks()[34]);
}

TEST_F(ExplorerFixture, HistoryButtonsRevisitFolders) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  w->Shell->setFolder(data.filePath("sub"));
  w->Shell->setFolder(data.filePath("my.folder"));
  w->TBackBtn->click();
  w->TBackBtn->click();
  EXPECT_EQ(w->folder(), data.path());
  w->TFrwdBtn->click();
  EXPECT_EQ(w->folder(), data.filePath("sub"));
  EXPECT_EQ(w->History().lines().size(), 3);
  // Up goes by the tree or the list holding the focus.
  QApplication::setActiveWindow(w);
  w->Shell->currentView()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([w] { return w->Shell->listHasFocus(); }, 30000));
  w->FoldrUpBtn->click();
  EXPECT_EQ(w->folder(), data.path());
}

TEST_F(ExplorerFixture, QuickFolderButtonWalksTheList) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  w->FolderBtn->click();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, "Folder List Empty - Use Set Folder List on the Utilities Menu.");
  EXPECT_EQ(notes->messages[0].caption, notices::ApplicationTitle);
  delete w;

  ASSERT_TRUE(SaveFolderList(FolderListPath(), {FolderListLine(data.filePath("sub"), FilterNames()[29], 29),
                                                FolderListLine(data.path(), FilterNames()[37], 37)}));
  w = open();  // the list is read at each opening
  const std::pair<QString, int> want[] = {{data.filePath("sub"), 29}, {data.path(), 37}, {data.filePath("sub"), 29}};
  for (const auto& [folder, filter] : want) {
    w->FolderBtn->click();
    EXPECT_EQ(w->folder(), folder);
    EXPECT_EQ(w->CMBFILTER->currentIndex(), filter);
  }
  EXPECT_EQ(AppGlobals.FilterIndex, 29);
}

TEST_F(ExplorerFixture, AddAllOnlyWhereTheFilterHasATarget) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  for (int i : {30, 35, 36, 37}) {
    w->SelectFilter(i);
    EXPECT_FALSE(w->TAddFldrBtn->isEnabled()) << i;
  }
  w->SelectFilter(29);
  EXPECT_TRUE(w->TAddFldrBtn->isEnabled());
}

TEST_F(ExplorerFixture, AddAllMarksTheListedFilesAndStartsTheBuilder) {
  AppGlobals.CurrentAlbum = QStringLiteral("Summer");
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  w->SelectFilter(33);  // an empty mask list: every file is listed
  ASSERT_TRUE(settle(w));
  ASSERT_EQ(listed(w).size(), 7);
  RecordedRequests requests;

  notes->answers = {notices::Answer::No};
  w->TAddFldrBtn->click();
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(selected(w).isEmpty());

  w->TAddFldrBtn->click();  // answered Yes
  EXPECT_EQ(notes->messages.back().text, "Do You want to Add these Files To Photo Album -  Summer ?");
  EXPECT_EQ(sorted(selected(w)), QStringList({"notes.txt", "photo.JPG", "song.mp3"}));
  const auto builders = requests.of<windows::BulkAddRequest>();
  ASSERT_EQ(builders.size(), 1u);
  EXPECT_EQ(builders[0].kind, Kind::Picture);
  const auto forms = requests.of<windows::RecordFormRequest>();
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].kind, Kind::Picture);
}

TEST_F(ExplorerFixture, NewFolderIsMadeOrTheFailureShown) {
  NewFolder1 = new TNewFolder1();
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  auto answer = [](const QString& text) {
    QTimer::singleShot(0, [text] {
      NewFolder1->Text1->setText(text);
      NewFolder1->OKBtn1Click();
    });
  };
  answer(data.filePath("Holiday"));
  w->TNewFldrBtnClick();
  EXPECT_TRUE(QDir(data.filePath("Holiday")).exists());
  EXPECT_TRUE(notes->messages.empty());

  // The parent is a file: the dialog takes the path, the making fails.
  answer(data.filePath("notes.txt/Inside"));
  w->TNewFldrBtnClick();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, "The Folder could not be Created - " + data.filePath("notes.txt/Inside"));
  EXPECT_FALSE(AppGlobals.Cancelled);

  // The dialog keeps itself open on a folder that is there already.
  QTimer::singleShot(0, [this] {
    NewFolder1->Text1->setText(data.filePath("sub"));
    NewFolder1->OKBtn1Click();
    NewFolder1->CancelBtnClick();
  });
  w->TNewFldrBtnClick();
  EXPECT_EQ(notes->messages.back().text, "Folder Already Exists at this Location - Please Enter a new Name.");
  EXPECT_FALSE(AppGlobals.Cancelled);
  delete NewFolder1;
}

TEST_F(ExplorerFixture, DoubleClickOpensTheFileOrEntersTheFolder) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  RecordedRequests requests;
  w->PTShellList1DblClick(data.filePath("song.mp3"), false);
  const auto players = requests.of<windows::PlayerRequest>();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0].file, data.filePath("song.mp3"));
  EXPECT_TRUE(AppGlobals.OpenFromFile);
  w->PTShellList1DblClick(data.filePath("sub"), true);
  EXPECT_EQ(w->folder(), data.filePath("sub"));
}

TEST_F(ExplorerFixture, DragCarriesTheFilesAndNamesItsSource) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  w->FAllBtn->click();
  QModelIndexList picked;
  for (int i = 0; i < w->count(); ++i)
    if (w->caption(i) == QLatin1String("song.mp3") || w->caption(i) == QLatin1String("photo.JPG"))
      picked << w->Shell->item(i);
  ASSERT_EQ(picked.size(), 2);
  std::unique_ptr<QMimeData> data1(w->Shell->proxy()->mimeData(picked));
  ASSERT_TRUE(data1);
  QStringList urls;
  for (const QUrl& u : data1->urls()) urls << u.toLocalFile();
  EXPECT_EQ(sorted(urls), sorted({data.filePath("photo.JPG"), data.filePath("song.mp3")}));
  EXPECT_EQ(sorted(ExplorerDragFiles(data1.get())), sorted(urls));

  EXPECT_TRUE(IsExplorerDrag(data1.get(), w->PTShellList1));
  EXPECT_TRUE(IsExplorerDrag(data1.get(), w->PTShellList1Details));
  EXPECT_FALSE(IsExplorerDrag(data1.get(), nullptr));  // another program's drag
  EXPECT_FALSE(IsExplorerDrag(data1.get(), w->PTShellTree1));
  // The catalogue trees know the list by its name: both styles carry it.
  EXPECT_TRUE(windows::isExplorerFileList(w->PTShellList1));
  EXPECT_TRUE(windows::isExplorerFileList(w->PTShellList1Details));
  EXPECT_FALSE(windows::isExplorerFileList(w->PTShellTree1));
  QMimeData plain;
  plain.setUrls({QUrl::fromLocalFile(data.filePath("song.mp3"))});
  EXPECT_FALSE(IsExplorerDrag(&plain, w->PTShellList1));
  delete w;
  EXPECT_FALSE(IsExplorerDrag(data1.get(), nullptr));
  EXPECT_EQ(OpenExplorerFileList(), nullptr);
}

namespace {
// The explorer's view styles one after the other.
class ExplorerStyles : public ExplorerFixture {
 protected:
  // The explorer, room enough for every item, listing every file of the
  // folder (else of the fixture's).
  TMDIChild8* openOnAllFiles(const QString& folder = {}) {
    TMDIChild8* w = open();
    if (!w) return nullptr;
    w->resize(900, 600);
    if (!folder.isEmpty() && !w->Shell->setFolder(folder)) return nullptr;
    w->FAllBtn->click();
    return settle(w) && QTest::qWaitForWindowExposed(w->window()) ? w : nullptr;
  }
};
}  // namespace

// With the mouse, in each of the four styles: a press on a picked file and a
// move past the drag distance drag all the picked files; a press on empty
// space and the same move draw the band, which picks what it covers and
// drags nothing. (The drop on the trees is in the shell's tests.)
TEST_F(ExplorerStyles, APressOnAFileDragsThePickAndEmptySpaceDrawsTheBand) {
  TMDIChild8* w = openOnAllFiles();
  ASSERT_TRUE(w);
  QStringList dragged;
  int drags = 0;
  QObject::connect(w->Shell, &ShellPane::dragStarted, w, [&] {
    ++drags;
    dragged = sorted(selected(w));
    EXPECT_TRUE(w->Dragging);
  });
  const int far = 3 * QApplication::startDragDistance();
  const auto pressMoveRelease = [&](QWidget* on, QPoint from, QPoint to) {
    QTest::mousePress(on, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(on, from + (to - from) * step / 4);
    QTest::mouseRelease(on, Qt::LeftButton, {}, to);
  };

  const struct {
    GlowButton* button;
    const char* style;
  } styles[] = {{w->IconsLargBtn, "large icons"},
                {w->IconsSmallBtn, "small icons"},
                {w->IconListBtn, "list"},
                {w->IconReportBtn, "details"}};
  for (const auto& [button, style] : styles) {
    SCOPED_TRACE(style);
    QTest::mouseClick(button, Qt::LeftButton);
    QAbstractItemView* view = w->Shell->currentView();
    QWidget* on = view->viewport();
    const auto centreOf = [&](const char* name) {
      for (int i = 0; i < w->count(); ++i)
        if (w->caption(i) == QLatin1String(name)) {
          const QModelIndex item = w->Shell->item(i);
          EXPECT_TRUE(QTest::qWaitFor([&] { return view->visualRect(item).isValid(); })) << name;
          return view->visualRect(item).center();
        }
      ADD_FAILURE() << "not listed: " << name;
      return QPoint();
    };
    const QPoint photo = centreOf("photo.JPG");
    QTest::mouseClick(on, Qt::LeftButton, {}, photo);
    QTest::mouseClick(on, Qt::LeftButton, Qt::ControlModifier, centreOf("song.mp3"));
    ASSERT_EQ(sorted(selected(w)), QStringList({"photo.JPG", "song.mp3"}));

    drags = 0;
    pressMoveRelease(on, photo, photo + QPoint(far, far));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(dragged, QStringList({"photo.JPG", "song.mp3"}));
    EXPECT_FALSE(w->Dragging);

    // Below and right of every item: the band up to the picture's centre.
    const QPoint empty = on->rect().bottomRight() - QPoint(8, 8);
    ASSERT_FALSE(view->indexAt(empty).isValid());
    drags = 0;
    pressMoveRelease(on, empty, photo);
    EXPECT_EQ(drags, 0);
    EXPECT_TRUE(selected(w).contains(QStringLiteral("photo.JPG"))) << selected(w).join('|').toStdString();
  }
}

TEST_F(ExplorerFixture, OtherWindowsReadAndMarkTheList) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  ExplorerFileList* list = OpenExplorerFileList();
  ASSERT_EQ(list, w);
  w->SelectFilter(29);
  for (int i = 0; i < list->count(); ++i)
    if (list->caption(i) == QLatin1String("song.mp3")) list->setSelected(i, true);
  EXPECT_EQ(selected(w), QStringList({"song.mp3"}));

  touch(data.filePath("sub/tune.MP3"));
  bool done = false;
  QStringList inSub;
  list->setFolder(data.filePath("sub"), [&] {
    done = true;
    for (int i = 0; i < list->count(); ++i) inSub << list->caption(i);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
  EXPECT_EQ(inSub, QStringList({"tune.MP3"}));
  EXPECT_EQ(list->path(0), data.filePath("sub/tune.MP3"));
}

TEST_F(ExplorerFixture, ThumbnailsOfTheOpenFolder) {
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  w->FPictBtn->click();
  RecordedRequests requests;
  w->TThumbBtn->click();
  const auto thumbs = requests.of<windows::ThumbnailRequest>();
  ASSERT_EQ(thumbs.size(), 1u);
  EXPECT_EQ(thumbs[0].mode, QLatin1Char('C'));
  EXPECT_EQ(thumbs[0].folder, data.path());
  EXPECT_EQ(thumbs[0].filter, FilterMasks()[31]);
  EXPECT_EQ(AppGlobals.ThumbFolder, data.path());
  // No window took it: nothing is left filling, so the button works again.
  EXPECT_FALSE(AppGlobals.ThumbFilling);
  w->TThumbBtn->click();
  EXPECT_EQ(requests.of<windows::ThumbnailRequest>().size(), 2u);
}

// In the large icon style every name has its room, whatever the size of
// the folder's other names: a short name on one line, a long one on two.
TEST_F(ExplorerFixture, LargeIconsGiveEveryNameItsRoom) {
  QDir root(data.filePath("root"));
  ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("root")));
  const QString longName = QStringLiteral("Summer at the harbour with the whole family");
  for (const QString& folder : {QStringLiteral("bin"), QStringLiteral("home"), QStringLiteral("media"), longName})
    ASSERT_TRUE(root.mkdir(folder));
  touch(root.filePath(QStringLiteral("x")));  // the last item, with the shortest name
  TMDIChild8* w = open();
  ASSERT_TRUE(w);
  w->resize(900, 600);
  ASSERT_TRUE(w->Shell->setFolder(root.path()));
  ASSERT_TRUE(settle(w));
  QTest::mouseClick(w->FAllBtn, Qt::LeftButton);
  QTest::mouseClick(w->IconsLargBtn, Qt::LeftButton);
  QListView* list = w->Shell->listView();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  ASSERT_EQ(w->count(), 5);
  const QFontMetrics fm(list->font());
  for (int row = 0; row < w->count(); ++row) {
    const QModelIndex item = w->Shell->item(row);
    const QString name = w->Shell->name(item);
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(item).isValid(); }));
    const QRect cell = list->visualRect(item);
    if (name == longName) {
      // Two lines of text below the icon.
      EXPECT_GE(cell.height(), list->iconSize().height() + 2 * fm.lineSpacing());
      EXPECT_GE(cell.width(), fm.horizontalAdvance(QStringLiteral("Summer at the")));
    } else {
      EXPECT_GT(cell.width(), fm.horizontalAdvance(name) + 6);
    }
  }
}

// Large icons run in rows whichever style was shown before (the list style
// runs in columns).
TEST_F(ExplorerStyles, LargeIconsRunInRowsAfterEveryOtherStyle) {
  TMDIChild8* w = openOnAllFiles();
  ASSERT_TRUE(w);
  QListView* list = w->Shell->listView();
  for (GlowButton* before : {w->IconsSmallBtn, w->IconListBtn, w->IconReportBtn}) {
    SCOPED_TRACE(before->toolTip().toStdString());
    QTest::mouseClick(before, Qt::LeftButton);
    QTest::mouseClick(w->IconsLargBtn, Qt::LeftButton);
    const QModelIndex first = w->Shell->item(0), second = w->Shell->item(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(second).isValid(); }));
    EXPECT_EQ(list->visualRect(second).top(), list->visualRect(first).top());
    EXPECT_GT(list->visualRect(second).left(), list->visualRect(first).right());
  }
}

// In the small icon and list styles a name is cut only when it is longer
// than its cell, whatever the folder's other names: the last item's,
// "t.jpg", is narrower than "a.jpg" in most fonts.
TEST_F(ExplorerStyles, SmallIconsAndListShowNamesWholeWhereTheyFit) {
  const QDir root(data.filePath("root"));
  ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("root")));
  const QString longName = QStringLiteral("Summer at the harbour with the whole family and all our friends.jpg");
  const QStringList whole{"a.jpg", "photo.jpg", "IMG_20240101_123456.jpg", "t.jpg"};
  for (const QString& name : whole + QStringList{longName}) touch(root.filePath(name));
  TMDIChild8* w = openOnAllFiles(root.path());
  ASSERT_TRUE(w);
  ASSERT_EQ(w->count(), 5);
  QListView* list = w->Shell->listView();

  // The room the style gives an item's text, as it paints it.
  struct Options : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
  } options;
  const auto textRoom = [&](const QModelIndex& item) {
    QStyleOptionViewItem opt;
    opt.initFrom(list->viewport());
    opt.widget = list;
    opt.font = list->font();
    opt.rect = list->visualRect(item);
    opt.decorationSize = list->iconSize();
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = list->textElideMode();
    options.initStyleOption(&opt, item);
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, list).width() - 2 * margin;
  };

  for (GlowButton* style : {w->IconsSmallBtn, w->IconListBtn}) {
    SCOPED_TRACE(style->toolTip().toStdString());
    QTest::mouseClick(style, Qt::LeftButton);
    const QFontMetrics fm(list->font());
    std::vector<QRect> cells;
    for (int row = 0; row < w->count(); ++row) {
      const QModelIndex item = w->Shell->item(row);
      const QString name = w->Shell->name(item);
      SCOPED_TRACE(name.toStdString());
      ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(item).isValid(); }));
      if (whole.contains(name)) {
        EXPECT_GE(textRoom(item), fm.horizontalAdvance(name));
      }
      // The long name is cut: no cell runs into another.
      for (const QRect& other : cells) {
        EXPECT_FALSE(other.intersects(list->visualRect(item)));
      }
      cells.push_back(list->visualRect(item));
    }
  }
}
