/*
 * Drains the X connection and turns raw events into the few the player acts on. TakePlayerEvents
 * offers each event first to the drop target, then to TranslatePlayerEvent, then to the monitor
 * check, and keeps the results in order of arrival. An event without meaning becomes kind Other,
 * which is filtered out before the list is returned. Translation holds no state of its own: it
 * compares window ids with the player window, its desktop and the root.
 */
#include "desktop/PlayerEvents.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

#include "desktop/PlayerMessages.h"
#include "desktop/XdndTarget.h"
#include "desktop/XProperties.h"

namespace gd {
namespace {

// The character a key symbol types, as UTF-8: Latin-1 symbols are their own
// code points, and symbols 0x01000000 + U stand for Unicode character U.
std::string KeysymText(KeySym keysym) {
  uint32_t code = 0;
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) code = static_cast<uint32_t>(keysym);
  if ((keysym & 0xff000000ul) == 0x01000000ul) code = static_cast<uint32_t>(keysym & 0x00fffffful);
  // Keys such as Return or the arrows match neither range and leave code at 0, so they give no
  // text. Control characters, surrogates and values beyond Unicode are refused here too.
  if (code < 0x20 || code == 0x7f || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    // The lead byte carries the high bits, each following byte six more: é, 0xE9, becomes C3 A9.
    text += static_cast<char>(0xc0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    // Three bytes: symbol 0x010020AC gives code 0x20AC, the euro sign, written as E2 82 AC.
    text += static_cast<char>(0xe0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (code & 0x3f));
  }
  return text;
}

}  // namespace

PlayerEvent TranslatePlayerEvent(_XDisplay* display, const PlayerWindow& window, const _XEvent& event) {
  switch (event.type) {
    case ClientMessage: {
      const XClientMessageEvent& message = event.xclient;
      // Only format 32 fills data.l, which the checks below read.
      if (message.window != window.Id() || message.format != 32) break;
      if (message.message_type == InternAtom(display, "WM_PROTOCOLS") &&
          static_cast<unsigned long>(message.data.l[0]) == InternAtom(display, "WM_DELETE_WINDOW")) {
        return {PlayerEvent::Close};
      }
      if (message.message_type == InternAtom(display, kPlayerMessageType)) {
        if (message.data.l[0] == kPauseMessage) return {PlayerEvent::Pause};
        if (message.data.l[0] == kResumeMessage) return {PlayerEvent::Resume};
        if (message.data.l[0] == kShowSettingsMessage) return {PlayerEvent::ShowSettings};
        if (message.data.l[0] == kReloadSceneMessage) return {PlayerEvent::ReloadScene};
      }
      break;
    }
    case ConfigureNotify:
      // Counts only the desktop window's report about itself, not the copy its parent may send or
      // the moves of its children.
      if (event.xconfigure.window == window.Desktop() && event.xconfigure.event == window.Desktop()) {
        return {PlayerEvent::DesktopResized, event.xconfigure.width, event.xconfigure.height};
      }
      break;
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& button = event.xbutton;
      if (button.window != window.Id()) break;
      PlayerEvent input{event.type == ButtonPress ? PlayerEvent::MouseDown : PlayerEvent::MouseUp};
      input.x = button.x, input.y = button.y, input.button = button.button, input.state = button.state;
      input.time = button.time;
      return input;
    }
    case MotionNotify: {
      const XMotionEvent& motion = event.xmotion;
      if (motion.window != window.Id()) break;
      PlayerEvent input{PlayerEvent::MouseMove};
      input.x = motion.x, input.y = motion.y, input.state = motion.state, input.time = motion.time;
      return input;
    }
    case KeyPress: {
      // A copy, because the Xlib lookups below take a pointer to a non-const event.
      XKeyEvent key = event.xkey;
      if (key.window != window.Id()) break;
      PlayerEvent input{PlayerEvent::KeyDown};
      input.state = key.state, input.time = key.time;
      // Index 0 is the symbol without modifiers, while XLookupString applies them: Shift+A gives
      // the keysym of "a" but the text "A". The buffer is left unused, as its bytes are Latin-1
      // and not UTF-8; the text is built from the symbol instead.
      input.keysym = XLookupKeysym(&key, 0);
      if (!(key.state & ControlMask)) {
        char buffer[16];
        KeySym typed = 0;
        XLookupString(&key, buffer, sizeof buffer, &typed, nullptr);
        input.text = KeysymText(typed);
      }
      return input;
    }
    case DestroyNotify:
      // Tested before the desktop, so the loss of the player window is reported as such.
      if (event.xdestroywindow.window == window.Id()) return {PlayerEvent::WindowGone};
      if (event.xdestroywindow.window == window.Desktop() && event.xdestroywindow.event == window.Desktop()) {
        return {PlayerEvent::DesktopsChanged};
      }
      break;
    case PropertyNotify:
      // Other root properties change often and say nothing about which window is the desktop, so
      // they fall through to Other.
      if (event.xproperty.window == DefaultRootWindow(display) &&
          (event.xproperty.atom == InternAtom(display, "_NET_CLIENT_LIST") ||
           event.xproperty.atom == InternAtom(display, "_NET_SUPPORTING_WM_CHECK"))) {
        return {PlayerEvent::DesktopsChanged};
      }
      break;
    case Expose:
      // The last of a series of exposures asks for one frame.
      if (event.xexpose.window == window.Id() && event.xexpose.count == 0) return {PlayerEvent::Exposed};
      break;
    default:
      break;
  }
  return {};
}

std::vector<PlayerEvent> TakePlayerEvents(_XDisplay* display, const PlayerWindow& window, XdndTarget* drops,
                                          const Monitors* monitors) {
  std::vector<PlayerEvent> events;
  // XPending also reads what has arrived on the socket, so the loop ends only when nothing is
  // waiting and XNextEvent never blocks.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    // When Handle returns true the event is used up, even if it produced nothing to report: it is
    // neither translated nor checked as a monitor change.
    if (PlayerEvent dropped; drops && drops->Handle(event, dropped)) {
      if (dropped.kind != PlayerEvent::Other) events.push_back(std::move(dropped));
      continue;
    }
    const PlayerEvent translated = TranslatePlayerEvent(display, window, event);
    if (translated.kind != PlayerEvent::Other) events.push_back(translated);
    // Not an alternative to the translation above: when the desktop is the root, one
    // ConfigureNotify yields DesktopResized and then MonitorsChanged.
    if (monitors && monitors->IsChange(event)) {
      // Done before the caller sees the event, so Xlib's screen size is already up to date when
      // the monitors are read again.
      monitors->Acknowledge(event);
      events.push_back({PlayerEvent::MonitorsChanged});
    }
  }
  return events;
}

}  // namespace gd
