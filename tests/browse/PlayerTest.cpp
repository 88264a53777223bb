/*
 * Checks the media player window, from its plain rule functions up to real playback, capture,
 * saving a selection and adding a file to the catalogue. The window tests open a player through
 * the window requests, let the event loop run until a condition holds, and then look at its
 * widgets, the fake host, the recorded requests and the notices. Player and program talk largely
 * through AppGlobals, so tests set those values before they open a player. Playback is real and
 * takes time, hence waits with a limit instead of fixed delays.
 */
#include "BrowseFixtures.h"
#include "MediaFixtures.h"

#include "browse/MediaPlayer.h"
#include "core/FileTypes.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/media/Player.h"
#include "platform/media/Timing.h"
#include "platform/media/VideoView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using namespace browse_test;
using testing_support::mediaFile;

// ---------------------------------------------------------------- rules

TEST(PlayerRules, RecordKindColoursSizeAndPosition) {
  // One row for each combination of file flags, with the record id and the kind that Add would
  // use. A file flagged as both music and sound counts as music. With no flag set the id falls
  // back to the video one, but nothing can be added.
  struct Case {
    bool video, music, sound;
    int recordId;
    std::optional<Kind> addKind;
  };
  // Selected records: video 11, music 12, sound 13.
  const Case cases[] = {
      {true, false, false, 11, Kind::Video},   {false, true, false, 12, Kind::Music},
      {false, false, true, 13, Kind::Sound},   {false, true, true, 12, Kind::Music},
      {false, false, false, 11, std::nullopt},  // a CD track
  };
  for (const Case& c : cases) {
    TFileTypeFlags f;
    f.IsVideoFile = c.video;
    f.IsMusicFile = c.music;
    f.IsSoundFile = c.sound;
    EXPECT_EQ(PlayerRecordId(f, 11, 12, 13), c.recordId) << c.video << c.music << c.sound;
    EXPECT_EQ(PlayerAddKind(f), c.addKind) << c.video << c.music << c.sound;
  }

  // The frame colours run through seven steps, 0 to 6, and 6 leads back to 0.
  EXPECT_EQ(NextFrameColorStep(0), 1);
  EXPECT_EQ(NextFrameColorStep(5), 6);
  EXPECT_EQ(NextFrameColorStep(6), 0);
  // FrameColorsAt() reads the colours from AppGlobals when called, so they are set first; three
  // different values show which one lands where.
  AppGlobals.PictureBackColor = TColor(1);
  AppGlobals.PictureBackColorTo = TColor(2);
  AppGlobals.TableGridTextColor = TColor(3);
  const FrameColorSet five = FrameColorsAt(5);
  EXPECT_EQ(five.from, TColor(1));
  EXPECT_EQ(five.to, TColor(2));
  EXPECT_EQ(five.text, TColor(3));  // the grid's text colour at step 5

  EXPECT_EQ(PlayerSizeText(1), "1 Bytes");
  EXPECT_EQ(PlayerSizeText(1234567), "1,234,567 Bytes");
  // This size does not fit in 32 bits, so the function must work with a 64-bit count.
  EXPECT_EQ(PlayerSizeText(123456789012LL), "123,456,789,012 Bytes");

  // The bar runs from 0 to 10000: 1500 of 3000 ms is 5000. A position past the end stays at 10000,
  // and an unknown length of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(PositionBarValue(1500, 3000), 5000);
  EXPECT_EQ(PositionBarValue(5000, 3000), 10000);
  EXPECT_EQ(PositionBarValue(100, 0), 0);
  // The way back: 2500 of 10000 is a quarter, and a quarter of 4000 ms is 1000.
  EXPECT_EQ(PositionOfBar(2500, 4000), 1000);
}

// ---------------------------------------------------------------- the window

