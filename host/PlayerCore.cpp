#include "host/PlayerCore.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "desktop/icons/DesktopFolder.h"
#include "desktop/icons/IconPlaces.h"
#include "document/DocumentError.h"
#include "document/Utf.h"
#include "host/CommandServer.h"
#include "host/DocumentSource.h"
#include "host/PauseWatch.h"
#include "host/SceneChoice.h"
#include "host/SceneRotation.h"
#include "platform/files/UserDirectories.h"
#include "runtime/RenderingScale.h"

namespace gd {
namespace {

// The title of the message shown when the player cannot start.
constexpr const char* kStartFailureTitle = "Glimmerdeck Manager";

}  // namespace

PlayerCore::PlayerCore(PlayerOptions options, PlayerUiFactory makeUi, std::ostream& err)
    : options_(std::move(options)),
      err_(err),
      settings_(UserConfigHome()),
      makeUi_(std::move(makeUi)),
      argv_{const_cast<char*>("glimmerdeck"), nullptr, nullptr, nullptr} {}

PlayerCore::~PlayerCore() = default;

void PlayerCore::MakeApplication(const char* platform) {
  if (!std::getenv("QT_QPA_PLATFORM")) {
    argv_[argc_++] = const_cast<char*>("-platform");
    argv_[argc_++] = const_cast<char*>(platform);
  }
  app_ = std::make_unique<QApplication>(argc_, argv_);
  app_->setQuitOnLastWindowClosed(false);
}

void PlayerCore::ListenForCommands() {
  commands_ = std::make_unique<CommandServer>([this](RemoteCommand command) { OnCommand(command); }, err_);
}

bool PlayerCore::StartScene(const DeviceTarget& target, std::string_view where) {
  std::string error;
  if (!player_.CreateDevice(target, &error)) {
    err_ << "glimmerdeck: no graphics device on " << where << ": " << error << '\n';
    return false;
  }
  ApplyRenderingScale(settings_.Get(kRenderingScale));
  // The monitors first: the primary's scene is the player's own.
  ApplyMonitorLayout();
  player_.SetDocument(LoadScene());
  player_.BuildScene();
  ApplyPicturePosition(static_cast<PicturePosition>(std::clamp(settings_.Get(kPicPos), 0, 2)));
  ArrangeScenes();
  SetIconFilter(settings_.Get(kIconSmoothing) != 0 ? 2 : 1);
  StartSound();
  return true;
}

void PlayerCore::ShowStartFailure(const std::string& reason) {
  err_ << kWrongFormatMessage << '\n' << reason << '\n' << std::flush;
  QMessageBox box(QMessageBox::Critical, kStartFailureTitle, kWrongFormatMessage, QMessageBox::Ok);
  // A session that ends, or a kill, does not wait for someone to click OK.
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (signals_.Fd() >= 0) {
    signalNotifier = std::make_unique<QSocketNotifier>(signals_.Fd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &box, [this, &box] {
      signals_.Drain();
      box.reject();
    });
  }
  box.exec();
}

bool PlayerCore::StartUi() {
  if (!makeUi_) return true;
  ui_ = makeUi_(*this);
  if (!ui_) return true;
  // The dialog is made when it is first shown: one nobody opens would hold
  // its widgets, fonts and styles for the whole run.
  if (settings_.Get(kShowDialog) != 0 && !ui_->CreateSettingsDialog(false)) return false;
  // Added even when the session has no tray yet: a tray that starts later
  // (or a panel that restarts) takes the icon in then. Without a tray,
  // `glimmerdeck --settings` reaches the player.
  return ui_->AddTrayIcon();
}

void PlayerCore::StartIcons(int width, int height, bool shown) {
  icons_ = std::make_unique<DS_Desktop>(UserDesktopFolder(), IconPlaces::UserFile());
  if (!icons_->Attach(&player_, std::max(width, 1), std::max(height, 1))) {
    icons_.reset();
    return;
  }
  if (!shown) icons_->ToggleIcons();
  ApplyIconLayout();
  ApplyOwnIcons();
}

void PlayerCore::StartClocks() {
  if (signals_.Fd() >= 0) {
    signalNotifier_ = std::make_unique<QSocketNotifier>(signals_.Fd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
      signals_.Drain();
      Close();
    });
  }
  frameTimer_ = std::make_unique<QTimer>();
  frameTimer_->setSingleShot(true);
  frameTimer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(frameTimer_.get(), &QTimer::timeout, [this] { Tick(); });
  frameTimer_->start(Settings::TimerPeriod(settings_.Get(kSleepTime)));
  rotation_ = std::make_unique<RotationClock>([this] { RotateScene(); });
  ApplySceneRotation();
  if (options_.stats) {
    stats_ = std::make_unique<FrameStats>(err_);
    stats_->SetNote(scale_.Note());
    statsTimer_ = std::make_unique<QTimer>();
    QObject::connect(statsTimer_.get(), &QTimer::timeout, [this] { stats_->ReportIfDue(); });
    statsTimer_->start(std::chrono::milliseconds(5000));
  }
}

