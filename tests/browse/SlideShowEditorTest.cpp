// The slide show editor and chooser, offscreen: what the controls show and
// change, filling the tree from the main window's trees, saving and reading
// a show, and the chooser's answer.
#include "SlideShowFixture.h"

#include "browse/SlideShowEditor.h"
#include "browse/SlideShowChooser.h"
#include "core/MainWindowImages.h"
#include "browse/SlideShowTree.h"
#include "browse/SlideShowStore.h"
#include "browse/SlideView.h"
#include "platform/StyledWidgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

namespace {

// Each test gets its own open editor on the fixture's temporary catalogue. Tests drive the real
// widgets or call the handlers, then compare two views of the result: editor->Settings, which the
// editor keeps, and shown(), which is rebuilt from the widgets. Checking both catches a change
// that reaches one side but not the other.
class SlideShowEditorTest : public SlideShowFixture {
 protected:
  // The fixture's SetUp goes first, so that the defaults, the registered windows and the database
  // are in place when the editor is constructed.
  void SetUp() override {
    SlideShowFixture::SetUp();
    editor = new TMDIChild4();
    editor->show();
  }
  // GoogleTest calls TearDown before it destroys the fixture, so the editor goes while the
  // database and the notice recorder still exist.
  void TearDown() override { delete editor; }

  // Lists the column 0 texts of the direct children, in tree order. Callers index the result with
  // value(), which gives an empty string past the end, so a missing node fails the comparison
  // instead of crashing.
  static QStringList texts(const QTreeWidgetItem* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
    return out;
  }
  // What the controls show, as settings.
  SlideShowSettings shown() const {
    // Fields not overwritten below are copies and so compare equal to editor->Settings by
    // construction. A wrong colour therefore can't be found through shown(); it needs a look at
    // the edits' palettes.
    SlideShowSettings s = editor->Settings;  // colours are shown by the edits' colour alone
    // The button group's IDs are the stored values themselves; checkedId() is -1 when no button is
    // checked, which would show up as a mismatch.
    s.effectKind = editor->RDEFFECTItems->checkedId();
    s.transition = editor->ListBox1->currentRow();
    // Both time lists start at one second, so the value is the index plus one: index 2 means 3
    // seconds.
    s.transitionSeconds = editor->CMBTRTIME->currentIndex() + 1;
    s.pictureSeconds = editor->CMBSSTIME->currentIndex() + 1;
    s.frameWidth = editor->SSFrameScroll->value();
    s.borderWidth = editor->SSWinScroll->value();
    s.omitFrame = editor->CHKOMIT->isChecked();
    s.centre = editor->CHKSIZE->isChecked();
    s.windowShare = editor->RDWINDOWItems->checkedId();
    return s;
  }
  // Picks a stored show as a user would: refill the names, select the entry, then run the click
  // handler that reads the show. An unknown name fails here and returns before the handler, but
  // the ASSERT leaves this helper alone, so the calling test carries on.
  void chooseShow(const QString& name) {
    editor->FillShowNames();
    const int i = editor->CMBSSNAME->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    editor->CMBSSNAME->setCurrentIndex(i);
    editor->CMBSSNAMEClick();
  }