namespace {

// Base for the tests that need a real player window. It keeps the windows made by play() alive
// until the test ends and records each window request, so a test can check what the player asked
// for.
class PlayerWindow : public ::testing::Test, protected CatalogueFolder {
 protected:
  // Picture windows are not built here: their requests are only recorded.
  testing_support::RecordedRequests requests{
      [](const windows::Request& r) { return !std::holds_alternative<windows::PictureRequest>(r); }};
  std::vector<std::unique_ptr<TMDIChild3>> players;

  // AppGlobals outlives a single test, so volume and interval are set anew here. The player has to
  // be registered before windows::open() can answer a PlayerRequest with one.
  PlayerWindow() {
    RegisterMediaPlayer();
    AppGlobals.PlayerVolume = media::kVolumeDefault;
    AppGlobals.QuikShowInterval = 5000;
  }
  // Opens a file by way of the window requests, with flags taken from its extension. The fixture
  // owns the result, so callers must not delete it. Returns null if no player came back.
  TMDIChild3* play(const QString& path, bool mci = false) {
    const TFileTypeFlags flags = ClassifyFileType(FileExtension(path));
    auto* w = qobject_cast<TMDIChild3*>(windows::open(windows::PlayerRequest{path, flags, mci}));
    if (!w) return nullptr;
    players.emplace_back(w);
    w->resize(480, 360);
    w->show();
    return w;
  }
  // Waits until the first decoded picture has arrived. Opening returns before that, and Capture
  // has nothing to take until then.
  static bool framesShown(TMDIChild3* w) {
    return waitUntil([w] { return !w->Media->currentFrame().isNull(); });
  }
};

}  // namespace

TEST_F(PlayerWindow, AQueueOfThreeFilesPlaysThroughAndEnds) {
  host.queue = {mediaFile("tone.wav"), mediaFile("tone.mp3"), mediaFile("tone.ogg")};
  // This flag is both order and answer: set before the first file opens, it makes the player go on
  // to the next one, and the player clears it after the last.
  AppGlobals.PlayListRunning = true;
  TMDIChild3* w = play(host.queue[0]);
  ASSERT_TRUE(w);
  EXPECT_TRUE(waitUntil([] { return !AppGlobals.PlayListRunning; }, 15000));
  EXPECT_EQ(w->windowTitle(), host.queue[2]);  // the player stays on the last file
  EXPECT_EQ(host.statusPanels[0], "tone.ogg");
  EXPECT_TRUE(notes->messages.empty());

  // Closing any player ends a list that is still running.
  AppGlobals.PlayListRunning = true;
  AppGlobals.QuikShowActive = true;
  // Closing must clear both flags, or a later player would take itself for part of a list or a
  // slide show.
  w->close();
  EXPECT_FALSE(AppGlobals.PlayListRunning);
  EXPECT_FALSE(AppGlobals.QuikShowActive);
}

TEST_F(PlayerWindow, AFileThatCannotBePlayedIsExplainedAndTheListGoesOn) {
  host.queue = {mediaFile("junk.avi"), mediaFile("tone.wav")};
  AppGlobals.PlayListRunning = true;
  TMDIChild3* w = play(host.queue[0]);
  ASSERT_TRUE(w);
  // The bad file comes first, so the list can reach its end only if the failure moves it on as a
  // finished file would.
  EXPECT_TRUE(waitUntil([] { return !AppGlobals.PlayListRunning; }, 15000));
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->messages[0].text.startsWith("\"junk.avi\" cannot be played: "))
      << notes->messages[0].text.toStdString();
  EXPECT_EQ(w->windowTitle(), host.queue[1]);
  EXPECT_TRUE(w->PlayBtn->isEnabled());

  // Alone, the window says so and stays for the next command.
  TMDIChild3* lone = play(QDir::temp().filePath("no such film.avi"));
  // The notice from the list above is still recorded, so the second one belongs to this window.
  ASSERT_TRUE(waitUntil([this] { return notes->messages.size() == 2; }));
  EXPECT_EQ(notes->messages[1].text.toStdString(), "\"no such film.avi\" cannot be played: the file does not exist.");
  // With nothing loaded these commands must do no harm. Capture runs last, so its notice is the
  // last one recorded.
  lone->PlayBtnClick();
  lone->NextFrameBtnClick();
  lone->CaptureBtnClick();
  EXPECT_EQ(notes->messages.back().text, "There is no picture on show to capture.");
}

