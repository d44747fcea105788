#pragma once
// What players say to each other across processes: a new player closes the
// running one with WM_DELETE_WINDOW, and `glimmerdeck --pause/--resume/
// --settings` send the messages 1026, 1027 and 1028 as client messages to
// the player window (`glimmerdeck set` sends 1029).

#include <vector>

#include "desktop/XDisplay.h"

namespace gd {

inline constexpr const char* kPlayerClass = "QMWManager";
inline constexpr const char* kOlderPlayerClass = "QMWManager_prv";
// A player in an ordinary window (`--window`) is a preview: of a class of
// its own, so it neither closes nor answers the desktop player's messages.
inline constexpr const char* kPreviewClass = "QMWPreview";

// The private messages, carried in the first item of a client message of
// type kPlayerMessageType.
inline constexpr long kPauseMessage = 1026;   // stop rendering and time, hide
inline constexpr long kResumeMessage = 1027;  // undo one pause
inline constexpr long kShowSettingsMessage = 1028;  // open the settings dialog (`--settings`)
inline constexpr long kReloadSceneMessage = 1029;   // play the scene the "Scene" setting names now (`set`)
inline constexpr const char* kPlayerMessageType = "_QMW_MESSAGE";

// Every window of class `className` on the display (wherever it sits in the
// window tree), in tree order.
std::vector<XWindow> FindPlayerWindows(_XDisplay* display, const char* className);

// Sends one of the private messages to `window`.
void SendPlayerMessage(_XDisplay* display, XWindow window, long message);
// Asks `window` to close, as a window manager's close button does.
void SendDeleteWindow(_XDisplay* display, XWindow window);

}  // namespace gd