  TMDIChild4* editor = nullptr;
};

// Checks the state right after opening: the settings equal the start values and the controls agree
// with them.
TEST_F(SlideShowEditorTest, TheControlsShowTheValuesThatWillBeSaved) {
  const SlideShowSettings start = SlideShowSettings::editorStart();
  EXPECT_EQ(editor->Settings, start);
  EXPECT_EQ(shown(), start);
  // 212 names give the rows 0 to 211, the range that a stored transition is held to when a show is
  // read.
  EXPECT_EQ(editor->ListBox1->count(), 212);
  EXPECT_EQ(editor->ListBox1->item(0)->text(), QStringLiteral("Cross Fade"));
  EXPECT_EQ(editor->CMBSSTIME->itemText(0), QStringLiteral("1 Second"));
  EXPECT_EQ(editor->CMBSSTIME->itemText(29), QStringLiteral("30 Seconds"));
  EXPECT_EQ(editor->CMBSSNAME->lineEdit()->maxLength(), 25);
  // Colours: the frame red, border white, background green to grey.
  EXPECT_EQ(editor->SSText0->palette().color(QPalette::Base), QColor(255, 0, 0));
  EXPECT_EQ(editor->SSText4->palette().color(QPalette::Base), QColor(255, 255, 255));
  EXPECT_EQ(editor->SSText1->palette().color(QPalette::Base), QColor(0, 0x80, 0));
  EXPECT_EQ(editor->SSText3->palette().color(QPalette::Base), QColor(0x80, 0x80, 0x80));
}

// Runs one table of single changes. Comparing the whole settings struct, not just the changed
// field, is what shows that a control leaves the other values alone.
TEST_F(SlideShowEditorTest, EachControlChangesOnlyItsOwnValue) {
  // The act drives a widget of the editor; the expect function makes the same change to a plain
  // copy of the settings.
  struct Case {
    const char* what;
    std::function<void(TMDIChild4*)> act;
    std::function<void(SlideShowSettings&)> expect;
  };
  // The time rows show the offset between list and value: index 2 becomes 3 seconds, index 4
  // becomes 5 seconds. Radio buttons are found by ID, so button(2) must give effectKind 2.
  const Case cases[] = {
      {"effect", [](TMDIChild4* e) { e->RDEFFECTItems->button(2)->click(); }, [](SlideShowSettings& s) { s.effectKind = 2; }},
      {"transition", [](TMDIChild4* e) { e->ListBox1->setCurrentRow(40); }, [](SlideShowSettings& s) { s.transition = 40; }},
      {"transition time", [](TMDIChild4* e) { e->CMBTRTIME->setCurrentIndex(2); },
       [](SlideShowSettings& s) { s.transitionSeconds = 3; }},
      {"picture time", [](TMDIChild4* e) { e->CMBSSTIME->setCurrentIndex(4); },
       [](SlideShowSettings& s) { s.pictureSeconds = 5; }},
      {"frame width", [](TMDIChild4* e) { e->SSFrameScroll->setValue(7); }, [](SlideShowSettings& s) { s.frameWidth = 7; }},
      {"border width", [](TMDIChild4* e) { e->SSWinScroll->setValue(9); }, [](SlideShowSettings& s) { s.borderWidth = 9; }},
      {"omit frame", [](TMDIChild4* e) { e->CHKOMIT->click(); }, [](SlideShowSettings& s) { s.omitFrame = true; }},
      {"centre", [](TMDIChild4* e) { e->CHKSIZE->click(); }, [](SlideShowSettings& s) { s.centre = true; }},
      {"window share", [](TMDIChild4* e) { e->RDWINDOWItems->button(3)->click(); },
       [](SlideShowSettings& s) { s.windowShare = 3; }},
      {"frame colour", [](TMDIChild4* e) { QTest::mouseClick(e->SSText0, Qt::LeftButton); },
       [](SlideShowSettings& s) { s.frameColor = RGBColor(1, 2, 3); }},
      {"background to", [](TMDIChild4* e) { QTest::mouseClick(e->SSText3, Qt::LeftButton); },
       [](SlideShowSettings& s) { s.backgroundTo = RGBColor(1, 2, 3); }},
  };
  for (const Case& c : cases) {
    // Settings are reset first and then pushed into the controls. Without the second step the
    // widgets would still show the previous case's change, and shown() would differ in a field
    // that this case never touched.
    editor->Settings = SlideShowSettings::editorStart();
    editor->ShowEffectSettings();
    // The two colour cases expect (1, 2, 3) as the colour picked after the click, so it is
    // supplied afresh on each pass.
    notes->colours = {QColor(1, 2, 3)};
    // Copied after the reset and before the act, so the one difference is what c.expect adds.
    SlideShowSettings expected = editor->Settings;
    c.expect(expected);
    c.act(editor);
    EXPECT_EQ(editor->Settings, expected) << c.what;
    EXPECT_EQ(shown(), expected) << c.what;
  }
  // The first edit has two jobs: its base colour shows the frame colour and its text shows the
  // frame width. The width case had set 7; the later resets brought it back to 0, and moving the
  // scroll bar to 4 must update the text at once.
  EXPECT_EQ(editor->SSText0->text(), QStringLiteral("0"));
  editor->SSFrameScroll->setValue(4);
  EXPECT_EQ(editor->SSText0->text(), QStringLiteral("4"));
}

TEST_F(SlideShowEditorTest, FillsFromTheMainWindowsTreeOnTheActivePage) {
  FakeCatalogHost host;
  QTreeWidgetItem* trip = host.addList(Kind::Picture, QStringLiteral("2004-Trip"));
  // The name itself holds " - ", the separator seen in the node texts. Path and ID must still come
  // through whole.
  auto* a = host.addItem(trip, QStringLiteral("Artist - Title"), QStringLiteral("/p/Artist - Title.jpg"), 11);
  auto* b = host.addItem(trip, QStringLiteral("b"), QStringLiteral("/p/b.jpg"), 12);
  // The list "2004" is a prefix of "2004-Trip". A lookup by partial name, or one that cuts at the
  // dash, would bring in c.
  host.addItem(host.addList(Kind::Picture, QStringLiteral("2004")), QStringLiteral("c"), QStringLiteral("/p/c.jpg"), 13);
  QTreeWidgetItem* rock = host.addList(Kind::Music, QStringLiteral("Rock"));
  auto* song = host.addItem(rock, QStringLiteral("song"), QStringLiteral("/m/song.mp3"), 5);

  host.showPage(Kind::Picture);
  EXPECT_EQ(ActiveCatalogPage(), Kind::Picture);
  editor->SSAddFileBtnClick();  // nothing selected
  EXPECT_TRUE(notes->saw(QStringLiteral("Please Select File to Add to Slide Show")));
  // b is selected before a, yet a is expected first: the pictures are added in the order of the
  // tree, not of the selection.
  b->setSelected(true);
  a->setSelected(true);
  editor->SSAddFileBtnClick();
  EXPECT_EQ(slidetree::Pictures(editor->TreeView1),
            (std::vector<SlideShowItem>{{"/p/Artist - Title.jpg", 11}, {"/p/b.jpg", 12}}));

  // Music needs three nodes in its tree before the button adds; a drop does not ask.
  host.showPage(Kind::Music);
  // Rock and its song make two nodes, one short of the three the button needs, so the click adds
  // nothing although the song is selected. The drop then adds it.
  song->setSelected(true);
  editor->SSAddFileBtnClick();
  EXPECT_TRUE(slidetree::Audio(editor->TreeView1).empty());
  editor->TreeView1DragDrop();
  EXPECT_EQ(slidetree::Audio(editor->TreeView1), (std::vector<SlideShowItem>{{"/m/song.mp3", 5}}));
  host.showPage(Kind::Document);
  editor->TreeView1DragDrop();
  // A drop from the Document page adds nothing. The five nodes are the two roots, two pictures and
  // one audio file.
  EXPECT_EQ(slidetree::NodeCount(editor->TreeView1), 5);

  // The whole current album, also one whose name holds "-".
  editor->SSDelAllBtnClick();
  // The Document page is still active here, so adding the whole album goes by CurrentAlbum and not
  // by the page shown.
  AppGlobals.CurrentAlbum = QStringLiteral("2004-Trip");
  editor->SSAddAllBtnClick();
  EXPECT_EQ(slidetree::Pictures(editor->TreeView1).size(), 2u);
  AppGlobals.CurrentAlbum = QStringLiteral("Nowhere");
  editor->SSAddAllBtnClick();
  EXPECT_TRUE(notes->saw(QStringLiteral("Could not Add Files to Slide Show")));
}

// Reorders the tree, saves, resets the editor and reads the show back, so that what is compared
// afterwards has come from the database.
TEST_F(SlideShowEditorTest, SaveThenReadKeepsTheOrderAfterMovesAndBothFlags) {
  // This is the one picture with a catalogue record, hence with a description and stored bytes.
  // The IDs 77 and 78 below have no record, which leads to "No Description Found" when the show is
  // read.
  const qint64 a = addPicture(QStringLiteral("A"), program.path() + QStringLiteral("/a.png"), QStringLiteral("Alpha"));
  QTreeWidget* t = editor->TreeView1;
  slidetree::AddPicture(t, QStringLiteral("a"), a, program.path() + QStringLiteral("/a.png"));
  slidetree::AddPicture(t, QStringLiteral("b"), 77, QStringLiteral("/gone/b.jpg"));
  slidetree::AddPicture(t, QStringLiteral("c"), 78, QStringLiteral("/gone/c.jpg"));
  slidetree::AddAudio(t, QStringLiteral("x"), 1, QStringLiteral("/m/x.wav"));
  slidetree::AddAudio(t, QStringLiteral("y"), 2, QStringLiteral("/m/y.wav"));
  t->setCurrentItem(slidetree::PicturesRoot(t)->child(0));
  // The order goes from a, b, c to b, a, c and then to b, c, a. The second click needs the moved
  // node to have stayed the current one.
  editor->SSDownBtnClick();
  editor->SSDownBtnClick();  // a is last now
  t->setCurrentItem(slidetree::AudioRoot(t)->child(1));
  editor->SSUpBtnClick();
  editor->CHKOMIT->click();
  editor->CHKSIZE->click();
  editor->ListBox1->setCurrentRow(100);
  editor->Edit1->setText(QStringLiteral("Holiday"));

  // With an empty name the save must stop at the notice and write no row.
  editor->CMBSSNAME->setEditText(QString());
  editor->SlideSaveBtnClick();
  EXPECT_TRUE(notes->saw(QStringLiteral("Please Select Slide Show or Enter Name in Slide Show Name Field.")));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SlideShowEffects")), 0);

  editor->CMBSSNAME->setEditText(QStringLiteral("Trip"));
  editor->SlideSaveBtnClick();
  EXPECT_EQ(notes->messages.back().text, QStringLiteral("Trip   Slide Show Saved."));
  EXPECT_EQ(notes->messages.back().caption, QStringLiteral("Pelmora 7.5"));
  // Taken after the save, so it holds both flags and transition 100.
  const SlideShowSettings saved = editor->Settings;

  editor->SlideNewBtnClick();
  // Puts start values into settings and controls, so that the saved values can't merely be left
  // over from before.
  editor->Settings = SlideShowSettings::editorStart();
  editor->ShowEffectSettings();
  EXPECT_EQ(editor->CMBSSNAME->currentText(), QStringLiteral("New Slide Show"));
  chooseShow(QStringLiteral("Trip"));

  EXPECT_EQ(editor->Settings, saved);
  EXPECT_EQ(shown(), saved);
  EXPECT_TRUE(editor->CHKOMIT->isChecked());
  EXPECT_TRUE(editor->CHKSIZE->isChecked());
  EXPECT_EQ(editor->Edit1->text(), QStringLiteral("Holiday"));
  EXPECT_EQ(slidetree::Pictures(t), (std::vector<SlideShowItem>{{"/gone/b.jpg", 77},
                                                                {"/gone/c.jpg", 78},
                                                                {program.path() + "/a.png", a}}));
  EXPECT_EQ(slidetree::Audio(t), (std::vector<SlideShowItem>{{"/m/y.wav", 2}, {"/m/x.wav", 1}}));
  // Texts are rebuilt on reading as file name, description, path and ID; the short "b" given above
  // is gone.
  EXPECT_EQ(texts(slidetree::PicturesRoot(t)).value(0), QStringLiteral("b.jpg - No Description Found - /gone/b.jpg - 77"));
  EXPECT_EQ(texts(slidetree::PicturesRoot(t)).value(2),
            QStringLiteral("a.png - Alpha - ") + program.path() + QStringLiteral("/a.png - ") + QString::number(a));
  // An audio node repeats the file name where a picture has its description.
  EXPECT_EQ(texts(slidetree::AudioRoot(t)).value(0), QStringLiteral("y.wav - y.wav - /m/y.wav - 2"));
  EXPECT_EQ(editor->Label3->text(), QStringLiteral("Trip"));
  EXPECT_EQ(AppGlobals.SlideShowName, QStringLiteral("Trip"));
  // The preview shows the show's first picture that can be read: its stored bytes.
  EXPECT_FALSE(editor->PreviewPicture().isNull());

  // Saved again unchanged: both flags stay set.
  editor->SlideSaveBtnClick();
  // Read through a separate store object, so this checks the rows written and not the editor's
  // memory.
  EXPECT_EQ(SlideShowStore(database).load(QStringLiteral("Trip"))->settings, saved);
}

TEST_F(SlideShowEditorTest, AStoredTransitionOutsideTheListShowsAndSavesAsTheNearest) {
  SlideShow show;
  show.name = QStringLiteral("Old");
  // Saved straight through the store, so values that the controls can't offer get into the
  // database. On reading, 1000 becomes 211, the last row, while share 6 becomes 0 and not the
  // nearest share.
  show.settings.transition = 1000;
  show.settings.windowShare = 6;
  ASSERT_TRUE(SlideShowStore(database).save(show));
  chooseShow(QStringLiteral("Old"));
  EXPECT_EQ(editor->Settings.transition, 211);
  EXPECT_EQ(editor->ListBox1->currentRow(), 211);
  EXPECT_EQ(editor->Settings.windowShare, 0);
  EXPECT_EQ(editor->RDWINDOWItems->checkedId(), 0);
  editor->SlideSaveBtnClick();
  // The corrected value is what gets written back. The query needs no WHERE because this test
  // stores a single show.
  EXPECT_EQ(count(QStringLiteral("SELECT TRANS_EFFECT FROM SlideShowEffects")), 211);
}

TEST_F(SlideShowEditorTest, PreviewOpensFromTheTreeAndTestPlaysTheChosenTransition) {
  const QString file = program.path() + QStringLiteral("/Artist - Title.png");
  QImage picture(120, 90, QImage::Format_RGB32);
  picture.fill(Qt::yellow);
  ASSERT_TRUE(picture.save(file));
  QTreeWidget* t = editor->TreeView1;
  // The text disagrees with the file on purpose: the preview must open the path kept with the
  // node, not something parsed from its text.
  QTreeWidgetItem* good = slidetree::AddPicture(t, QStringLiteral("whatever the text says - 1"), 1, file);
  QTreeWidgetItem* gone = slidetree::AddPicture(t, QStringLiteral("gone"), 2, QStringLiteral("/gone/x.png"));

  editor->SlideViewBtnClick();  // no preview yet: the selected picture, else the first
  EXPECT_EQ(editor->PreviewPath, file);
  t->setCurrentItem(gone);
  editor->TreeView1DblClick();
  EXPECT_TRUE(notes->saw(QStringLiteral("Could not Open the Picture File")));
  // A failed open leaves the earlier preview in place.
  EXPECT_EQ(editor->PreviewPath, file);
  t->setCurrentItem(good);
  editor->TreeView1DblClick();
  EXPECT_EQ(editor->PreviewPicture().pixelColor(5, 5), QColor(Qt::yellow));

  editor->ListBox1->setCurrentRow(6);
  editor->CMBSSTIME->setCurrentIndex(2);
  editor->SlideViewBtnClick();
  EXPECT_TRUE(editor->Image1->player().isRunning());
  // Row 6 plays as transition 7, because the player counts from 1.
  EXPECT_EQ(editor->Image1->player().transition(), 7);
  // Jumps to the end of the transition, so the final picture can be checked without waiting for
  // it.
  editor->Image1->endTransition();
  const QImage shown = editor->Image1->current();
  // The centre is sampled because a fitted picture may leave margins at the edges.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::yellow));
}

TEST_F(SlideShowEditorTest, RunPlaysTheStoredShowByName) {
  testing_support::RecordedRequests requests;
  editor->SlideRunBtnClick();
  // Fatal, because the next line reads the first request.
  ASSERT_EQ(requests.size(), 1u);
  const auto* run = requests[0].as<windows::SlideShowRunRequest>();
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->byName);
  EXPECT_FALSE(run->onAlbum);
  // The request carries byName itself, and the global flag must not stay set afterwards.
  EXPECT_FALSE(AppGlobals.RunSlideShowByName);
}

