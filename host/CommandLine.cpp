/*
 * Parses the arguments and sends the run one of three ways: to a subcommand, to the player already
 * running, or into playback. RunCommandLine binds the options to local variables that the parse
 * fills, then tests the subcommands first and the remote flags next, and plays when none of them
 * matched. The helpers above it carry out the commands that need more than one call, printing
 * results on `out`, explanations on `err` and returning 0 or 1 as the exit code. Commands that
 * change the wallpaper go through the settings first and send the reload message afterwards, since
 * that message names no scene itself.
 */
#include "host/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>

#include "desktop/XDisplay.h"
#include "document/DocumentError.h"
#include "host/Backend.h"
#include "tools/composer/ComposeCommand.h"
#include "host/ConnectedMonitors.h"
#include "host/DocumentSource.h"
#include "host/Inspect.h"
#include "host/MonitorScenes.h"
#include "host/PlayerApp.h"
#include "host/PlayerRemote.h"
#include "host/RenderCommand.h"
#include "host/SceneChoice.h"
#include "host/SceneClasses.h"
#include "host/SceneLibrary.h"
#include "host/Settings.h"
#include "host/Thumbnail.h"
#include "host/Version.h"
#include "platform/files/UserDirectories.h"
#include "runtime/FreedMemory.h"

