// The slide show runner: its rules (timing, window size), each tick of the
// engine against fakes, and the window with real pictures, keys, the
// rotation and real audio files.
#include "SlideShowFixture.h"

#include "browse/SlideShowRunner.h"
#include "browse/SlideShowStore.h"
#include "platform/media/Player.h"

#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <functional>

namespace {

// ------------------------------------------------------------ rules

TEST(RunnerRules, TimingAndTransitionNumbers) {
  EXPECT_EQ(kFirstTickMs, 1000);
  // The picture interval is one and a half times the chosen seconds: 4 gives 6000 ms and 1 gives
  // 1500 ms. A transition takes one and a quarter times: 2 gives 2500 ms and 30 gives 37500 ms.
  EXPECT_EQ(PictureIntervalMs(4), 6000);
  EXPECT_EQ(PictureIntervalMs(1), 1500);
  EXPECT_EQ(TransitionMs(2), 2500);
  EXPECT_EQ(TransitionMs(30), 37500);
  // Stored transitions count from 0 and the player's from 1, so the result is the value plus one,
  // held at 212. A negative value gives 0, which plays no transition.
  EXPECT_EQ(TransitionNumber(0), 1);      // the list's first name
  EXPECT_EQ(TransitionNumber(211), 212);  // its last
  EXPECT_EQ(TransitionNumber(1000), 212); // the editor's old start value: the nearest
  EXPECT_EQ(TransitionNumber(-1), 0);     // none
  EXPECT_EQ(RotationSize(0.75), 338);
}

TEST(RunnerRules, WindowGeometry) {
  // Shares 0 to 3 stand for the full, three-quarter, half and quarter length of each side. For
  // share 2 on 1024 x 768 the window is 512 x 384; centred, it starts at (1024 - 512) / 2 = 256
  // and (768 - 384) / 2 = 192, otherwise at the screen's own corner. On a screen starting at x =
  // 1920 the centred window starts at 1920 + 256 = 2176.
  struct Case {
    int share;
    bool centre;
    QRect expected;
  };
  const QRect screen(0, 0, 1024, 768);
  const Case cases[] = {
      {2, true, {256, 192, 512, 384}}, {2, false, {0, 0, 512, 384}},   {0, true, {0, 0, 1024, 768}},
      {1, false, {0, 0, 768, 576}},    {3, true, {384, 288, 256, 192}},
      // Outside the range: full size, never an invisible window.
      {7, true, {0, 0, 1024, 768}},    {-1, false, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) EXPECT_EQ(RunnerGeometry(screen, c.share, c.centre), c.expected) << c.share;
  // A second screen keeps its origin.
  EXPECT_EQ(RunnerGeometry(QRect(1920, 0, 1024, 768), 2, true), QRect(2176, 192, 512, 384));
}

// ------------------------------------------------------------ engine with fakes

struct FakeHooks : RunnerHooks {
  // The calls in the order made. Tests compare the whole log or filter it by a word, so the
  // wording of the entries matters.
  QStringList log;
  // Set by startAudio and cleared by stopAudio; the fake never ends a file by itself. A test
  // clears the flag to say that the file has played out.
  bool audioPlaying = false;
  // Answers the pause message with yes at once, unless a test replaces it to act while the message
  // is up.
  std::function<bool()> onAsk = [] { return true; };
  // Returning false stands for a picture that could not be shown.
  std::function<bool(const SlideShowItem&)> show = [](const SlideShowItem&) { return true; };
  bool closed = false;
  bool audioIdle() override { return !audioPlaying; }
  void startAudio(const QString& p) override {
    audioPlaying = true;
    log << "audio " + p;
  }
  void stopAudio() override {
    audioPlaying = false;
    log << "stop audio";
  }
  void pauseAudio() override { log << "pause audio"; }
  void resumeAudio() override { log << "resume audio"; }
  bool askToContinue() override { return onAsk(); }
  bool showPicture(const SlideShowItem& e) override {
    // Logged before the result is known, so a picture that fails still appears in shown().
    log << QStringLiteral("show %1").arg(e.recordId);
    return show(e);
  }
  void setTickInterval(int ms) override { log << QStringLiteral("interval %1").arg(ms); }
  void closeShow() override {
    closed = true;
    log << "close";
  }
  // The trailing space in the filter keeps the match to "show <id>" entries.
  QStringList shown() const { return log.filter(QStringLiteral("show ")); }
};

// Builds a plan with paths made from the IDs. Four seconds per picture is what makes the expected
// interval 6000 ms.
RunPlan plan(std::vector<qint64> ids, QStringList audio = {}) {
  RunPlan p;
  for (qint64 id : ids) p.pictures.push_back({QStringLiteral("/p/%1.jpg").arg(id), id});
  p.audio = std::move(audio);
  p.settings.pictureSeconds = 4;
  return p;
}

struct EngineRun {
  // Must stay declared before the engine, which takes a reference to it when constructed; members
  // are initialised in the order of declaration.
  FakeHooks hooks;
  RunnerEngine engine{hooks};
  explicit EngineRun(RunPlan p) {
    // The plan goes in before start(), and no tick happens until the test asks for one.
    engine.setPlan(std::move(p));
    engine.start();
  }
  // Ticks until the show closes (at most n); how many ticks it took.
  int ticksToClose(int n = 10000) {
    // Counts from 1 and includes the tick that closes the show.
    for (int i = 1; i <= n; ++i) {
      engine.tick();
      if (hooks.closed) return i;
    }
    // A show that doesn't end gives -1 and fails the comparison instead of looping for ever.
    return -1;
  }
};

TEST(RunnerEngine, ThreePicturesCloseOnTheFourthTick) {
  // Tick 1 shows 4 and changes the timer from the first delay to 6000 ms, ticks 2 and 3 show 5 and
  // 6, and tick 4 finds no picture left and closes. The interval appears in the log just once.
  EngineRun run(plan({4, 5, 6}));
  EXPECT_EQ(run.ticksToClose(), 4);
  EXPECT_EQ(run.hooks.log, (QStringList{"show 4", "interval 6000", "show 5", "show 6", "close"}));
  EXPECT_FALSE(run.engine.ready());
  run.engine.tick();  // ticks after the end do nothing
  EXPECT_EQ(run.hooks.log.size(), 5);
}

TEST(RunnerEngine, RecordIdZeroEndsTheShowEvenWithAudioLeft) {
  // Tick 1 shows 4; tick 2 meets ID 0 and closes the show. Picture 6 is not reached, and the files
  // still waiting don't hold the show open.
  EngineRun run(plan({4, 0, 6}, {"a.wav", "b.wav", "c.wav"}));
  EXPECT_EQ(run.ticksToClose(), 2);
  EXPECT_EQ(run.hooks.shown(), QStringList{"show 4"});
}

TEST(RunnerEngine, AudioFollowsAtPictureBoundariesAndNeverProlongsTheShow) {
  // Tick 1 starts a.wav. Tick 2 passes over the blank entry at index 1, starts b.wav at index 2
  // and leaves the next index at 3. Tick 3 has no picture left and closes, so c.wav is never
  // played.
  EngineRun run(plan({1, 2}, {"a.wav", "", "b.wav", "c.wav"}));
  run.engine.tick();
  run.hooks.audioPlaying = false;  // a.wav ended
  run.engine.tick();
  EXPECT_EQ(run.engine.nextAudio(), 3);  // the blank entry was passed over
  run.engine.tick();
  EXPECT_TRUE(run.hooks.closed);
  // The space after "audio" matters: it keeps entries such as "stop audio" out of the match.
  EXPECT_EQ(run.hooks.log.filter("audio "), (QStringList{"audio a.wav", "audio b.wav"}));

  // More pictures than audio: the audio stops after its last file.
  EngineRun longer(plan({1, 2, 3, 4}, {"a.wav"}));
  longer.hooks.audioPlaying = false;
  // Three ticks for four pictures, so the show is still running. The flag is cleared after each
  // tick, yet a.wav must not start again.
  for (int i = 0; i < 3; ++i) {
    longer.engine.tick();
    longer.hooks.audioPlaying = false;
  }
  EXPECT_EQ(longer.hooks.log.filter("audio "), QStringList{"audio a.wav"});
}

TEST(RunnerEngine, EscStopsTheAudioAtOnceAndClosesAtTheNextTick) {
  EngineRun run(plan({1, 2, 3}, {"a.wav"}));
  run.engine.tick();
  // Esc acts in two stages: the audio stops inside the key handler, while closing is left to the
  // next tick, which shows no further picture.
  run.engine.keyPressed(Qt::Key_Escape, QString(QChar(27)));
  EXPECT_FALSE(run.hooks.audioPlaying);
  EXPECT_FALSE(run.hooks.closed);
  run.engine.tick();
  EXPECT_TRUE(run.hooks.closed);
  EXPECT_EQ(run.hooks.shown(), QStringList{"show 1"});
}

TEST(RunnerEngine, PauseBlocksTicksUntilTheMessageIsAnswered) {
  EngineRun run(plan({1, 2, 3}, {"a.wav"}));
  run.engine.tick();
  int ticksWhilePaused = 0;
  // Runs inside keyPressed(), which doesn't return until the message is answered. Ticking from
  // here imitates a timer that still fires under an open message box.
  run.hooks.onAsk = [&] {
    // The message is up: the timer keeps ticking, nothing moves.
    for (int i = 0; i < 3; ++i, ++ticksWhilePaused) run.engine.tick();
    EXPECT_TRUE(run.engine.paused());
    return true;
  };
  run.engine.keyPressed(Qt::Key_P, QStringLiteral("p"));
  EXPECT_EQ(ticksWhilePaused, 3);
  EXPECT_EQ(run.hooks.shown(), QStringList{"show 1"});
  EXPECT_TRUE(run.hooks.log.contains("pause audio"));
  // The resume comes last, after the answer, so none of the blocked ticks did anything in between.
  EXPECT_EQ(run.hooks.log.last(), QStringLiteral("resume audio"));
  EXPECT_FALSE(run.engine.paused());
  // The first tick after the pause shows picture 2: the ticks lost during the pause skipped
  // nothing.
  run.engine.tick();
  EXPECT_EQ(run.hooks.shown(), (QStringList{"show 1", "show 2"}));
}

TEST(RunnerEngine, AMissingPictureCountsAsShown) {
  EngineRun run(plan({1, 2, 3}));
  // Picture 2 fails but still uses up its tick; the engine doesn't move on to picture 3 within the
  // same tick. Hence three ticks for pictures and a fourth to close.
  run.hooks.show = [](const SlideShowItem& e) { return e.recordId != 2; };
  EXPECT_EQ(run.ticksToClose(), 4);
  EXPECT_EQ(run.hooks.shown(), (QStringList{"show 1", "show 2", "show 3"}));
}

TEST(RunnerEngine, ListsBeyondTheOldLimitsPlayWhole) {
  std::vector<qint64> ids(1600);
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = qint64(i) + 1;
  QStringList audio;
  for (int i = 0; i < 400; ++i) audio << QStringLiteral("%1.wav").arg(i);
  // With the audio flag cleared after each tick, one file starts per tick. The 400 files are used
  // up in the first 400 ticks, the other 1200 pictures run without audio, and tick 1601 closes the
  // show.
  EngineRun run(plan(ids, audio));
  for (int i = 0; i < 1600; ++i) {
    run.engine.tick();
    run.hooks.audioPlaying = false;
  }
  EXPECT_FALSE(run.hooks.closed);
  EXPECT_EQ(run.hooks.shown().size(), 1600);
  EXPECT_EQ(run.hooks.shown().last(), QStringLiteral("show 1600"));
  EXPECT_EQ(run.hooks.log.filter("audio ").size(), 400);
  run.engine.tick();
  EXPECT_TRUE(run.hooks.closed);
}

// ------------------------------------------------------------ the window

class RunnerWindowTest : public SlideShowFixture {
 protected:
  // A runner on a plan whose pictures come in one colour per record ID
  // (none for IDs in `missing`), not yet shown.
  std::unique_ptr<TSLSRun1> runner(RunPlan p, QList<qint64> missing = {}) {
    auto w = std::make_unique<TSLSRun1>();
    w->setPlan(std::move(p));
    // Takes the place of the catalogue, so these tests need no records. The list of missing IDs is
    // captured by value, because the source outlives this call.
    w->setPictureSource([missing](const SlideShowItem& e, QSize) -> std::optional<QImage> {
      if (missing.contains(e.recordId)) return std::nullopt;
      QImage img(80, 60, QImage::Format_ARGB32);
      // The hue is the ID times 40, so IDs 1, 2 and 3 give 40, 80 and 120 and can be told apart.
      // IDs that are 9 apart share a colour. colourOf() must keep the same formula.
      img.fill(QColor::fromHsv(int(e.recordId * 40 % 360), 255, 255));
      return img;
    });
    return w;
  }
  // Ticks come from the test alone: the engine's first tick restarts the
  // timer, whose next tick would bring on the next picture or audio file.
  static void ticksFromTheTest(TSLSRun1& w) {
    // Stopping alone would not last, since the first engine tick starts the timer again; cutting
    // the connection keeps a later timeout from reaching the window. Call it after show() and
    // before the first tick.
    w.Timer1.stop();
    w.Timer1.disconnect(&w);
  }
  static QRgb centre(TSLSRun1& w) {
    const QImage f = w.Image1->current();
    // The 0 for a missing frame has no alpha, so it can't equal a value from colourOf(), which is
    // opaque.
    return f.isNull() ? 0 : f.pixel(f.width() / 2, f.height() / 2);
  }
  static QRgb colourOf(qint64 id) { return QColor::fromHsv(int(id * 40 % 360), 255, 255).rgb(); }
};

TEST_F(RunnerWindowTest, AMissingRecordKeepsThePreviousPictureAndFramesAreDrawn) {
  RunPlan p = plan({1, 2, 3});
  // A width of 5 puts the probes 2 pixels in on the frame and the probe 12 pixels in on the
  // picture itself.
  p.settings.frameWidth = 5;
  p.settings.frameColor = RGBColor(0, 0, 255);
  auto w = runner(p, {2});
  w->show();
  ticksFromTheTest(*w);
  w->Engine().tick();
  EXPECT_EQ(centre(*w), colourOf(1));
  // The frame runs along the picture's edge (the picture is fitted and centred).
  const QImage f = w->Image1->current();
  // Works out where the fitted picture lies in the view. In a view of 800 x 700, for example, 80 x
  // 60 becomes 800 x 600, with left 0 and top 50.
  const QSize shown = QSize(80, 60).scaled(f.size(), Qt::KeepAspectRatio);
  const int left = (f.width() - shown.width()) / 2;
  const int top = (f.height() - shown.height()) / 2;
  EXPECT_EQ(QColor(f.pixel(left + 2, f.height() / 2)), QColor(Qt::blue));
  EXPECT_EQ(QColor(f.pixel(f.width() / 2, top + 2)), QColor(Qt::blue));
  EXPECT_EQ(QColor(f.pixel(left + 12, f.height() / 2)), QColor(colourOf(1)));
  // Record 2 is the missing one, so this tick leaves the colour of picture 1 on screen.
  w->Engine().tick();
  EXPECT_EQ(centre(*w), colourOf(1));
  w->Engine().tick();
  EXPECT_EQ(centre(*w), colourOf(3));
}

TEST_F(RunnerWindowTest, EscReachesTheRunnerWhileThePictureViewHasTheFocus) {
  auto w = runner(plan({1, 2}));
  w->show();
  ticksFromTheTest(*w);
  w->Image1->setFocus();
  // The key goes to the child view and not to the window, so the test fails if the view swallows
  // it.
  QTest::keyClick(w->Image1, Qt::Key_Escape);
  EXPECT_TRUE(w->Engine().stopping());
  EXPECT_TRUE(w->isVisible());  // it closes at the next tick
  w->Engine().tick();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(RunnerWindowTest, TheRotationRunsOnATimerAndEndsOnItsLastStep) {
  RunPlan p = plan({1, 2});
  // Effect kind 2 is the rotation.
  p.settings.effectKind = 2;
  p.settings.pictureSeconds = 1;
  auto w = runner(p);
  w->show();
  ticksFromTheTest(*w);
  int steps = 0;
  // Connected before the tick, because the first step arrives while tick() is still running and
  // would otherwise be missed.
  QObject::connect(&w->Rotation(), &SlideRotation::stepReady, w.get(), [&] { ++steps; });
  w->Engine().tick();
  // Back from the tick after the first step: the rest come from the event loop.
  EXPECT_EQ(steps, 1);
  const QImage first = w->Image1->current();
  // qWaitFor runs the event loop, which the timer needs to deliver the remaining steps.
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps == SlideRotation::kSteps; }, 10000));
  EXPECT_FALSE(w->Rotation().isRunning());  // no step after the last
  EXPECT_NE(w->Image1->current(), first);
  // The last step (355 degrees) is nearly the first: the card faces the viewer again.
  const QImage last = w->Image1->current();
  // Only the hue is compared, so a slight difference in brightness on the last step does not
  // matter.
  EXPECT_EQ(QColor(last.pixel(last.width() / 2, last.height() / 2)).hue(), QColor(colourOf(1)).hue());
}