void PlayerCore::RunEventLoop() {
  if (!closing_) app_->exec();
}

void PlayerCore::StopPlaying() {
  if (stats_) stats_->ReportTotal();
  stats_.reset();
  statsTimer_.reset();
  pauseWatch_.reset();
  commands_.reset();
  frameTimer_.reset();
  rotation_.reset();
  soundNotifier_.reset();
  signalNotifier_.reset();
  if (ui_) ui_->RemoveTrayIcon();
  ui_.reset();
  icons_.reset();
}

SceneDocument PlayerCore::LoadScene() {
  if (options_.document) {
    SceneDocument document = LoadPlayerDocument(options_.document);
    sceneName_ = gd::SceneName(document, *options_.document);
    return document;
  }
  ownScene_ = WantedScenes().scenes.front();
  PlayedScene scene = LoadChosenScene(ownScene_);
  if (!scene.problem.empty()) {
    err_ << "glimmerdeck: " << scene.problem << "; playing the carried scene.\n" << std::flush;
  }
  sceneName_ = std::move(scene.name);
  return std::move(scene.document);
}

void PlayerCore::ReloadScene() {
  // A preview of a file keeps showing its file.
  if (closing_ || options_.document) return;
  settings_.Forget(kScene);
  // One scene everywhere fades over at every reload (`set` may have put
  // another file under the same name); with scenes of single monitors, the
  // player's own only when its monitor's scene changed, and a primary
  // changing to a scene another monitor plays takes that play as its own
  // (its old scene fades away on the primary alone).
  const std::string primary = WantedScenes().scenes.front();
  const bool perMonitor = !settings_.Get(kMonitorScenes).empty();
  if (perMonitor && primary != ownScene_ && !nextScene_ && TakeOwnScene(primary)) {
    ArrangeScenes();
    return;
  }
  if (primary != ownScene_ || !perMonitor) {
    const std::string shown = ownScene_;
    try {
      FadeOver(LoadScene());
    } catch (const DocumentFormatError& e) {
      ownScene_ = shown;
      err_ << "glimmerdeck: " << e.what() << "; the scene shown stays.\n" << std::flush;
    }
  }
  ArrangeScenes();
}

ShownScenes PlayerCore::WantedScenes() {
  const std::string defaultScene = settings_.Get(kScene);
  if (options_.document || monitorIds_.empty() || settings_.Get(kSpanMonitors) != 0) {
    return ShownScenes{{defaultScene}, std::vector<size_t>(monitorIds_.size(), 0)};
  }
  ShownScenes shown = ScenesShown(settings_.Get(kMonitorScenes), defaultScene, monitorIds_);
  // One picture over the whole window (one monitor, or its clones): the primary's scene alone.
  if (player_.CurrentScreenLayout().copies.empty()) {
    shown.scenes.resize(1);
    shown.sceneOfMonitor.assign(monitorIds_.size(), 0);
  }
  return shown;
}