TEST_F(SlideShowEditorTest, TheChooserAnswersOnlyThroughOk) {
  SlideShowStore store(database);
  // Stored in the opposite order to the one expected in the list, so the list must be sorted.
  for (const char* n : {"beach", "Alps"}) {
    SlideShow show;
    show.name = QString::fromLatin1(n);
    ASSERT_TRUE(store.save(show));
  }
  TSelSShow1 chooser;
  // Cleared beforehand, so that finding it true proves that showing the chooser sets it. A chooser
  // closed in any way but OK thus counts as cancelled.
  AppGlobals.Cancelled = false;
  chooser.show();
  EXPECT_TRUE(AppGlobals.Cancelled);
  ASSERT_EQ(chooser.ListView1->count(), 2);
  EXPECT_EQ(chooser.ListView1->item(0)->text(), QStringLiteral("Alps"));
  // Every name wears image 100 of the main window's large images.
  const QImage image100 = ImageList1(100).pixmap(32).toImage();
  // Two null images compare equal, so without this check the loop below could pass with no icons
  // at all.
  ASSERT_FALSE(image100.isNull());
  for (int i = 0; i < chooser.ListView1->count(); ++i)
    EXPECT_EQ(chooser.ListView1->item(i)->icon().pixmap(32).toImage(), image100);
  EXPECT_FALSE(chooser.OKBtn1->isEnabled());
  // Called directly, because a disabled button would not pass a click on; the handler has to hold
  // back by itself.
  chooser.OKBtn1Click();  // nothing chosen: nothing happens
  EXPECT_TRUE(AppGlobals.Cancelled);
  chooser.ListView1->setCurrentRow(1);
  EXPECT_TRUE(chooser.OKBtn1->isEnabled());
  EXPECT_EQ(chooser.Label1->text(), QStringLiteral("Slide Show: beach"));
  chooser.close();  // the title bar's close
  EXPECT_TRUE(AppGlobals.Cancelled);

  // The same chooser is opened again, and this time OK clears Cancelled and passes on the name.
  chooser.show();
  chooser.ListView1->setCurrentRow(1);
  chooser.OKBtn1Click();
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_EQ(AppGlobals.SlideShowName, QStringLiteral("beach"));
}

}  // namespace