// The show's background: a gradient from BBACKGROUND_CLR to
// EBACKGROUND_CLR under the pictures and where the first transition
// starts; the rotation spins over BBACKGROUND_CLR alone.
TEST_F(RunnerWindowTest, TheFirstTransitionStartsFromTheBackgroundAndTheRotationSpinsOverItsStartColour) {
  const QColor from(200, 0, 0), to(0, 0, 200);
  // With effect 1 the gradient must show at both corners; with effect 2 the start colour must fill
  // both.
  const struct {
    int effect;
    QColor top, bottom;  // the corners of the first frame shown
  } cases[] = {
      {1, from, to},    // a wipe at its start: nothing of the picture yet
      {2, from, from},  // the rotation's first step
  };
  for (const auto& c : cases) {
    RunPlan p = plan({1, 2});
    p.settings.effectKind = c.effect;
    p.settings.transition = 4;  // "Wipe Left to Right"
    // Thirty seconds make the transition last 37500 ms, so the frame read right after the tick is
    // still at the very start of the wipe.
    p.settings.transitionSeconds = 30;
    p.settings.backgroundFrom = RGBColor(from.red(), from.green(), from.blue());
    p.settings.backgroundTo = RGBColor(to.red(), to.green(), to.blue());
    auto w = runner(p);
    w->show();
    ticksFromTheTest(*w);
    w->Engine().tick();
    const QImage f = w->Image1->current();
    ASSERT_FALSE(f.isNull()) << c.effect;
    // Allows 8 levels per channel, since the gradient need not hit its end colours exactly at the
    // corner pixels.
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
             std::abs(a.blue() - b.blue()) <= 8;
    };
    EXPECT_TRUE(near(f.pixelColor(0, 0), c.top)) << c.effect << " " << f.pixelColor(0, 0).name().toStdString();
    EXPECT_TRUE(near(f.pixelColor(0, f.height() - 1), c.bottom))
        << c.effect << " " << f.pixelColor(0, f.height() - 1).name().toStdString();
    w->close();
  }
}