void PlayerCore::ApplyScreenLayout(ScreenLayout layout, std::vector<MonitorId> ids, std::vector<RECT> monitors) {
  const bool changed =
      layout != player_.CurrentScreenLayout() || ids.size() != monitorIds_.size() ||
      monitors.size() != monitorRects_.size() ||
      !std::equal(ids.begin(), ids.end(), monitorIds_.begin(),
                  [](const auto& a, const auto& b) { return a.name == b.name && a.description == b.description; }) ||
      !std::equal(monitors.begin(), monitors.end(), monitorRects_.begin(), [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
      });
  monitorIds_ = std::move(ids);
  monitorRects_ = std::move(monitors);
  if (layout != player_.CurrentScreenLayout()) player_.SetScreenLayout(std::move(layout));
  if (!changed) return;
  // Another monitor first (the primary changed): its scene becomes the
  // player's own, and each monitor goes on showing what it showed.
  if (const std::string primary = WantedScenes().scenes.front();
      player_.Slideshow() && !nextScene_ && primary != ownScene_ && !TakeOwnScene(primary)) {
    ReloadScene();
  } else {
    ArrangeScenes();
  }
}

void PlayerCore::ArrangeScenes(std::map<std::string, SceneDocument> loaded) {
  // Before the player's own scene is there, only the monitors are known.
  if (closing_ || !player_.Slideshow()) return;
  OtherScenes& others = player_.Others();
  const bool hadOthers = !others.Empty();
  const ShownScenes wanted = WantedScenes();
  const auto isWanted = [&](const std::string& scene) {
    return scene != ownScene_ && std::find(wanted.scenes.begin(), wanted.scenes.end(), scene) != wanted.scenes.end();
  };
  // Each monitor's copies from its own scene's frame.
  const ScreenLayout& layout = player_.CurrentScreenLayout();
  std::vector<PresentCopy> own;
  std::map<std::string, std::vector<PresentCopy>> copies;
  for (size_t i = 0; i < monitorRects_.size() && i < wanted.sceneOfMonitor.size(); ++i) {
    const std::string& scene = wanted.scenes[wanted.sceneOfMonitor[i]];
    std::vector<PresentCopy>& into = isWanted(scene) ? copies[scene] : own;
    for (const PresentCopy& copy : CopiesOnto(layout, monitorRects_[i])) {
      if (std::find(into.begin(), into.end(), copy) == into.end()) into.push_back(copy);
    }
  }
  const auto load = [&](const std::string& scene) {
    if (auto found = loaded.find(scene); found != loaded.end()) return std::move(found->second);
    PlayedScene played = LoadChosenScene(scene);
    if (!played.problem.empty()) {
      err_ << "glimmerdeck: " << played.problem << "; playing the carried scene.\n" << std::flush;
    }
    return std::move(played.document);
  };
  others.DropFadedAway();
  // A scene no longer shown fades over to the new scene of its monitors
  // (the first of them that shows one not playing yet); where they change
  // to a scene that plays already it fades away on them; else it goes.
  for (const std::string& key : others.Keys()) {
    if (isWanted(key)) continue;
    const std::vector<PresentCopy> held = others.CopiesOf(key);
    const auto onHeld = [&](const std::vector<PresentCopy>& into) {
      return std::any_of(held.begin(), held.end(), [&](const PresentCopy& copy) {
        return std::find(into.begin(), into.end(), copy) != into.end();
      });
    };
    const auto next = std::find_if(copies.begin(), copies.end(),
                                   [&](const auto& entry) { return !others.Has(entry.first) && onHeld(entry.second); });
    if (next != copies.end()) {
      others.FadeOver(key, next->first, load(next->first));
    } else if (onHeld(own) ||
               std::any_of(copies.begin(), copies.end(), [&](const auto& entry) { return onHeld(entry.second); })) {
      others.FadeAway(key);
    } else {
      others.Remove(key);
    }
  }
  for (const std::string& scene : wanted.scenes) {
    if (isWanted(scene) && !others.Has(scene)) others.Add(scene, load(scene), player_.CurrentPicturePosition());
  }
  // The monitors of a scene fading away show it until it has gone.
  const std::vector<PresentCopy> away = others.FadingAwayCopies();
  const auto withoutAway = [&](std::vector<PresentCopy> list) {
    std::erase_if(list,
                  [&](const PresentCopy& copy) { return std::find(away.begin(), away.end(), copy) != away.end(); });
    return list;
  };
  for (const std::string& key : others.Keys()) others.SetCopies(key, withoutAway(copies[key]));
  player_.SetOwnCopies(withoutAway(std::move(own)));
  // Without other scenes the layout's copies are the device's again.
  if (hadOthers && others.Empty()) player_.SetScreenLayout(layout);
  player_.Invalidate();
  WakeWithinPace();
}