namespace gd {
namespace {

// Checks that the scene loads, then writes the new player.
int RunPack(const std::string& scene, const std::string& output, std::ostream& out, std::ostream& err) {
  // Declared outside the try block because the bytes are still needed for packing once the check
  // has passed.
  std::vector<uint8_t> bytes;
  try {
    // The loaded document is dropped; the call matters for the DocumentFormatError it throws,
    // which stops the command before any output is written.
    LoadPlayerDocument(std::filesystem::path(scene));
    std::ifstream in(scene, std::ios::binary);
    // Stream buffer iterators copy the file byte for byte, where formatted reading would skip
    // whitespace bytes and so damage binary data.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const DocumentFormatError& e) {
    err << kWrongFormatMessage << '\n' << scene << ": " << e.what() << '\n';
    return 1;
  }
  std::string error;
  // On Linux /proc/self/exe leads to the running executable whatever the working directory or
  // argv[0], so the new player is made from this very program.
  if (!PackPlayer("/proc/self/exe", bytes, output, &error)) {
    err << "glimmerdeck pack: " << error << '\n';
    return 1;
  }
  out << "Wrote " << output << ", carrying " << scene << '\n';
  return 0;
}

// "Virtual-1, Virtual-2": the monitors' names for a message.
std::string MonitorNamesText(const std::vector<MonitorId>& monitors) {
  std::string text;
  for (const MonitorId& monitor : monitors) text += (text.empty() ? "" : ", ") + monitor.name;
  return text;
}

// Makes the file the wallpaper of one monitor, or of all, and tells the
// running player; without one, the choice waits for the player's next start.
// A monitor that is not connected is taken all the same: it may be plugged
// in later.
int RunSet(const std::string& file, const std::string& monitor, std::ostream& out, std::ostream& err) {
  Settings settings(UserConfigHome());
  std::string error;
  // An empty `monitor` stands for all monitors. Nothing is printed as done, and no player is told,
  // until this call has succeeded.
  const auto chosen = ChooseScene(file, settings, UserScenesDirectory(), &error, monitor);
  if (!chosen) {
    err << "glimmerdeck set: " << error << '\n';
    return 1;
  }
  if (monitor.empty()) {
    out << "The wallpaper is now \"" << chosen->name << "\" (" << chosen->copy.string() << ").\n";
  } else {
    out << "The wallpaper of monitor " << monitor << " is now \"" << chosen->name << "\" (" << chosen->copy.string()
        << ").\n";
    const auto monitors = ConnectedMonitors();
    // When the connected monitors cannot be determined, the optional is empty and the remark is
    // left out rather than calling the monitor absent.
    if (monitors && !IsConnected(*monitors, monitor)) {
      out << "No monitor " << monitor << " is connected now (connected: " << MonitorNamesText(*monitors)
          << "); it shows the scene once it is.\n";
    }
  }
  // Sent after the scene has been chosen, so that a reload finds the new choice. Having no player
  // to tell is a normal outcome, and the command still returns 0.
  switch (DeliverToRunningPlayer(RemoteCommand::ReloadScene)) {
    case Delivery::Sent:
      out << "The running player plays it now.\n";
      break;
    case Delivery::NoPlayer:
      out << "No player is running in this session; it plays the scene when it starts.\n";
      break;
  }
  return 0;
}

// Keeps a copy of each file among the user's scenes; a file that cannot be
// used is explained and the others are added all the same.
int RunAdd(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  // Becomes 1 at the first file that fails and stays there, so one bad file among several shows in
  // the exit code even when later ones are added.
  int code = 0;
  for (const std::string& file : files) {
    std::string error;
    const auto kept = KeepSceneCopy(file, UserScenesDirectory(), &error);
    if (!kept) {
      err << "glimmerdeck add: " << error << '\n';
      code = 1;
      continue;
    }
    out << (kept->alreadyKept ? "Already in the library: \"" : "Added \"") << kept->name << "\" as "
        << kept->copy.filename().string() << '\n';
  }
  return code;
}

// "12.3 KiB": a size for people.
std::string SizeText(uintmax_t bytes) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB"};
  double size = static_cast<double>(bytes);
  size_t unit = 0;
  // Stops at the last unit, so larger sizes keep growing in GiB: 5 × 1024^4 bytes gives "5120.0
  // GiB". For 12595 bytes one division gives 12.2998, printed as "12.3 KiB", while 1023 bytes is
  // not divided at all.
  while (size >= 1024 && unit + 1 < std::size(units)) {
    size /= 1024;
    ++unit;
  }
  char text[32];
  // Plain byte counts are whole numbers and get no decimal; the divided sizes get one.
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", size, units[unit]);
  return text;
}

// Characters, not bytes, so that names with accents line up.
size_t TextWidth(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes, which have the top bits 10. "é" is C3
  // A9: C3 masks to C0 and counts, A9 masks to 80 and does not, so the width is 1.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

// The monitors and what each shows: those connected now, when they can be
// found, then those with an entry of their own that are not.
void ListMonitors(const std::vector<LibraryScene>& library, const std::string& defaultScene, std::ostream& out) {
  const TextTable table = Settings(UserConfigHome()).Get(kMonitorScenes);
  // A failed monitor query becomes an empty list, so the entries from the settings table can still
  // be listed.
  const std::vector<MonitorId> connected = ConnectedMonitors().value_or(std::vector<MonitorId>{});
  std::vector<std::pair<std::string, std::string>> rows;  // monitor, what it shows
  // An empty scene path stands for the carried scene. Kept files are matched by file identity, not
  // by spelling, so two paths to one file get the same name; a path that matches nothing in the
  // library is shown by its file name.
  auto nameOf = [&](const std::string& scene) {
    std::error_code ec;
    for (const LibraryScene& kept : library) {
      // The overload with an error code returns false for a file that no longer exists, where the
      // other one would throw and end the listing.
      if (kept.Carried() ? scene.empty() : std::filesystem::equivalent(kept.file, scene, ec)) return kept.name;
    }
    return std::filesystem::path(scene).filename().string();
  };
  for (const MonitorId& monitor : connected) {
    // A null pointer means the monitor has no entry of its own and follows the default scene.
    const std::string* own = OwnSceneOf(table, monitor);
    rows.emplace_back(monitor.name, own ? nameOf(*own) : nameOf(defaultScene) + " (the default)");
  }
  for (const std::string& name : EntriesNotConnected(table, connected)) {
    rows.emplace_back(name, nameOf(table.at(name)) + " (not connected)");
  }
  if (rows.empty()) return;
  size_t width = 0;
  // The widest name sets the column, and two spaces follow it: with names of 4 and 9 characters,
  // the shorter is padded by 9 - 4 + 2 = 7 spaces.
  for (const auto& row : rows) width = std::max(width, TextWidth(row.first));
  out << "\nMonitors:\n";
  for (const auto& [name, scene] : rows)
    out << "  " << name << std::string(width - TextWidth(name) + 2, ' ') << scene << '\n';
}

// The library: the carried scene first; "*" marks the scene the player plays.
int RunList(std::ostream& out) {
  const std::vector<LibraryScene> library = ListLibrary(UserScenesDirectory());
  const std::string chosen = Settings(UserConfigHome()).Get(kScene);
  size_t nameWidth = 0;
  for (const LibraryScene& scene : library) nameWidth = std::max(nameWidth, TextWidth(scene.name));
  // Settled before the rows are printed, because the carried scene comes first and its mark
  // depends on the scenes after it.
  const bool chosenListed = std::any_of(library.begin(), library.end(), [&](const LibraryScene& scene) {
    std::error_code ec;
    return !scene.Carried() && std::filesystem::equivalent(scene.file, chosen, ec);
  });
  for (const LibraryScene& scene : library) {
    std::error_code ec;
    // The carried scene has no file to compare, so it takes the mark when no kept file is the
    // chosen one, as with an empty setting.
    const bool playing = scene.Carried() ? !chosenListed : std::filesystem::equivalent(scene.file, chosen, ec);
    out << (playing ? "* " : "  ") << scene.name << std::string(nameWidth - TextWidth(scene.name) + 2, ' ');
    if (scene.problem.empty()) {
      char slides[32];
      // The singular ends in a space in place of the "s", so "  1 slide " and " 12 slides" are
      // both ten characters and the next column lines up.
      std::snprintf(slides, sizeof slides, "%3zu slide%s", scene.slides, scene.slides == 1 ? " " : "s");
      // Right-aligns the size in ten columns: "12.3 KiB" has 8 characters and gets 2 spaces.
      // Taking the minimum keeps the unsigned subtraction from wrapping round to a huge count when
      // the text is longer than ten.
      out << slides << "  " << std::string(10 - std::min<size_t>(10, SizeText(scene.bytes).size()), ' ')
          << SizeText(scene.bytes);
    } else {
      out << "damaged (" << scene.problem << ")";
    }
    out << "  " << (scene.Carried() ? std::string("(carried by the player)") : scene.file.filename().string()) << '\n';
  }
  ListMonitors(library, chosen, out);
  return 0;
}

// Takes a scene out of the library; when the player played it, it plays the
// carried scene now.
int RunRemove(const std::string& name, std::ostream& out, std::ostream& err) {
  // An empty path means that no removable scene has this name.
  const std::filesystem::path file = FindLibraryScene(name, UserScenesDirectory());
  if (file.empty()) {
    // Tells a request for the carried scene, by the word "carried" or by its own name, from a name
    // that is unknown. Taking front() relies on ListLibrary putting the carried scene first even
    // without a user directory.
    const bool carried = name == "carried" || name == ListLibrary({}).front().name;
    err << "glimmerdeck remove: "
        << (carried ? std::string("the carried scene cannot be removed")
                    : "no scene named " + name + " in the library (glimmerdeck list names them)")
        << '\n';
    return 1;
  }
  Settings settings(UserConfigHome());
  bool fellBack = false;
  std::vector<std::string> monitorsFellBack;
  std::string error;
  // Besides removing the scene, this reports who was using it: `fellBack` for the default
  // wallpaper, `monitorsFellBack` for monitors with an entry of their own.
  if (!RemoveLibraryScene(file, settings, &fellBack, &monitorsFellBack, &error)) {
    err << "glimmerdeck remove: " << error << '\n';
    return 1;
  }
  out << "Removed " << file.filename().string() << '\n';
  if (fellBack) out << "The wallpaper is the carried scene again.\n";
  for (const std::string& monitor : monitorsFellBack)
    out << "Monitor " << monitor << " shows the default scene again.\n";
  // Removing a scene that nothing was set to show changes no picture, so the running player is
  // then left undisturbed.
  if (fellBack || !monitorsFellBack.empty()) {
    if (DeliverToRunningPlayer(RemoteCommand::ReloadScene) == Delivery::Sent) {
      out << "The player on display " << DisplayName() << " plays it now.\n";
    }
  }
  return 0;
}

}  // namespace

int RunCommandLine(int argc, char** argv, const PlayerUiFactory& makeUi) {
  // This and the registration come before parsing, so both are in force for whichever command
  // runs, including those that load a scene document.
  KeepLargeBlocksReturnable();
  RegisterSceneClasses();

  CLI::App app{"Glimmerdeck: an animated desktop wallpaper player. Without a command it plays its scene "
               "on the desktop."};
  // At most one subcommand is accepted. With none, the remote flags and the playing options decide
  // what happens.
  app.require_subcommand(0, 1);
  app.set_version_flag("-V,--version", std::string(VersionText()), "Print the name and version, then exit");

  // Playing, and talking to the player that runs.
  PlayerOptions play;
  // Kept apart from `play.document` so that an option not given stays an empty string, and the
  // player's own default is replaced only by a real path.
  std::string playDocument, previewDocument;
  app.add_flag("--window", play.ordinaryWindow, "Play in an ordinary window instead of on the desktop");
  auto* documentOption =
      app.add_option("--document", playDocument, "Scene document to play (default: the one carried)");
  // What a file manager runs for a double-clicked scene document.
  app.add_option("FILE", previewDocument, "Play this scene in a preview window (as --window --document FILE)")
      ->excludes(documentOption);
  app.add_flag("--stats", play.stats,
               "Print frames per second, CPU per frame (the main thread's apart) and peak memory every few seconds, "
               "for each slide and at exit");
  BackendOptions backend;
  // The transformer turns the word into the enum value, ignoring case, and rejects other words
  // while parsing. Without the option `backend.forced` stays empty, which leaves the choice to
  // ChooseBackend.
  const std::map<std::string, Backend> backends{{"x11", Backend::X11}, {"wayland", Backend::Wayland}};
  app.add_option("--backend", backend.forced,
                 "Play on X11 or on Wayland (default: Wayland where the compositor offers the layer shell)")
      ->transform(CLI::CheckedTransformer(backends, CLI::ignore_case));
  // Stays text through the parse, where the check admits two words, and becomes the `bottomLayer`
  // flag just before playing.
  std::string layer = "background";
  app.add_option("--layer", layer,
                 "Wayland layer: background (default), or bottom for compositors that stack "
                 "their own desktop on the background")
      ->check(CLI::IsMember({"background", "bottom"}));
  bool pause = false, resume = false, quit = false, showSettings = false;
  auto* pauseFlag = app.add_flag("--pause", pause, "Pause the running player and hide it");
  auto* resumeFlag = app.add_flag("--resume", resume, "Resume the running player after --pause");
  auto* quitFlag = app.add_flag("--quit", quit, "End the running player");
  auto* settingsFlag = app.add_flag("--settings", showSettings, "Open the running player's settings dialog");
  // Exclusion works in both directions in CLI11, so naming a pair once is enough: 3 + 2 + 1 calls
  // cover the six pairs of the four flags. At most one of them can then be set after parsing.
  pauseFlag->excludes(resumeFlag)->excludes(quitFlag)->excludes(settingsFlag);
  resumeFlag->excludes(quitFlag)->excludes(settingsFlag);
  quitFlag->excludes(settingsFlag);

  std::string inspectFile;
  auto* inspect = app.add_subcommand("inspect", "Print the tree of a scene document");
  inspect->add_option("FILE", inspectFile, "Scene document to read")->required();

  RenderOptions render;
  // Read as text and split into width and height after the parse, where a bad value gets its own
  // message.
  std::string size = "1280x720";
  auto* renderCommand = app.add_subcommand("render", "Play a scene headless and write its frames as PNG files");
  std::string renderDocument;
  renderCommand->add_option("--document", renderDocument, "Scene document to play (default: the one carried)");
  renderCommand->add_option("--size", size, "Frame size, WIDTHxHEIGHT")->default_val("1280x720");
  renderCommand->add_option("--seconds", render.seconds, "Seconds of playback")->default_val(5.0);
  renderCommand->add_option("--fps", render.fps, "Frames per second")->default_val(10.0);
  renderCommand->add_option("--start", render.start, "Scene clock at the first frame, in seconds")->default_val(0.0);
  renderCommand->add_option("--out", render.outputDirectory, "Directory for the frames")->default_val("frames");
  renderCommand->add_option("--position", render.picturePosition, "Picture position: 0 stretch, 1 fit, 2 fill")
      ->check(CLI::Range(0, 2))
      ->default_val(2);

  std::string packScene, packOutput;
  auto* pack = app.add_subcommand("pack", "Write a copy of this player that carries another scene");
  pack->add_option("SCENE", packScene, "Scene document to carry")->required();
  pack->add_option("-o,--output", packOutput, "The new player")->required();

  std::string composeJson, composeOutput;
  auto* compose = app.add_subcommand("compose", "Build a scene document from a JSON description");
  compose->add_option("SCENE", composeJson, "JSON scene description")->required();
  compose->add_option("-o,--output", composeOutput, "Scene document to write")->required();

  std::string setFile, setMonitor;
  auto* set = app.add_subcommand("set", "Make a scene document or wallpaper executable the desktop's wallpaper");
  set->add_option("FILE", setFile, "Scene document (.kvr) or wallpaper executable carrying one")->required();
  // The validator returns an error text, or an empty string for a good value. An empty name has to
  // be refused here because RunSet takes it to mean all monitors, so --monitor "" would change the
  // whole desktop.
  set->add_option("--monitor", setMonitor,
                  "Only for this monitor, by its name as list shows it (default: every monitor)")
      ->check(CLI::Validator([](const std::string& name) { return name.empty() ? "needs a monitor's name" : ""; }, ""));

  std::vector<std::string> addFiles;
  auto* add = app.add_subcommand("add", "Add scene documents or wallpaper executables to your scene library");
  add->add_option("FILE", addFiles, "Scene documents (.kvr) or wallpaper executables carrying one")->required();

  auto* list = app.add_subcommand("list", "List your scene library: name, slides and size of each scene");

  std::string removeName;
  auto* remove = app.add_subcommand("remove", "Remove a scene from your scene library");
  remove->add_option("NAME", removeName, "The scene's file name as list shows it")->required();

  // What the settings dialog runs in a child process to make a scene's
  // preview; no command for people, so not in the help.
  std::string thumbnailScene, thumbnailOutput;
  // The empty group name is what hides the subcommand from the help; it parses like the others.
  auto* thumbnail = app.add_subcommand("thumbnail", "Write the preview picture of a scene")->group("");
  thumbnail->add_option("SCENE", thumbnailScene, "Scene document (default: the one carried)");
  thumbnail->add_option("-o,--output", thumbnailOutput, "PNG file to write")->required();

  // Fills the variables bound above, which therefore have to outlive this line. On a parse error,
  // and also for --help and --version, the macro prints the text and returns from this function
  // with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);

  // A subcommand converts to true when it was given on the command line. Since at most one can be,
  // the order of these tests does not matter.
  if (*inspect) return InspectDocument(inspectFile, std::cout, std::cerr);
  if (*renderCommand) {
    // Both numbers have to be read: "1280x720" converts two, while "1280" converts one and is
    // refused.
    if (std::sscanf(size.c_str(), "%ux%u", &render.width, &render.height) != 2) {
      std::cerr << "glimmerdeck render: --size must be WIDTHxHEIGHT, for example 1280x720\n";
      return 1;
    }
    // Left alone when the option is missing, so that the carried scene is rendered.
    if (!renderDocument.empty()) render.document = renderDocument;
    return RunRender(render, std::cout, std::cerr);
  }
  if (*compose) return RunCompose(composeJson, composeOutput, std::cout, std::cerr);
  if (*pack) return RunPack(packScene, packOutput, std::cout, std::cerr);
  if (*set) return RunSet(setFile, setMonitor, std::cout, std::cerr);
  if (*thumbnail) {
    std::string error;
    if (WriteThumbnail(thumbnailScene, thumbnailOutput, &error)) return 0;
    std::cerr << "glimmerdeck thumbnail: " << error << '\n';
    return 1;
  }
  if (*add) return RunAdd(addFiles, std::cout, std::cerr);
  if (*list) return RunList(std::cout);
  if (*remove) return RunRemove(removeName, std::cout, std::cerr);

  // The remote flags come before playing, so a command line with one of them sends its message and
  // never starts a second player, even beside playing options.
  if (pause) return SendToRunningPlayer(RemoteCommand::Pause, std::cout, std::cerr);
  if (resume) return SendToRunningPlayer(RemoteCommand::Resume, std::cout, std::cerr);
  if (quit) return SendToRunningPlayer(RemoteCommand::Quit, std::cout, std::cerr);
  if (showSettings) return SendToRunningPlayer(RemoteCommand::ShowSettings, std::cout, std::cerr);
  // A bare FILE sets the same two values as --window with --document. Overwriting `playDocument`
  // loses nothing, because the parser refuses FILE and --document together.
  if (!previewDocument.empty()) {
    play.ordinaryWindow = true;
    playDocument = previewDocument;
  }
  if (!playDocument.empty()) play.document = playDocument;
  // Passed on whichever backend is chosen; RunPlayerOnBackend reads it when the choice is Wayland.
  backend.bottomLayer = layer == "bottom";
  return RunPlayerOnBackend(play, backend, makeUi, std::cerr);
}

}  // namespace gd