TEST_F(RunnerWindowTest, AStoredShowLoadsByNameAndAnAlbumPlaysWithTheStartValues) {
  SlideShowStore store(database);
  SlideShow show;
  show.name = QStringLiteral("Trip");
  show.settings.effectKind = 1;
  // Out of range on purpose: the plan must carry the stored settings unchanged. RunnerGeometry()
  // is what turns such a share into full size.
  show.settings.windowShare = 9;
  show.pictures = {{QStringLiteral("/p/a.jpg"), 3}};
  show.music = {{QStringLiteral("/m/a.wav"), 1}};
  ASSERT_TRUE(store.save(show));
  // Written in lower case while the show is stored as "Trip", so the lookup must ignore case.
  AppGlobals.SlideShowName = QStringLiteral("trip");
  AppGlobals.RunSlideShowByName = true;
  TSLSRun1 byName;
  ASSERT_TRUE(byName.LoadFromGlobals());
  EXPECT_EQ(byName.Engine().plan().settings, show.settings);
  EXPECT_EQ(byName.Engine().plan().pictures, show.pictures);
  // The plan keeps just the paths of the audio files, not their record IDs.
  EXPECT_EQ(byName.Engine().plan().audio, QStringList{"/m/a.wav"});

  FakeCatalogHost host;
  QTreeWidgetItem* album = host.addList(Kind::Picture, QStringLiteral("2004-Trip"));
  host.addItem(album, QStringLiteral("x"), QStringLiteral("/p/x.jpg"), 21);
  host.addItem(album, QStringLiteral("y"), QStringLiteral("/p/y.jpg"), 22);
  // A list whose name is a prefix of the album's; z must not slip into the plan.
  host.addItem(host.addList(Kind::Picture, QStringLiteral("2004")), QStringLiteral("z"), QStringLiteral("/p/z.jpg"), 23);
  // The two flags choose the source: a stored show by name above, the current album from the main
  // window's tree here.
  AppGlobals.RunSlideShowByName = false;
  AppGlobals.RunSlideShowOnAlbum = true;
  AppGlobals.CurrentAlbum = QStringLiteral("2004-Trip");
  TSLSRun1 onAlbum;
  ASSERT_TRUE(onAlbum.LoadFromGlobals());
  // AppGlobals outlives the test, so the flag is taken back before another test could see it.
  AppGlobals.RunSlideShowOnAlbum = false;
  const SlideShowSettings& s = onAlbum.Engine().plan().settings;
  EXPECT_EQ(s.effectKind, 0);
  EXPECT_EQ(s.frameWidth, 3);
  EXPECT_EQ(s.frameColor, RGBColor(255, 0, 0));
  EXPECT_EQ(s.backgroundFrom, clBlack);
  EXPECT_EQ(s.windowShare, 0);
  EXPECT_EQ(onAlbum.Engine().plan().pictures,
            (std::vector<SlideShowItem>{{QStringLiteral("/p/x.jpg"), 21}, {QStringLiteral("/p/y.jpg"), 22}}));
}