void PlayerCore::FadeOver(SceneDocument next) {
  nextScene_ = std::move(next);
  player_.FadeOutScene();
  if (ui_) ui_->SceneChanged();
  ApplySceneRotation();
  WakeWithinPace();
}

void PlayerCore::ApplySceneRotation() {
  // A player of one file shows that file; a window of its own is no desktop.
  const bool rotates = !options_.ordinaryWindow && !options_.document;
  if (rotation_) rotation_->Restart(rotates ? settings_.Get(kRotationMinutes) : 0, Held());
}

void PlayerCore::RotateScene() {
  if (closing_) return;
  // The period counts anew, from this change or, when none can be made
  // (or one is under way: the scene shown still fading out), from now.
  ApplySceneRotation();
  if (nextScene_) return;
  // Per monitor where the monitors are known and not spanned by one scene.
  if (settings_.Get(kRotationPerMonitor) == 1 && !monitorIds_.empty() && settings_.Get(kSpanMonitors) == 0) {
    RotateMonitorScenes();
    return;
  }
  if (std::optional<RotatedScene> next = TakeNextScene(settings_, UserScenesDirectory(), random_, err_)) {
    sceneName_ = gd::SceneName(next->document, next->file);
    FadeOver(std::move(next->document));
  }
}

void PlayerCore::RotateMonitorScenes() {
  std::optional<RotatedMonitors> next =
      TakeNextMonitorScenes(settings_, UserScenesDirectory(), monitorIds_, random_, err_);
  if (!next) return;
  // The new scenes as the settings now name them, each loaded once.
  std::map<std::string, SceneDocument> loaded;
  for (RotatedScene& scene : next->scenes) loaded.emplace(scene.file.string(), std::move(scene.document));
  const std::string own = WantedScenes().scenes.front();
  if (own != ownScene_) {
    if (auto found = loaded.find(own); found != loaded.end()) {
      ownScene_ = own;
      sceneName_ = gd::SceneName(found->second, own);
      FadeOver(std::move(found->second));
      loaded.erase(found);
    } else {
      try {
        FadeOver(LoadScene());
      } catch (const DocumentFormatError& e) {
        err_ << "glimmerdeck: " << e.what() << "; the scene shown stays.\n" << std::flush;
      }
    }
  }
  ArrangeScenes(std::move(loaded));
}

void PlayerCore::SwitchScene() {
  soundNotifier_.reset();
  player_.ReplaceDocument(std::move(*nextScene_));
  nextScene_.reset();
  StartSound();
}

bool PlayerCore::TakeOwnScene(const std::string& scene) {
  if (options_.document || !player_.Others().Plays(scene)) return false;
  soundNotifier_.reset();
  player_.TakeOwnSceneFromOthers(scene, ownScene_);
  ownScene_ = scene;
  sceneName_ = gd::SceneName(player_.Document(), scene);
  StartSound();
  if (ui_) ui_->SceneChanged();
  return true;
}