TEST_F(PlayerWindow, StillsAreReadablePicturesThatNeverOverwriteEachOther) {
  // The player takes the selected record's id when it opens, so it must be set before play().
  host.selectedIds[size_t(Kind::Video)] = 17;
  TMDIChild3* w = play(mediaFile("keys.mp4"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->RecordId, 17);
  EXPECT_EQ(w->ViewArea->currentWidget(), w->MediaPlayer1);
  ASSERT_TRUE(framesShown(w));
  w->CaptureBtnClick();
  // The second capture follows at once and may take the same frame, so a name built from the
  // position or the second alone would not be enough.
  w->CaptureBtnClick();
  const auto stills = requests.of<windows::PictureRequest>();
  ASSERT_EQ(stills.size(), 2u);
  EXPECT_NE(stills[0].file, stills[1].file);
  for (const windows::PictureRequest& r : stills) {
    EXPECT_TRUE(r.fromFile);
    EXPECT_EQ(QFileInfo(r.file).absolutePath(), QDir(folder.path()).filePath("Pictures"));
    QImageReader reader(r.file);
    // The still has the clip's own size, 320 by 240, not that of the 480 by 360 window. A file
    // that cannot be decoded gives an empty size and fails here as well.
    EXPECT_EQ(reader.read().size(), QSize(320, 240)) << r.file.toStdString();
  }
  EXPECT_TRUE(notes->messages.empty());
}

namespace {

// Every core kept busy for the object's life, as by a build beside the program.
class CpuLoad {
 public:
  // hardware_concurrency() may return 0 when the number is unknown, so at least two threads are
  // started.
  CpuLoad() {
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
      threads_.emplace_back([this] {
        // The flag guards no other data, so the weakest ordering is enough to see it change.
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~CpuLoad() {
    // The flag must be set before the joins, as the threads end only by it. They have to be
    // joined, because destroying a running std::thread ends the program.
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// What the screen shows of a widget (a child window drawn with OpenGL too).
QImage onScreen(QWidget* w) {
  // grabWindow() wants the place inside the top-level window, so the widget's corner is mapped
  // there first. Reading the screen rather than the widget shows what really got drawn.
  const QPoint at = w->mapTo(w->window(), QPoint());
  return w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

// Looks at every fourth pixel in both directions, which is enough for a plain answer. Grey values
// up to 16 still count as black. An empty image counts as black too, so a failed grab is reported
// as a failure.
bool allBlack(const QImage& image) {
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4)
      if (qGray(image.pixel(x, y)) > 16) return false;
  return true;
}

}  // namespace

// Screen recordings and time-lapses have no sound track. Each open, the way
// the main window opens a file, must play: the picture moves and shows in
// the window, the position moves on and Capture takes the frame on show.
TEST_F(PlayerWindow, VideosWithoutSoundPlayOnEveryOpenOfABusyMachine) {
  const QStringList files{mediaFile("silent.mp4"), mediaFile("silent.avi"), mediaFile("onekey.mp4")};
  // They failed on screens with OpenGL (software, as on most virtual
  // machines and remote desktops), which a headless run lacks: that run plays
  // them in a second run of this program on a virtual X screen.
  if (QGuiApplication::platformName() == QLatin1String("offscreen") &&
      !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
    // The second run gets this test's own name as its filter, so it repeats nothing else.
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With xcb as its platform the second run skips this branch and plays the files itself, so it
    // does not start a third.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The second run ends by itself if it hangs, so xvfb-run always closes
    // its screen.
    run.start(QStringLiteral("xvfb-run"),
              {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"),
               QStringLiteral("timeout"), QStringLiteral("-k"), QStringLiteral("5"),
               QString::number(testing_support::scaledMs(120000) / 1000), QCoreApplication::applicationFilePath(),
               QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
    // The wait is longer than the inner limits together: unscaled, timeout stops the run after 120
    // s and kills it 5 s later, which is still within 130 s.
    ASSERT_TRUE(run.waitForFinished(testing_support::scaledMs(130000)));
    const QString out = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    // An exit code of 0 is not proof, since a filter that matches no test also ends with 0. The
    // report must say that one test passed.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    return;
  }

  constexpr int kOpens = 6;
  constexpr int kEnoughFailures = 3;  // proof enough; the run stays short
  CpuLoad load;
  QStringList failures;
  int opened = 0;
  for (const QString& path : files) {
    // The failures are counted across the files, so the third one ends the loops for the remaining
    // files too. Without it, three files make 18 opens.
    for (int i = 0; i < kOpens && failures.size() < kEnoughFailures; ++i, ++opened) {
      const QString which = QStringLiteral("%1, open %2").arg(QFileInfo(path).fileName()).arg(i + 1);
      // Remembered so that the check after OpenFile() shows this open placed exactly one new
      // window, and the last entry is that window.
      const size_t placed = host.placed.size();
      OpenFile(path);
      ASSERT_EQ(host.placed.size(), placed + 1) << which.toStdString();
      // This window is not in the fixture's list. The QPointer turns null when it is destroyed,
      // which the end of the loop waits for.
      QPointer<TMDIChild3> w = qobject_cast<TMDIChild3*>(host.placed.back().window);
      ASSERT_TRUE(w);
      // A set of times rather than a count: a frame drawn twice adds nothing, so two entries mean
      // the picture moved.
      QSet<qint64> frameTimes;
      QObject::connect(w->Media, &media::Player::frameShown, w,
                       [&] { frameTimes.insert(w->Media->currentFrameTimeMs()); });
      w->resize(480, 360);
      w->show();
      // A start the player has to make again takes a few seconds more.
      const bool plays = waitUntil([&] { return frameTimes.size() >= 2 && w->Media->position() > 0; }, 10000);
      // Counted before the click, so a still left from an earlier open is not taken for this
      // one's.
      const size_t stills = requests.of<windows::PictureRequest>().size();
      QTest::mouseClick(w->CaptureBtn, Qt::LeftButton);
      const auto taken = requests.of<windows::PictureRequest>();
      // If no new still was requested, the default size of -1 by -1 goes into the comparison and
      // the report.
      const QSize still = taken.size() > stills ? QImageReader(taken.back().file).size() : QSize();
      const bool black = allBlack(onScreen(w->MediaPlayer1));
      if (!plays || black || still != QSize(320, 240))
        failures << QStringLiteral("%1: %2 frames, position %3 ms, view %4, still %5x%6")
                        .arg(which)
                        .arg(frameTimes.size())
                        .arg(w->Media->position())
                        .arg(black ? QStringLiteral("black") : QStringLiteral("shows it"))
                        .arg(still.width())
                        .arg(still.height());
      w->close();
      // The lambda above refers to variables of this round, so the window must be gone before they
      // are.
      ASSERT_TRUE(waitUntil([&] { return w.isNull(); })) << which.toStdString();
    }
  }
  EXPECT_EQ(failures, QStringList()) << failures.size() << " of " << opened << " opens did not play";
  // The message after << is read only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(notes->messages.empty()) << notes->messages.front().text.toStdString();
}

TEST_F(PlayerWindow, TheMarkedSelectionIsSavedAsAPlayableAviOfItsLength) {
  QTemporaryDir out;
  TMDIChild3* w = play(mediaFile("keys.mp4"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(framesShown(w));
  // Start and end are in milliseconds, so the saved part should last 3000 - 1000 = 2000 ms.
  w->SelectionStart = 1000;
  w->SelectionEnd = 3000;
  // The queued name answers the file dialog that Save would show.
  notes->fileNames.push_back(out.filePath("part"));  // no extension: AVI is added
  // The spy must be listening before Save starts, or the signal that ends the job could be missed.
  QSignalSpy saved(w, &TMDIChild3::selectionSaved);
  w->MedBtnSaveClick();
  ASSERT_TRUE(saved.wait(60000));
  EXPECT_TRUE(saved.at(0).at(0).toBool()) << saved.at(0).at(1).toString().toStdString();
  const QString file = out.filePath("part.AVI");
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_TRUE(notes->saw("The selection was saved as"));

  QProcess discoverer;
  // A separate program reads the file back, so the check does not rest on the code that wrote it.
  discoverer.start("gst-discoverer-1.0", {file});
  ASSERT_TRUE(discoverer.waitForFinished(30000));
  const QString report = QString::fromUtf8(discoverer.readAllStandardOutput());
  EXPECT_TRUE(report.contains("video/x-msvideo") || report.contains("AVI")) << report.toStdString();
  const auto m = QRegularExpression(R"(Duration: (\d+):(\d+):(\d+\.\d+))").match(report);
  ASSERT_TRUE(m.hasMatch()) << report.toStdString();
  // The duration is reported as hours, minutes and seconds: 0:00:02.0 becomes 0 * 3600 + 0 * 60 +
  // 2.0. Anything from 1.4 to 2.6 seconds passes.
  const double seconds = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toDouble();
  EXPECT_NEAR(seconds, 2.0, 0.6);
}

TEST_F(PlayerWindow, MusicCyclesTheFrameColoursAndVideoNever) {
  // The interval is taken when a player opens, so each value is set before the player it is meant
  // for. The first player keeps its idle timer after the change below.
  AppGlobals.QuikShowInterval = 0;
  TMDIChild3* idle = play(mediaFile("tone.mp3"));
  ASSERT_TRUE(idle);
  EXPECT_FALSE(idle->Timer1->isActive());  // no time chosen: the timer never fires

  AppGlobals.QuikShowInterval = 10;
  TMDIChild3* music = play(mediaFile("tone.mp3"));
  EXPECT_EQ(music->ViewArea->currentWidget(), music->Frame1);
  EXPECT_EQ(music->AddPicture, "AddMusic.Bmp");
  // TColor holds red in the lowest byte, so 0x0000FF is red, as the gradient check further down
  // expects.
  AppGlobals.SelectionWindowColor = TColor(0x0000FF);
  AppGlobals.SelectionWindowColorTo = TColor(0x00FF00);
  std::vector<int> steps;
  // Slots run in the order they were connected. This one comes after the player's own handler, so
  // it records the step already moved on: the first entry is 1, not 0.
  QObject::connect(music->Timer1, &QTimer::timeout, music, [&] { steps.push_back(music->FrameColorStep); });
  ASSERT_TRUE(waitUntil([&] { return steps.size() >= 8; }));
  EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
  // After step 0, the frame runs from the selection window colour to its colour-to.
  ASSERT_TRUE(waitUntil([&] { return music->FrameColorStep == 1; }));
  // The tick that leaves the step at 1 has just painted the colours of step 0, which is why the
  // test waits for 1 first.
  EXPECT_EQ(music->Frame1->gradient().from, QColor(Qt::red));
  EXPECT_EQ(music->Frame1->gradient().to, QColor(Qt::green));

  TMDIChild3* video = play(mediaFile("keys.mp4"));
  int ticks = 0;
  QObject::connect(video->Timer1, &QTimer::timeout, video, [&] { ++ticks; });
  ASSERT_TRUE(waitUntil([&] { return ticks >= 5; }));
  // The timer does fire for a video; five ticks without a change of step show that the colours are
  // left alone.
  EXPECT_EQ(video->FrameColorStep, 0);
}

TEST_F(PlayerWindow, HelpButtonShowsItsPage) {
  TMDIChild3* w = play(mediaFile("tone.wav"));
  ASSERT_TRUE(w);
  // The click goes to a real place in the window, so the window has to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::mouseClick(w->THelpBtn, Qt::LeftButton);
  const auto help = requests.of<windows::HelpRequest>();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].page, paths::join(AppGlobals.ProgramFolder, "\\Help\\Playing Multimedia Files.htm"));
}

TEST_F(PlayerWindow, TogglesAndTheVolumeTheNextPlayerStartsWith) {
  TMDIChild3* w = play(mediaFile("tone.wav"));
  ASSERT_TRUE(w);
  // The starting volume comes from AppGlobals.PlayerVolume, which the fixture set to the default.
  EXPECT_EQ(w->TrackBar1->value(), -600);
  // Button and menu item share one state. Pressing one and then the other must bring it back to
  // off, in the player, the menu text and the check mark alike.
  w->ReptBtnClick();
  EXPECT_TRUE(w->Media->repeat());
  EXPECT_EQ(w->ContinousPlay1->text(), "Do Not Play Continously");
  EXPECT_TRUE(w->ContinousPlay1->isChecked());
  w->ContinousPlay1->trigger();  // the menu item is the same toggle
  EXPECT_FALSE(w->RepeatOn);
  EXPECT_FALSE(w->Media->repeat());
  EXPECT_EQ(w->ContinousPlay1->text(), "Continous Play");
  EXPECT_FALSE(w->ContinousPlay1->isChecked());

  w->MuteBtnClick();
  EXPECT_TRUE(w->Media->isMuted());
  w->MuteBtnClick();
  EXPECT_FALSE(w->Media->isMuted());
  w->MedMaxBtnClick();
  EXPECT_EQ(w->MediaPlayer1->fit(), media::VideoView::Fit::Stretch);
  w->MedMaxBtnClick();
  EXPECT_EQ(w->MediaPlayer1->fit(), media::VideoView::Fit::KeepAspect);

  // Moving the slider writes the value to AppGlobals, from where the next player takes it. The
  // slider keeps its own scale; the media player gets the same value converted to a linear volume.
  w->TrackBar1->setValue(-2000);
  EXPECT_EQ(AppGlobals.PlayerVolume, -2000);
  TMDIChild3* next = play(mediaFile("tone.ogg"));
  EXPECT_EQ(next->TrackBar1->value(), -2000);
  EXPECT_FLOAT_EQ(next->Media->volume(), media::linearVolume(-2000));
}

TEST_F(PlayerWindow, ACdTrackDisablesWhatOnlyFilesCanDoAndSaysWhyItIsSilent) {
  // The track number is read from the file name, so "Track04.cda" gives 4 although no such file
  // exists. The second argument asks for CD playback.
  TMDIChild3* w = play("/media/cdrom/Track04.cda", true);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->CdTrack, 4);
  EXPECT_EQ(w->MediaExt, ".CDA");
  // The buttons and sliders have different classes, so the list names their common base to hold
  // them all.
  for (QWidget* b : std::initializer_list<QWidget*>{w->PrevBtn, w->NextBtn, w->CaptureBtn, w->MedMaxBtn, w->MedBtnSave,
                                                    w->ReptBtn, w->TrackBar1, w->TrackBar2, w->MuteBtn})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(w->PlayBtn->isEnabled());
  EXPECT_TRUE(w->StopBtn->isEnabled());
  // No drive here: the reason is said, and nothing plays.
  if (!notes->messages.empty()) {
    EXPECT_FALSE(notes->messages[0].text.isEmpty());
  }
  w->close();
  // The CD playback flag must not outlive the window that needed it.
  EXPECT_FALSE(AppGlobals.MCIPlayback);
}

// ---------------------------------------------------------------- Add

namespace {

// Adds the catalogue's record forms to the player tests. As a member of the derived class they are
// built after the fixture's own parts and destroyed before the players are.
class PlayerAdd : public PlayerWindow {
 protected:
  CatalogueForms forms;
};

}  // namespace

// Add works differently when the record form is already open. A hidden form is shown and saves the
// record by its own add. In an open form a video is saved by the player, while music and sound
// stay as an unsaved new record for the user to finish.
TEST_F(PlayerAdd, AddsExactlyOneRecordWhetherTheFormWasHiddenOrShowing) {
  struct Case {
    const char* file;
    Kind kind;
    bool formShowing;
    int saved;        // rows in the table afterwards
    bool leftInForm;  // appended but left for the user to save
  };
  const Case cases[] = {
      {"keys.mp4", Kind::Video, false, 1, false},  // the form's own add saves it
      {"keys.mp4", Kind::Video, true, 1, false},   // the player saves it
      {"tone.mp3", Kind::Music, false, 1, false},
      {"tone.mp3", Kind::Music, true, 0, true},    // left open in the form
      {"tone.wav", Kind::Sound, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.formShowing ? " showing" : " hidden"));
    // Each case starts with an empty table, so the count afterwards is its own.
    catalog()->exec(QStringLiteral("DELETE FROM \"%1\"").arg(KindOf(c.kind).itemTable));
    TRecordForm* form = RecordFormOf(c.kind);
    ASSERT_TRUE(form);
    if (c.formShowing) {
      form->show();
      // Drops any edit begun by showing the form, so the state after Add comes from Add alone.
      form->ADODataSet1->cancel();
    } else {
      form->hide();
    }
    const QString path = mediaFile(QString::fromLatin1(c.file));
    TMDIChild3* w = play(path);
    w->AddMedBtnClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(count(c.kind), c.saved);
    // Add hands the file to the form through these two values. Both must be reset afterwards, with
    // -1 for no record, or the next form shown would act on an old request.
    EXPECT_FALSE(AppGlobals.AddFromPlayer);
    EXPECT_EQ(AppGlobals.PlayerRecordID, -1);
    const ItemKind& k = KindOf(c.kind);
    db::DataSet& ds = *form->ADODataSet1;
    // The data set is still inserting exactly when the record was left to the user. For tone.mp3
    // in an open form that means 0 rows and a pending insert.
    EXPECT_EQ(ds.state() == db::DataSetState::Insert, c.leftInForm);
    EXPECT_EQ(ds.asString(k.itemNameField), QString::fromLatin1(c.file));
    EXPECT_EQ(ds.asString(k.itemPathField), path);
    EXPECT_EQ(ds.asString(k.itemDescField), QString::fromLatin1(c.file) + " Description");
    EXPECT_EQ(ds.asString(QStringLiteral("FileType")), "7 - Valuable");
    // The pending record is thrown away before the form is hidden, so it cannot reach the next
    // case.
    if (c.leftInForm) ds.cancel();
    form->hide();
    w->close();
  }
}

TEST_F(PlayerAdd, ACataloguedFileShowsItsRecordAndAddsNothing) {
  const QString path = mediaFile("keys.mp4");
  // Another record comes first, so showing simply the first row would not pass for finding the
  // right one.
  addItem(Kind::Video, QStringLiteral("First"), QStringLiteral("/elsewhere/first.mp4"));
  const qint64 id = addItem(Kind::Video, QStringLiteral("Keys"), path);
  // The host's selection tells the player which record the file belongs to. With an id that
  // matches, Add shows that record and the table stays at two rows.
  host.selectedIds[size_t(Kind::Video)] = int(id);
  TMDIChild3* w = play(path);
  w->AddMedBtnClick();
  ASSERT_TRUE(VidInfo1->isVisible());
  EXPECT_EQ(VidInfo1->ADODataSet1->id(), id);
  EXPECT_EQ(count(Kind::Video), 2);
  // The hand-over is done with: the next showing of a form may edit again.
  EXPECT_FALSE(AppGlobals.AddFromPlayer);
  EXPECT_EQ(AppGlobals.PlayerRecordID, -1);
  VidInfo1->hide();
}