TEST_F(RunnerWindowTest, PicturesComeFromTheCatalogueOneByOne) {
  const qint64 id = addPicture(QStringLiteral("A"), QStringLiteral("/p/a.png"), QStringLiteral("d"), Qt::green);
  // No show has this name, yet loading still succeeds. The plan is then replaced, while the
  // picture source stays the catalogue, which is what this test is about.
  AppGlobals.SlideShowName = QStringLiteral("none stored");
  TSLSRun1 w;
  ASSERT_TRUE(w.LoadFromGlobals());
  // The second ID has no record, so the second tick must leave the green picture standing.
  RunPlan p = plan({id, id + 100});
  w.setPlan(p);
  w.show();
  ticksFromTheTest(w);
  w.Engine().tick();
  EXPECT_EQ(centre(w), QColor(Qt::green).rgb());
  w.Engine().tick();  // no such record
  EXPECT_EQ(centre(w), QColor(Qt::green).rgb());
}

// ------------------------------------------------------------ real audio

QString makeWav(const QString& path, int buffers) {
  // Makes a short WAV file with the GStreamer command line tool. The result is empty if the tool
  // is not installed, fails or takes longer than 20 seconds; on success it is the path given.
  const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
  if (gst.isEmpty()) return {};
  QProcess p;
  p.start(gst, {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=%1").arg(buffers),
                QStringLiteral("!"), QStringLiteral("wavenc"), QStringLiteral("!"), QStringLiteral("filesink"),
                QStringLiteral("location=") + path});
  return p.waitForFinished(20000) && p.exitCode() == 0 ? path : QString();
}