void PlayerCore::SceneChosen() {
  // A preview tells the desktop player, as `glimmerdeck set` does.
  if (options_.ordinaryWindow) {
    DeliverToRunningPlayer(RemoteCommand::ReloadScene);
  } else {
    ReloadScene();
  }
}

std::string PlayerCore::UseAsWallpaper() {
  if (!OffersUseAsWallpaper()) return {};
  std::string error;
  if (!ChooseScene(*options_.document, settings_, UserScenesDirectory(), &error)) return error;
  SceneChosen();
  return {};
}

void PlayerCore::StartSound() {
  DS_SlideShow_Light* slideshow = player_.Slideshow();
  if (!slideshow) return;
  slideshow->SetSoundVolume(settings_.Get(kSoundVolume), settings_.Get(kMute) != 0);
  // The sound graph's news (a track ended, a track failed) is read here, on
  // the thread that plays, whenever its descriptor says there is some.
  const int fd = slideshow->SoundEventFd();
  if (fd < 0) return;
  soundNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(soundNotifier_.get(), &QSocketNotifier::activated, [this] {
    if (DS_SlideShow_Light* slideshow = player_.Slideshow()) slideshow->HandleSoundEvents();
  });
}

void PlayerCore::Tick() {
  if (closing_) return;
  // Events first: a window or output that has just gone is dealt with
  // before a frame is drawn into it.
  ServeEvents();
  // A paused player sleeps until it is resumed.
  if (closing_ || Held()) return;
  // Re-armed first, with the pacing read now: a changed setting counts from this tick on.
  const int pace = Settings::TimerPeriod(settings_.Get(kSleepTime));
  frameTimer_->start(pace);
  if (stats_) stats_->Wakeup();
  if (!MayDraw()) return;
  if (nextScene_ && player_.SceneFadedOut()) SwitchScene();
  // A scene that has faded away leaves its monitors to the scene they show now.
  if (player_.Others().FadedAway()) ArrangeScenes();
  DrawFrame();
  // Items added or removed show on the next frame; nothing is read while paused.
  if (icons_ && !Held()) {
    // Panels come and go: the work area is read again every few seconds.
    if (std::chrono::steady_clock::now() - workAreaRead_ > std::chrono::seconds(2)) ApplyIconLayout();
    icons_->Sync();
    AnswerIconView();
  }
  AfterFrame();
  ServeEvents();  // the display connection may have queued events while we drew
  ArmFrameTimer(pace);
}

bool PlayerCore::DrawFrame() {
  const auto start = std::chrono::steady_clock::now();
  const bool drawn = DXUTRender3DEnvironment();
  if (!drawn) return false;
  if (stats_) CountFrame();
  // Only frames drawn tell what drawing costs at the scale in force.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (scale_.FrameDrawn(seconds, Settings::TimerPeriod(settings_.Get(kSleepTime)) / 1000.0,
                        DXUTGetD3D9Device()->LastDamageShare()) &&
      stats_) {
    stats_->SetNote(scale_.Note());
  }
  return true;
}

void PlayerCore::CountFrame() {
  stats_->FrameDrawn(DXUTGetD3D9Device()->LastDamageShare());
  DS_SlideShow_Light* slideshow = player_.Slideshow();
  DS_SlideContainer* slide = slideshow ? slideshow->Current().get() : nullptr;
  if (!slide || slide == statsSlide_) return;
  statsSlide_ = slide;
  stats_->SlideShown(ToUtf8(slide->Name().Value()));
}

void PlayerCore::WakeWithinPace() {
  if (!frameTimer_ || closing_ || Held()) return;
  const int pace = Settings::TimerPeriod(settings_.Get(kSleepTime));
  if (!frameTimer_->isActive() || frameTimer_->remainingTime() > pace) frameTimer_->start(pace);
}