TEST_F(RunnerWindowTest, AudioPlaysOneFileAfterTheOtherAndABadFileIsReported) {
  const QString dir = program.path();
  const QString good = makeWav(dir + QStringLiteral("/short.wav"), 10);  // about a quarter second
  const QString second = makeWav(dir + QStringLiteral("/second.wav"), 10);
  ASSERT_FALSE(good.isEmpty()) << "gst-launch-1.0 could not make a WAV file";
  const QString missing = dir + QStringLiteral("/gone.wav");
  // The missing file comes first, to show that an error doesn't end the show. Four pictures leave
  // enough ticks for all three audio files.
  auto w = runner(plan({1, 2, 3, 4}, {missing, good, second}));
  w->show();
  ticksFromTheTest(*w);
  media::Player* player = w->MediaPlayer1();
  ASSERT_TRUE(player);

  w->Engine().tick();  // starts the missing file
  // The player reports the error through the event loop, so the notice has to be waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return notes->saw(QStringLiteral("Cannot be Played")); }, 5000));
  const auto& m = notes->messages.back();
  EXPECT_EQ(m.caption, QStringLiteral("Error! "));
  EXPECT_EQ(m.text, QStringLiteral("File : ") + missing + QStringLiteral(" Cannot be Played - Check File Path "));
  EXPECT_TRUE(w->isVisible());

  w->Engine().tick();  // the show went on: the next file starts
  EXPECT_EQ(player->path(), good);
  QSignalSpy ended(player, &media::Player::endOfMedia);
  ASSERT_TRUE(ended.wait(10000));
  // Waits for the stopped state as well as the end signal, so that the player is at rest when the
  // next tick asks for the following file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->state() == media::Player::State::Stopped; }, 5000));
  w->Engine().tick();
  EXPECT_EQ(player->path(), second);
  EXPECT_EQ(player->state(), media::Player::State::Playing);
  // Esc stops it at once.
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_EQ(player->state(), media::Player::State::Stopped);
}

}  // namespace