void PlayerCore::ArmFrameTimer(int pace) {
  // Closed or paused by a message read during this tick: no further tick.
  if (closing_ || Held()) {
    frameTimer_->stop();
    return;
  }
  // A still picture is not drawn again: the next look is when the slideshow
  // will change it, and at least once a second for the desktop folder.
  const double wait = player_.SecondsUntilChange(DXUTGetTime()) * 1000.0;
  if (wait <= pace) return;
  frameTimer_->start(static_cast<int>(std::min(wait, 1000.0)));
}

void PlayerCore::OnCommand(RemoteCommand command) {
  switch (command) {
    case RemoteCommand::Pause:
      Pause();
      break;
    case RemoteCommand::Resume:
      Resume();
      break;
    case RemoteCommand::Quit:
      Close();
      break;
    case RemoteCommand::ShowSettings:
      ShowSettings();
      break;
    case RemoteCommand::ReloadScene:
      ReloadScene();
      break;
  }
}

void PlayerCore::ShowSettings() {
  if (ui_) ui_->CreateSettingsDialog(true);
}

void PlayerCore::Pause() {
  ++remotePauses_;
  DXUTPause(true, true);
  if (ui_) ui_->RemoveTrayIcon();
  ShowOnDesktop(false);
  FollowHold();
}

void PlayerCore::Resume() {
  // A resume without a pause of its own does nothing (rules do not count).
  if (remotePauses_ == 0) return;
  --remotePauses_;
  DXUTPause(false, false);
  // Pauses nest: the player comes back only when every pause has its resume.
  if (remotePauses_ > 0) return;
  if (ui_) ui_->AddTrayIcon();
  ShowOnDesktop(true);
  FollowHold();
}

void PlayerCore::ApplyPauseRules() {
  if (!pauseWatch_ || closing_) return;
  const PauseReason reason = ReasonToPause(pauseWatch_->Facts(), PauseRuleSettings::From(settings_));
  const bool wasPaused = ruleReason_ != PauseReason::None;
  const bool paused = reason != PauseReason::None;
  ruleReason_ = reason;
  if (paused == wasPaused) return;
  // The scene's clock stops, so the animation goes on from the same moment;
  // the window stays, and shows that moment again when it is exposed.
  DXUTPauseTime(paused);
  if (stats_) {
    if (paused) {
      err_ << "glimmerdeck: paused: " << DescribePauseReason(reason) << '\n' << std::flush;
    } else if (Held()) {
      err_ << "glimmerdeck: still paused by --pause\n" << std::flush;
    } else {
      err_ << "glimmerdeck: playing again\n" << std::flush;
    }
  }
  FollowHold();
}

void PlayerCore::FollowHold() {
  if (rotation_) rotation_->Hold(Held());  // time paused does not count
  if (DS_SlideShow_Light* slideshow = player_.Slideshow()) slideshow->PauseSound(Held());
  if (Held()) {
    if (frameTimer_) frameTimer_->stop();
    return;
  }
  player_.Invalidate();
  WakeWithinPace();
}

void PlayerCore::ApplyPicturePosition(PicturePosition mode) {
  player_.ApplyPicturePosition(mode);
  player_.Others().ApplyPicturePosition(mode);
  ApplyMonitorLayout();  // monitors of another shape take their copies by the position
}

void PlayerCore::ApplyRenderingScale(int32_t setting) {
  IDirect3DDevice9* device = DXUTGetD3D9Device();
  if (!device) return;
  scale_.Apply(setting, IsSoftwareRenderer(device->RendererName()),
               Settings::TimerPeriod(settings_.Get(kSleepTime)) / 1000.0);
  if (stats_) stats_->SetNote(scale_.Note());
  // The next frame comes within the pace, at the new size.
  player_.Invalidate();
  WakeWithinPace();
}

void PlayerCore::Close() {
  if (closing_) return;
  closing_ = true;
  if (frameTimer_) frameTimer_->stop();
  LeaveDesktop();
  if (ui_) ui_->RemoveTrayIcon();
  if (app_) app_->quit();
}

void PlayerCore::OnPointer(const PointerAction& action) {
  IconView* view = IconInput();
  if (!view) {
    // A preview of a file still has its own menu where no icons are drawn.
    if (!DXUTIsRenderingPaused() && ui_ && OffersUseAsWallpaper() && action.kind == PointerAction::Release &&
        action.button == 3) {
      ui_->ShowPreviewMenu();
    }
    return;
  }
  // The wheel and extra buttons do nothing to the icons.
  const bool iconButton = action.button >= 1 && action.button <= 3;
  const auto button = static_cast<MouseButton>(action.button);
  switch (action.kind) {
    case PointerAction::Press:
      if (!iconButton) return;
      if (clicks_.Press(action.x, action.y, static_cast<int>(action.button), action.time)) {
        view->MouseDoubleClick(action.x, action.y, button, action.modifiers);
      } else {
        view->MousePress(action.x, action.y, button, action.modifiers);
      }
      break;
    case PointerAction::Release:
      if (!iconButton) return;
      view->MouseRelease(action.x, action.y, button, action.modifiers);
      if (action.button == 3) {
        if (icons_->Repaint()) DrawFrame();
        ShowIconMenu();
      }
      break;
    case PointerAction::Move:
      view->MouseMove(action.x, action.y, action.modifiers);
      break;
  }
  AfterIconInput();
}

IconView* PlayerCore::IconInput() {
  if (DXUTIsRenderingPaused() || !icons_ || !icons_->IconsVisible()) return nullptr;
  IconView& view = icons_->View();
  if (ui_) view.SetNewFolderName(ui_->NewFolderName());
  return &view;
}

void PlayerCore::AfterIconInput() {
  if (icons_ && icons_->Repaint()) DrawFrame();
  AnswerIconView();
}

void PlayerCore::ShowIconMenu() {
  if (!ui_ || !icons_) return;
  ui_->ShowIconMenu(icons_->View());
  AfterIconInput();
}

void PlayerCore::ReportIconError(const std::string& error) {
  err_ << "glimmerdeck: " << error << '\n';
  if (ui_) ui_->ShowIconError(error);
}

void PlayerCore::AnswerIconView() {
  if (!icons_) return;
  IconView& view = icons_->View();
  if (const auto launcher = view.TakeTrustRequest()) {
    const IconView::Item* item = nullptr;
    for (const IconView::Item& candidate : view.Items()) {
      if (candidate.entry.path == *launcher) item = &candidate;
    }
    const std::string name = item ? item->entry.label : launcher->filename().string();
    if (ui_ && ui_->AskToTrustLauncher(name)) view.TrustAndOpen(*launcher);
  }
  if (const std::string error = view.TakeError(); !error.empty()) ReportIconError(error);
}

void PlayerCore::ApplyIconLayout() {
  if (!icons_) return;
  workAreaRead_ = std::chrono::steady_clock::now();
  icons_->View().SetGeometry(IconGeometry());
  const IconMetrics metrics =
      IconMetrics::For(static_cast<IconSizeChoice>(std::clamp(settings_.Get(kIconSize), 0, 2)), IconDisplayScale());
  const IconMetrics& now = icons_->View().Metrics();
  if (metrics.iconSize != now.iconSize || metrics.cellWidth != now.cellWidth || metrics.fontPixels != now.fontPixels) {
    icons_->View().SetMetrics(metrics);
  }
  icons_->Repaint();
}

void PlayerCore::ApplyOwnIcons() {
  if (!icons_) return;
  IconView& view = icons_->View();
  view.SetOwnIcons(
      {settings_.Get(kDesktopHome) != 0, settings_.Get(kDesktopTrash) != 0, settings_.Get(kDesktopVolumes) != 0});
  if (ui_) view.SetOwnIconLabels(ui_->DesktopIconLabels());
  if (icons_->Sync()) DrawFrame();
}

void PlayerCore::ToggleIcons() {
  if (!icons_) return;
  icons_->ToggleIcons();
  IconsShown(icons_->IconsVisible());
}

}  // namespace gd
